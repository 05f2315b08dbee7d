/*
 * Draws one or two sheets of a preview at a scale chosen from the visible area. Show picks the
 * pages and the scale and sizes the widget; paintEvent then asks SheetRect for each sheet's place
 * and has the page drawn there through a scaled painter. Show must run again when the visible area
 * changes, as the scale is worked out nowhere else.
 */
#include "recipeview/PreviewPageView.h"

#include "recipeview/PreviewPages.h"

#include <QPainter>

static constexpr int kGap = 16; // around and between the sheets

PreviewPageView::PreviewPageView(const PreviewPages& pages, QWidget* parent) : QWidget(parent), m_pages(pages)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PreviewPageView::Show(int first, bool twoPages, int zoom, const QSize& visible)
{
    m_nFirst = first;
    m_nShown = twoPages && first + 1 < m_pages.PageCount() ? 2 : 1;
    const QSize paper = m_pages.SheetSize();
    // Counts the columns asked for, not the sheets shown, so a lone last page keeps the scale of a
    // pair, while SheetRect centres it by m_nShown.
    const int columns = twoPages ? 2 : 1;
    // Fitted: the sheets fill the visible area; each step up doubles that
    // up to the sheet's real size at the screen's resolution, and beyond.
    const qreal fitX = qreal(visible.width() - kGap * (columns + 1)) / (paper.width() * columns);
    const qreal fitY = qreal(visible.height() - 2 * kGap) / paper.height();
    const qreal fit = qMax(qMin(fitX, fitY), 0.01);
    const qreal real = qreal(logicalDpiX()) / qMax(m_pages.DpiX(), 1);
    // With fit 0.05 and real 96/600 = 0.16 the steps are 0.05, 0.16 and 0.32; with fit 0.1 they
    // are 0.1, 0.2 and 0.4.
    const qreal steps[kZoomLevels] = {fit, qMax(fit * 2, real), qMax(fit * 4, real * 2)};
    m_scale = steps[qBound(0, zoom, kZoomLevels - 1)];

    const int sheetW = qRound(paper.width() * m_scale);
    const int sheetH = qRound(paper.height() * m_scale);
    const QSize content(columns * sheetW + (columns + 1) * kGap, sheetH + 2 * kGap);
    resize(content.expandedTo(visible));
    update();
}

QRect PreviewPageView::SheetRect(int page) const
{
    const int index = page - m_nFirst;
    if (index < 0 || index >= m_nShown)
        return {};
    const QSize paper = m_pages.SheetSize();
    const int sheetW = qRound(paper.width() * m_scale);
    const int sheetH = qRound(paper.height() * m_scale);
    const int columns = m_nShown;
    const int left = (width() - columns * sheetW - (columns - 1) * kGap) / 2;
    const int top = qMax(kGap, (height() - sheetH) / 2);
    return QRect(left + index * (sheetW + kGap), top, sheetW, sheetH);
}

void PreviewPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Dark));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (int page = m_nFirst; page < m_nFirst + m_nShown; ++page) {
        const QRect sheet = SheetRect(page);
        painter.fillRect(sheet.translated(3, 3), Qt::black);
        painter.fillRect(sheet, Qt::white);
        painter.save();
        // The clip is given in widget pixels, so it has to be set before the translate and scale.
        painter.setClipRect(sheet);
        painter.translate(sheet.topLeft());
        painter.scale(m_scale, m_scale);
        m_pages.DrawPage(painter, page, true);
        painter.restore();
    }
}
