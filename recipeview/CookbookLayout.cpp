/*
 * Breaks pieces into page slices in one pass, in the order given. For each piece the constructor
 * decides whether it continues the current page or opens a new one, then Place cuts its lines into
 * as many slices as needed. Both work from m_y, the filled height of the last page.
 */
#include "recipeview/CookbookLayout.h"

namespace {

qreal HeightOf(const CookbookLayout::Piece& piece)
{
    if (piece.lines.empty())
        return 0;
    return piece.lines.back().bottom - piece.lines.front().top;
}

qreal FirstLineHeight(const CookbookLayout::Piece& piece)
{
    return piece.lines.empty() ? 0 : piece.lines.front().bottom - piece.lines.front().top;
}

} // namespace

CookbookLayout::CookbookLayout(const std::vector<Piece>& pieces, qreal pageHeight, qreal gap, bool followOn)
{
    m_startPages.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& piece = pieces[i];
        const qreal height = HeightOf(piece);
        const bool afterHeading = i > 0 && pieces[i - 1].heading;
        bool follow = false;
        if (!m_pages.empty()) {
            const qreal room = pageHeight - m_y - gap;
            if (piece.heading) {
                // A heading keeps at least the next piece's first line with it.
                const qreal next = i + 1 < pieces.size() ? gap + FirstLineHeight(pieces[i + 1]) : 0;
                follow = (followOn || afterHeading) && height + next <= room;
            } else if (followOn || afterHeading) {
                // With a page of 100, m_y at 20 and a gap of 10, the room is 70. A recipe 80 high
                // takes a new page, but one 150 high right after a heading starts here if its
                // first line fits.
                follow = height <= room || (afterHeading && height > pageHeight
                                            && FirstLineHeight(piece) <= room);
            }
        }
        if (follow)
            m_y += gap;
        else
            NewPage();
        Place(piece, int(i), pageHeight);
    }
}

void CookbookLayout::NewPage()
{
    m_pages.emplace_back();
    m_y = 0;
}

void CookbookLayout::Place(const Piece& piece, int index, qreal pageHeight)
{
    m_startPages.push_back(PageCount() - 1);
    const int count = int(piece.lines.size());
    if (count == 0) {
        // A piece without lines still gets an empty slice, so it has a start page.
        m_pages.back().push_back({index, 0, 0, m_y});
        return;
    }
    int first = 0;
    for (;;) {
        // A page takes lines while they end within its room, and always at
        // least one, so that a line taller than a page still goes somewhere.
        const qreal limit = piece.lines[size_t(first)].top + (pageHeight - m_y);
        // The limit is in the piece's own coordinates: with the first line's top at 200 and 70
        // left on the page, lines ending by 270 stay.
        int next = first + 1;
        while (next < count && piece.lines[size_t(next)].bottom <= limit)
            ++next;
        m_pages.back().push_back({index, first, next, m_y});
        if (next >= count) {
            m_y += piece.lines[size_t(count - 1)].bottom - piece.lines[size_t(first)].top;
            return;
        }
        NewPage();
        first = next;
    }
}
