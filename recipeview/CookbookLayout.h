#pragma once

#include "recipeview/RecipePager.h"

#include <vector>

// Where the pieces of a printed cookbook go: chapter headings and recipes,
// each a run of laid-out lines, placed on pages of a given height. Knows
// nothing of painting, so the page breaking can be worked out (and checked)
// from line heights alone.
class CookbookLayout
{
public:
    using LineExtent = RecipePager::LineExtent;

    struct Piece {
        std::vector<LineExtent> lines;
        // A chapter heading: it starts a page of its own unless followOn or
        // right under its parent's heading, and never stays at the foot of a
        // page without the first line after it.
        bool heading = false;
    };

    // Lines [firstLine, endLine) of a piece, drawn with the first one's top at y.
    struct Slice {
        int piece = 0;
        int firstLine = 0;
        int endLine = 0;
        qreal y = 0;
    };

    // pageHeight: the room for text on a page. gap: the space between two
    // pieces on one page. followOn: a recipe follows the one before it on the
    // same page when it fits there whole; otherwise every recipe starts a new
    // page. A recipe right after its heading always follows the heading when
    // it fits whole, and so does one taller than a page, which then runs on
    // over as many pages as it takes. Nothing at all makes no pages.
    CookbookLayout(const std::vector<Piece>& pieces, qreal pageHeight, qreal gap, bool followOn);

    int PageCount() const { return int(m_pages.size()); }
    const std::vector<Slice>& PageSlices(int page) const { return m_pages[size_t(page)]; }
    // The page (0-based) each piece starts on.
    int StartPage(int piece) const { return m_startPages[size_t(piece)]; }

    // The printed number of a body page (0-based) that comes after the title
    // page and contentsPages pages of contents: the title page is number 1.
    static int PrintedNumber(int bodyPage, int contentsPages) { return bodyPage + contentsPages + 2; }

private:
    void NewPage();
    void Place(const Piece& piece, int index, qreal pageHeight);

    std::vector<std::vector<Slice>> m_pages;
    std::vector<int> m_startPages;
    qreal m_y = 0; // how far down the last page is filled
};
