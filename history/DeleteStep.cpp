/*
 * Takes one row out of the collection into m_row and puts the same record back on undo. Apply
 * notes the parent record and index that Revert hands to PutBack, so it has to succeed first.
 */
#include "history/DeleteStep.h"

DeleteStep::DeleteStep(CollectionEdit& edit, const Item& item, bool cut)
    : HistoryStep(edit), m_item(item)
{
    const QString name = item.book ? item.book->m_strName.ToString() : item.recipe ? item.recipe->m_strName.ToString() : QString();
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
        // A folder's rows list chapters before recipes, while PutBack counts within one kind: row
        // 5 under 3 chapters is recipe index 2.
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
    if (Edit().IsHeld())
        return false;
    const Item placed = PutBack(m_pParent, m_nIndex, m_row);
    if (!placed.book && !placed.recipe)
        return false;
    Touch(m_item);
    return true;
}
