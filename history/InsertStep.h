#pragma once

#include "history/HistoryStep.h"

// A new book, chapter or recipe (added or pasted) put into the collection;
// undone, the step takes it out again and keeps it.
class InsertStep : public HistoryStep
{
public:
    enum Kind { addBook, addChapter, addRecipe, paste };

    // Into the book or chapter parent (null: the books), at index among its
    // chapters or its recipes (-1: at the end).
    InsertStep(CollectionEdit& edit, Kind kind, RcpBookNode* parent, int index, TakenRow row);

    // The record put in (null before the first Do).
    const Item& Inserted() const { return m_item; }

    // An added item takes in the name typed into its label right after
    // (a RenameStep naming it): adding and naming are undone as one.
    int id() const override { return m_kind == paste ? -1 : kNamingId; }
    bool mergeWith(const QUndoCommand* other) override;

protected:
    bool Apply() override;
    bool Revert() override;

private:
    Kind m_kind;
    RcpBookNode* m_pParent;
    int m_nIndex;
    TakenRow m_row;
    Item m_item;
};
