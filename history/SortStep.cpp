#include "history/SortStep.h"

SortStep::SortStep(CollectionEdit& edit, RcpBookNode* book)
    : HistoryStep(edit), m_pBook(book)
{
    setText(QStringLiteral("сортировка ") + Quoted(book->m_strName));
}

bool SortStep::Apply()
{
    CollectionFolder* folder = Edit().FolderOf(m_pBook);
    if (!folder || Edit().IsHeld())
        return false;
    // Each state keeps the order of the other: a redo puts the sorted order
    // back as an undo does the first, with no new sort.
    CollectionEdit::ContentsOrder before = Edit().SaveOrder(*folder);
    const bool done = m_order.empty() ? Edit().Sort(*folder) : Edit().RestoreOrder(*folder, m_order);
    if (!done)
        return false;
    m_order = std::move(before);
    Item item;
    item.book = m_pBook;
    Touch(item);
    return true;
}

bool SortStep::Revert()
{
    CollectionFolder* folder = Edit().FolderOf(m_pBook);
    if (!folder || Edit().IsHeld())
        return false;
    CollectionEdit::ContentsOrder sorted = Edit().SaveOrder(*folder);
    if (!Edit().RestoreOrder(*folder, m_order))
        return false;
    m_order = std::move(sorted);
    Item item;
    item.book = m_pBook;
    Touch(item);
    return true;
}
