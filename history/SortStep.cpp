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
    // A redo finds the order the sort started from again; it is kept only
    // while the step is done.
    m_order = Edit().SaveOrder(*folder);
    if (!Edit().Sort(*folder)) {
        m_order.clear();
        return false;
    }
    Item item;
    item.book = m_pBook;
    Touch(item);
    return true;
}

bool SortStep::Revert()
{
    CollectionFolder* folder = Edit().FolderOf(m_pBook);
    if (!folder || !Edit().RestoreOrder(*folder, m_order))
        return false;
    CollectionEdit::ContentsOrder().swap(m_order);
    Item item;
    item.book = m_pBook;
    Touch(item);
    return true;
}
