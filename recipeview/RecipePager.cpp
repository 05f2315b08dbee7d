#include "recipeview/RecipePager.h"

#include "recipeview/PageGeometry.h"
#include "recipeview/RecipePictures.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

std::vector<int> RecipePager::PageStartLines(const std::vector<LineExtent>& lines, qreal pageHeight)
{
    std::vector<int> starts{0};
    const int count = int(lines.size());
    int first = 0;
    while (first < count) {
        const qreal limit = lines[first].top + pageHeight;
        int next = first + 1;
        while (next < count && lines[next].bottom <= limit)
            ++next;
        if (next >= count)
            break;
        starts.push_back(next);
        first = next;
    }
    return starts;
}

RecipePager::RecipePager(const QTextDocument& shown, QPaintDevice& target, const QMargins& margins)
    : m_pDoc(shown.clone())
{
    m_pDoc->setParent(nullptr);
    const int dpiX = target.logicalDpiX();
    m_nDpiX = dpiX;
    const int dpiY = target.logicalDpiY();
    m_paper = QRect(0, 0, PageGeometry::MulDiv(PageGeometry::kPaperWidth, dpiX, PageGeometry::kTwipsPerInch),
                    PageGeometry::MulDiv(PageGeometry::kPaperHeight, dpiY, PageGeometry::kTwipsPerInch));
    m_print = PageGeometry::PrintRectPixels(margins, dpiX, dpiY);
    const auto* printer = dynamic_cast<const QPrinter*>(&target);
    m_sheet = printer ? printer->paperRect(QPrinter::DevicePixel).size().toSize() : m_paper.size();
    // Margins that leave no room still get a sliver of a page, so that the
    // text goes somewhere and the job ends.
    m_print.setWidth(qMax(m_print.width(), 1));
    m_print.setHeight(qMax(m_print.height(), 1));

    m_pDoc->documentLayout()->setPaintDevice(&target);
    m_pDoc->setDocumentMargin(0);
    m_pDoc->setTextWidth(m_print.width());
    // The pictures take their share of the paper's width, not of the pane's.
    RecipePictures::FitForDevice(*m_pDoc, m_print.width());
    // The layout is done lazily; asking for the size finishes it.
    m_pDoc->documentLayout()->documentSize();

    for (QTextBlock block = m_pDoc->begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        const qreal y = layout->position().y();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            m_lines.push_back({y + line.y(), y + line.y() + line.height()});
            m_linePositions.push_back(block.position() + line.textStart());
            m_lineIndexes.emplace_back(block.blockNumber(), i);
        }
    }
    // A picture beside the text may reach below its last line.
    if (!m_lines.empty())
        m_lines.back().bottom = qMax(m_lines.back().bottom, RecipePictures::FloatsBottom(*m_pDoc));
    m_pageStarts = PageStartLines(m_lines, m_print.height());
}

RecipePager::~RecipePager() = default;

int RecipePager::PageStart(int page) const
{
    if (page < 0 || page >= PageCount() || m_linePositions.empty())
        return 0;
    return m_linePositions[size_t(m_pageStarts[size_t(page)])];
}

void RecipePager::DrawPage(QPainter& painter, int page, bool marginGuides) const
{
    if (page < 0 || page >= PageCount())
        return;
    if (!m_lines.empty()) {
        const size_t first = size_t(m_pageStarts[size_t(page)]);
        const size_t end = size_t(page + 1) < m_pageStarts.size() ? size_t(m_pageStarts[size_t(page) + 1])
                                                                   : m_lines.size();
        const qreal top = m_lines[first].top;
        // Only the lines of this page show, and nothing below the print
        // rectangle even when a single line is taller than it.
        const qreal bottom = qMin(m_lines[end - 1].bottom, top + m_print.height());
        // Sideways the sheet's edge is the limit, so that a slanted last
        // letter keeps its tip.
        const QRectF visible(-m_print.left(), top, m_paper.width(), bottom - top);

        painter.save();
        painter.translate(m_print.left(), m_print.top() - top);
        painter.setClipRect(visible, Qt::IntersectClip);
        painter.setPen(Qt::black);
        // Line by line, so that nothing of the lines before or after the page
        // goes into the output, not even hidden under a clip.
        for (size_t i = first; i < end; ++i) {
            const QTextBlock block = m_pDoc->findBlockByNumber(m_lineIndexes[i].first);
            const QTextLayout* layout = block.layout();
            layout->lineAt(m_lineIndexes[i].second).draw(&painter, layout->position());
        }
        const qreal next = end < m_lines.size() ? m_lines[end].top : bottom + 1;
        RecipePictures::DrawFloats(painter, *m_pDoc, top, next);
        painter.restore();
    }
    if (marginGuides)
        DrawMarginGuides(painter, m_print, m_paper.size(), m_sheet);
}
