/*
 * Appends a batch of books to the root as one change, all or none. Entry i of m_rows owns a book
 * while it is out, and entry i of m_items points to it while it is in.
 */
#include "history/ImportStep.h"

ImportStep::ImportStep(CollectionEdit& edit, std::vector<std::unique_ptr<RcpBookNode>> books)
    : HistoryStep(edit)
{
    for (auto& book : books) {
        m_rows.emplace_back();
        m_rows.back().branch = std::move(book);
    }
    m_items.resize(m_rows.size());
    // One book is named; several are the import as a whole.
    setText(m_rows.size() == 1 ? QStringLiteral("импорт ") + Quoted(m_rows.front().branch->m_strName)
                               : QStringLiteral("импорт"));
}

bool ImportStep::Apply()
{
    if (Edit().IsHeld() || m_rows.empty())
        return false;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_items[i] = PutBack(nullptr, -1, m_rows[i]);
        // If book 2 is refused, books 1 and 0 are taken out again and the step owns the whole
        // batch as before.
        if (!m_items[i].book) {
            TakeBack(i);
            return false;
        }
    }
    Touch(m_items.front());
    return true;
}

bool ImportStep::Revert()
{
    if (Edit().IsHeld())
        return false;
    TakeBack(m_items.size());
    Touch(ItemOf(Edit().Root()));
    return true;
}

void ImportStep::TakeBack(std::size_t end)
{
    // The test comes before the decrement, so the unsigned index cannot wrap: end 3 visits 2, 1, 0
    // and end 0 visits nothing.
    for (std::size_t i = end; i-- > 0;) {
        CollectionFolder* parent = nullptr;
        int row = -1;
        if (Locate(m_items[i], parent, row))
            m_rows[i].branch = Edit().TakeBranch(*parent, row);
        m_items[i] = Item();
    }
}
