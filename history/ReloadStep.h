#pragma once

#include "history/HistoryStep.h"

#include <memory>
#include <vector>

// The collection read again from its file, made equal to what was read row
// by row through the edits. A book, chapter or recipe whose name is still
// there among its kind, in the same order relative to the others kept,
// keeps its record (a recipe takes the texts and rating read), so every pane
// keeps it open, selected and in view, and whoever holds the record still
// finds it; the other rows go out and the rows read come in. Undone, every
// row goes back; the rows taken out stay with the step meanwhile.
class ReloadStep : public HistoryStep
{
public:
    // read: the collection as read from the file; the step takes its records.
    ReloadStep(CollectionEdit& edit, std::unique_ptr<RcpBookList> read);
    ~ReloadStep() override;

    bool ChangesNothing() const override;

protected:
    bool Apply() override;
    bool Revert() override;

private:
    // One row's change, kept as its parent's record and an index among the
    // chapters or the recipes there: done in order, undone in reverse, each
    // finds the rows as they were when it was first made.
    struct Change {
        enum Kind { remove, insert, modify };
        Kind kind = remove;
        RcpBookNode* parent = nullptr;  // null: the books
        bool chapter = false;
        int index = 0;
        // remove: the row while the change is done; insert: while it is not.
        TakenRow row;
        // modify: the recipe's values before and after.
        std::unique_ptr<Recipe> before;
        std::unique_ptr<Recipe> after;
    };

    // Works out the changes from the collection as it is and the records read.
    void Plan();
    bool Do(Change& change);
    bool Undo(Change& change);

    std::unique_ptr<RcpBookList> m_pRead;
    std::vector<Change> m_changes;
};
