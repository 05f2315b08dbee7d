/*
 * Moves one row to its new place and back, keeping links on their recipes. The first Apply notes
 * the links, moves the row and rewrites the links, in that order; later ones only put the
 * rewritten texts back. Revert depends on the folder and row that Apply stored.
 */
#include "history/MoveStep.h"

MoveStep::MoveStep(CollectionEdit& edit, const Item& moved, RcpBookNode* to, int destination, const Item& selected)
    : HistoryStep(edit), m_moved(moved), m_selected(selected), m_pTo(to), m_nDestination(destination)
{
    setText(QStringLiteral("перемещение ")
            + Quoted(selected.book ? selected.book->m_strName.ToString() : selected.recipe ? selected.recipe->m_strName.ToString() : QString()));
}

bool MoveStep::Apply()
{
    const bool first = !m_bLinksFollowed;
    CollectionFolder* from = nullptr;
    CollectionFolder* to = FolderFor(m_pTo);
    int row = -1;
    if (!to || !Locate(m_moved, from, row))
        return false;
    if (first)
        m_links.Note(Edit(), *from, row);
    if (!Edit().MoveRow(*from, row, *to, m_nDestination))
        return false;
    m_pFrom = from->m_pBook;
    m_nRow = row;
    if (first) {
        m_bLinksFollowed = true;
        setText(LinkUpdate::StepText(text(), m_links.Follow(Edit())));
    } else {
        m_links.Redo(Edit());
    }
    Touch(m_selected);
    return true;
}

bool MoveStep::Revert()
{
    CollectionFolder* at = nullptr;
    CollectionFolder* from = FolderFor(m_pFrom);
    int row = -1;
    if (!from || !Locate(m_moved, at, row))
        return false;
    m_links.Undo(Edit());
    // Back before the row it came from, counted before this move.
    const int destination = (at == from && m_nRow > row) ? m_nRow + 1 : m_nRow;
    // A row moved up from 4 to 1 returns before row 5, since it still counts among the rows above;
    // one moved down from 1 to 4 returns before row 1.
    if (!Edit().MoveRow(*at, row, *from, destination))
        return false;
    Touch(m_selected);
    return true;
}
