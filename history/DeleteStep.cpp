#include "history/DeleteStep.h"

DeleteStep::DeleteStep(CollectionEdit& edit, const Item& item, bool cut)
    : HistoryStep(edit), m_item(item)
{
    const QString name = item.book ? item.book->m_strName : item.recipe ? item.recipe->m_strName : QString();
    setText((cut ? QStringLiteral("вырезание ") : QStringLiteral("удаление ")) + Quoted(name));
}

bool DeleteStep::Apply()
{
    CollectionFolder* parent = nullptr;
    int row = -1;
    if (Edit().IsHeld() || !Locate(m_item, parent, row))
        return false;
    m_pParent = parent->m_pBook;
    if (m_item.book) {
        m_nIndex = row;
        m_row.branch = Edit().TakeBranch(*parent, row);
    } else {
        m_nIndex = row - parent->ChapterCount();
        m_row.recipe = Edit().TakeRecipe(*parent, row);
    }
    // The selection goes to the next row, else the one before, else the
    // parent.
    if (row < parent->RowCount())
        Touch(ItemAt(*parent, row));
    else if (row > 0)
        Touch(ItemAt(*parent, row - 1));
    else
        Touch(ItemOf(*parent));
    return true;
}

bool DeleteStep::Revert()
{
    CollectionFolder* folder = FolderFor(m_pParent);
    if (!folder || Edit().IsHeld())
        return false;
    if (m_row.branch) {
        if (m_nIndex > folder->ChapterCount())
            return false;
        Edit().InsertBranch(*folder, m_nIndex, std::move(m_row.branch));
    } else if (m_row.recipe) {
        if (folder->IsRoot() || m_nIndex > int(folder->m_recipes.size()))
            return false;
        Edit().InsertRecipe(*folder, m_nIndex, std::move(m_row.recipe));
    } else {
        return false;
    }
    Touch(m_item);
    return true;
}
