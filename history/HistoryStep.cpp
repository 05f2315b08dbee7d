/*
 * Runs a change through one Do and any later undo and redo, and gives the steps their helpers for
 * finding rows and putting taken rows back. Do applies the change before the step is pushed, and
 * m_bDone makes the redo of that push skip exactly once. Places are looked up from records again
 * on each call.
 */
#include "history/HistoryStep.h"

bool HistoryStep::Do()
{
    if (ChangesNothing())
        return false;
    m_bSucceeded = Apply();
    m_bDone = m_bSucceeded;
    return m_bSucceeded;
}

void HistoryStep::redo()
{
    // The first redo comes from the history's push, after Do made the change.
    if (m_bDone) {
        m_bDone = false;
        return;
    }
    m_bSucceeded = Apply();
}

void HistoryStep::undo()
{
    m_bSucceeded = Revert();
}

QString HistoryStep::Quoted(const QString& name)
{
    const int limit = 40;
    QString shown = name.simplified();
    // The ellipsis takes the last place: a name of 50 characters shows its first 39 and then the
    // ellipsis, 40 in all.
    if (shown.size() > limit)
        shown = shown.left(limit - 1) + QChar(0x2026);
    return QChar(0x00AB) + shown + QChar(0x00BB);
}

HistoryStep::Item HistoryStep::PutBack(RcpBookNode* parent, int index, TakenRow& row)
{
    CollectionFolder* folder = FolderFor(parent);
    // The edits would drop a record they refuse: refused cases are checked
    // here, while the step still holds it.
    Item placed;
    if (!folder)
        return placed;
    if (row.branch) {
        // An index equal to the count appends, and -1 passes as well. When the check fails, the
        // branch is not moved from and stays in row.
        if (index <= folder->ChapterCount())
            placed.book = Edit().InsertBranch(*folder, index, std::move(row.branch));
    } else if (row.recipe) {
        if (!folder->IsRoot() && index <= int(folder->m_recipes.size()))
            placed.recipe = Edit().InsertRecipe(*folder, index, std::move(row.recipe));
    }
    return placed;
}

CollectionFolder* HistoryStep::FolderFor(RcpBookNode* key) const
{
    return key ? m_edit.FolderOf(key) : &m_edit.Root();
}

bool HistoryStep::Locate(const Item& item, CollectionFolder*& parent, int& row) const
{
    parent = nullptr;
    row = -1;
    if (item.recipe) {
        row = m_edit.RowOf(item.recipe, &parent);
    } else if (CollectionFolder* folder = item.book ? m_edit.FolderOf(item.book) : nullptr) {
        parent = folder->m_pParent;
        row = folder->m_nRow;
    }
    return parent != nullptr && row >= 0;
}

HistoryStep::Item HistoryStep::ItemAt(const CollectionFolder& parent, int row)
{
    Item item;
    // Chapters take the first rows of a folder and recipes follow, so a row without a chapter is a
    // recipe's.
    if (const CollectionFolder* chapter = parent.ChapterAt(row))
        item.book = chapter->m_pBook;
    else
        item.recipe = parent.RecipeAt(row);
    return item;
}

HistoryStep::Item HistoryStep::ItemOf(const CollectionFolder& folder)
{
    Item item;
    item.book = folder.m_pBook;
    return item;
}
