#pragma once

#include "model/RcpBook.h"

#include <memory>
#include <vector>

// A book or chapter as the edits and the item model see it: its record and
// its children in the order they are shown (chapters first, then recipes),
// kept in arrays so that a child is found by its row at once. The root
// folder has no record; its chapters are the collection's books.
//
// Rows count over both arrays: row r is m_chapters[r] while r is below the
// number of chapters, else m_recipes[r - number of chapters].
struct CollectionFolder
{
    RcpBookNode* m_pBook = nullptr;         // null for the root
    CollectionFolder* m_pParent = nullptr;  // null for the root
    int m_nRow = 0;                         // row in m_pParent
    std::vector<std::unique_ptr<CollectionFolder>> m_chapters;
    std::vector<RecipeNode*> m_recipes;

    bool IsRoot() const { return m_pParent == nullptr; }
    int ChapterCount() const { return int(m_chapters.size()); }
    int RowCount() const { return int(m_chapters.size() + m_recipes.size()); }
    bool IsChapterRow(int row) const { return row >= 0 && row < ChapterCount(); }
    bool IsRecipeRow(int row) const { return row >= ChapterCount() && row < RowCount(); }
    CollectionFolder* ChapterAt(int row) const { return IsChapterRow(row) ? m_chapters[size_t(row)].get() : nullptr; }
    RecipeNode* RecipeAt(int row) const
    {
        return IsRecipeRow(row) ? m_recipes[size_t(row - ChapterCount())] : nullptr;
    }
    // True when this folder is folder or lies below it.
    bool IsIn(const CollectionFolder* folder) const
    {
        for (const CollectionFolder* f = this; f; f = f->m_pParent)
            if (f == folder)
                return true;
        return false;
    }
};
