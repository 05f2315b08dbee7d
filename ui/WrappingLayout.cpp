/*
 * A layout that wraps its items into rows, with one routine, DoLayout, both measuring and placing.
 * heightForWidth runs it without moving anything and setGeometry runs it to place the items, so
 * the height asked for and the rows made follow the same rules. Items that report themselves
 * empty, such as hidden widgets, take neither room nor spacing.
 */
#include "ui/WrappingLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

WrappingLayout::WrappingLayout(QWidget* parent, int hSpacing, int vSpacing)
    : QLayout(parent), m_nHSpacing(hSpacing), m_nVSpacing(vSpacing)
{
}

WrappingLayout::~WrappingLayout()
{
    // The layout owns its items; takeAt gives null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void WrappingLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

int WrappingLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* WrappingLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* WrappingLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations WrappingLayout::expandingDirections() const
{
    return {};
}

bool WrappingLayout::hasHeightForWidth() const
{
    return true;
}

int WrappingLayout::heightForWidth(int width) const
{
    return DoLayout(QRect(0, 0, width, 0), false);
}

QSize WrappingLayout::minimumSize() const
{
    // The widest item alone on its row.
    QSize size;
    // Width and height are maximised separately, so they may come from different items.
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size.grownBy(margins);
}

QSize WrappingLayout::sizeHint() const
{
    // Everything on one row.
    int width = 0;
    int height = 0;
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    // Gaps lie only between shown items: widths 40, 40 and 30 with a spacing of 10 give 130.
    if (shown > 1)
        width += (shown - 1) * Spacing(Qt::Horizontal);
    return QSize(width, height).grownBy(contentsMargins());
}

void WrappingLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    DoLayout(rect, true);
}

int WrappingLayout::DoLayout(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int hSpace = Spacing(Qt::Horizontal);
    const int vSpace = Spacing(Qt::Vertical);
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    // The items of the row being filled, placed once its height is known so
    // that they are centred on it.
    QList<QLayoutItem*> row;
    // Reads y and rowHeight by reference, so it must run before they move on to the next row. An
    // item 20 high in a row of 30 is set 5 lower.
    const auto placeRow = [&] {
        if (!apply)
            return;
        int left = area.x();
        for (QLayoutItem* item : row) {
            const QSize hint = item->sizeHint();
            item->setGeometry(QRect(QPoint(left, y + (rowHeight - hint.height()) / 2), hint));
            left += hint.width() + hSpace;
        }
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // The first item of a row is taken even when it is too wide, so no empty row arises.
        // QRect::right() is the last pixel inside, hence the 1. In a width of 100 with a spacing
        // of 10, items of 40 and 40 fit, and one of 30 would end at 130 and wraps.
        if (!row.isEmpty() && x + hint.width() > area.right() + 1) {
            placeRow();
            row.clear();
            x = area.x();
            y += rowHeight + vSpace;
            rowHeight = 0;
        }
        row.append(item);
        x += hint.width() + hSpace;
        rowHeight = std::max(rowHeight, hint.height());
    }
    // The loop places a row only when the next one begins, so the last is still waiting.
    placeRow();
    const QMargins margins = contentsMargins();
    // y already includes the top margin: two rows of 20, spacing 5 and margins of 4 give 29 + 20 +
    // 4 = 53.
    return y + rowHeight - rect.y() + margins.bottom();
}

int WrappingLayout::Spacing(Qt::Orientation orientation) const
{
    const int own = orientation == Qt::Horizontal ? m_nHSpacing : m_nVSpacing;
    // A negative spacing, the default, leaves the choice to the parent's style; zero is a real
    // value.
    if (own >= 0)
        return own;
    const QWidget* parent = parentWidget();
    if (!parent)
        return 0;
    return parent->style()->layoutSpacing(QSizePolicy::DefaultType, QSizePolicy::DefaultType, orientation, nullptr,
                                          parent);
}
