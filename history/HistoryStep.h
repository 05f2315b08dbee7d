#pragma once

#include "model/CollectionEdit.h"

#include <QUndoCommand>

#include <memory>

struct TakenRow;

// One change of a collection as its history keeps it: done once when it is
// made (Do), then undone and redone by the history, each time through
// CollectionEdit calls that exactly reverse each other, so the item model
// hears of the very rows that come, go or move. Records a step takes out of
// the collection stay with the step, never copied, until it puts them back.
//
// Places are kept as records (a book or chapter record, null for the root),
// never as folders or indexes: those are made again whenever rows change.
class HistoryStep : public QUndoCommand
{
public:
    // An item of the collection: a book or chapter, a recipe, or neither.
    struct Item {
        RcpBookNode* book = nullptr;
        RecipeNode* recipe = nullptr;
    };

    // Steps that may take in the naming of the item they put in.
    static constexpr int kNamingId = 1;

    explicit HistoryStep(CollectionEdit& edit) : m_edit(edit) {}

    // Makes the change the first time; false (nothing changed) when the
    // edits refuse it or the step would leave everything as it is, so that
    // the history never holds a step that undoes nothing. The history's
    // first redo then does nothing.
    bool Do();
    void undo() override;
    void redo() override;

    // The item the step touched last time it was done or undone: where the
    // selection goes.
    const Item& Touched() const { return m_touched; }
    // False when the last undo or redo was refused (the records are held).
    bool Succeeded() const { return m_bSucceeded; }

    // "«name»", a long name cut short.
    static QString Quoted(const QString& name);

    // True when doing the step would change nothing.
    virtual bool ChangesNothing() const { return false; }

protected:
    virtual bool Apply() = 0;
    virtual bool Revert() = 0;

    CollectionEdit& Edit() const { return m_edit; }
    // The folder of a book or chapter record (the root for null); null when
    // the record is not in the collection.
    CollectionFolder* FolderFor(RcpBookNode* key) const;
    // Where a record's row is now: its parent folder and row.
    bool Locate(const Item& item, CollectionFolder*& parent, int& row) const;
    // The record of a row, and the record that stands for a folder.
    static Item ItemAt(const CollectionFolder& parent, int row);
    static Item ItemOf(const CollectionFolder& folder);
    void Touch(const Item& item) { m_touched = item; }
    // Puts a taken row back into the folder of parent, at index among its
    // chapters or its recipes. Returns the record put back; neither when the
    // place is gone or out of range, the row then staying with the step.
    Item PutBack(RcpBookNode* parent, int index, TakenRow& row);

private:
    CollectionEdit& m_edit;
    Item m_touched;
    bool m_bDone = false;
    bool m_bSucceeded = true;
};

// A row and everything below it while it is out of the collection.
struct TakenRow {
    std::unique_ptr<RcpBookNode> branch;
    std::unique_ptr<RecipeNode> recipe;
};
