#pragma once

#include "history/HistoryStep.h"
#include "history/LinkUpdate.h"

// A chapter or recipe moved with everything below it (move up or down, a
// drop): undone, it goes back to its row.
class MoveStep : public HistoryStep
{
public:
    // moved goes before row destination of the book or chapter to (rows
    // counted before the move); selected is the item the move is about (a
    // move up takes the row above down past it).
    MoveStep(CollectionEdit& edit, const Item& moved, RcpBookNode* to, int destination, const Item& selected);

protected:
    bool Apply() override;
    bool Revert() override;

private:
    Item m_moved;
    Item m_selected;
    RcpBookNode* m_pTo;
    int m_nDestination;
    RcpBookNode* m_pFrom = nullptr;
    int m_nRow = -1;
    LinkUpdate m_links;
    bool m_bLinksFollowed = false;
};
