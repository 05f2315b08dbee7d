/*
 * Draws the dotted margin lines of a preview sheet, running them across the larger of paper and
 * sheet in each direction.
 */
#include "recipeview/PreviewPages.h"

#include <QPainter>
#include <QPen>

void PreviewPages::DrawMarginGuides(QPainter& painter, const QRect& print, const QSize& paper, const QSize& sheet)
{
    painter.save();
    // Width 0 makes a cosmetic pen, one pixel wide however far the painter is scaled down.
    painter.setPen(QPen(QBrush(Qt::black), 0, Qt::DotLine));
    const int left = print.left();
    const int right = print.left() + print.width();
    const int top = print.top();
    const int bottom = print.top() + print.height();
    const int width = qMax(paper.width(), sheet.width());
    const int height = qMax(paper.height(), sheet.height());
    painter.drawLine(0, top, width, top);
    painter.drawLine(left, 0, left, height);
    painter.drawLine(0, bottom, width, bottom);
    painter.drawLine(right, 0, right, height);
    painter.restore();
}
