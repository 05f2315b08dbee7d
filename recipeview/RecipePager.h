#pragma once

#include "recipeview/PreviewPages.h"

#include <QMargins>
#include <QRect>

#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPaintDevice;
class QTextDocument;

// Lays the recipe pane's text out on letter-sized pages for one print or
// preview job: the lines wrap at the width of the print rectangle, measured
// with the target device's fonts, and each page begins with the first line
// that did not fit on the one before. The job keeps its own copy of the text,
// so it prints what the pane showed when the job started.
class RecipePager : public PreviewPages
{
public:
    // Top and bottom of one laid-out line, in the same unit as a page height.
    struct LineExtent {
        qreal top = 0;
        qreal bottom = 0;
    };

    // The index of each page's first line. A page takes lines while they end
    // within pageHeight of its first line's top, and always at least one, so a
    // line taller than the page gets a page of its own rather than stalling
    // the job. No lines at all still make one (blank) page.
    static std::vector<int> PageStartLines(const std::vector<LineExtent>& lines, qreal pageHeight);

    // margins: twips. target: the printer the pages are for (its resolution
    // and fonts).
    RecipePager(const QTextDocument& shown, QPaintDevice& target, const QMargins& margins);
    ~RecipePager() override;

    int PageCount() const override { return int(m_pageStarts.size()); }
    // Position in the copied text of the first character of page (0-based).
    int PageStart(int page) const;
    // The sheet the layout is made for in the target's pixels, and the part
    // the text goes in.
    QRect PaperRect() const { return m_paper; }
    QSize SheetSize() const override { return m_sheet; }
    QRect PrintRect() const { return m_print; }
    int DpiX() const override { return m_nDpiX; }
    void DrawPage(QPainter& painter, int page, bool marginGuides) const override;

private:

    std::unique_ptr<QTextDocument> m_pDoc;
    std::vector<LineExtent> m_lines;
    std::vector<int> m_linePositions; // text position of each line's first character
    std::vector<std::pair<int, int>> m_lineIndexes; // block number and line number of each line
    std::vector<int> m_pageStarts;    // first line of each page
    QRect m_paper;
    QSize m_sheet;
    QRect m_print;
    int m_nDpiX = 0;
};
