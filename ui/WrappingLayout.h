#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in a row, left to right at their preferred sizes, and
// starts a new row below when the next one would not fit the width: a strip
// of controls that stays whole in a narrow pane. Its preferred size is one
// row; its height for a width is what the rows need.
class WrappingLayout : public QLayout
{
public:
    explicit WrappingLayout(QWidget* parent = nullptr, int hSpacing = -1, int vSpacing = -1);
    ~WrappingLayout() override;
    WrappingLayout(const WrappingLayout&) = delete;
    WrappingLayout& operator=(const WrappingLayout&) = delete;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Places the visible items in rect (only measures when !apply); returns
    // the height used, margins included.
    int DoLayout(const QRect& rect, bool apply) const;
    int Spacing(Qt::Orientation orientation) const;

    QList<QLayoutItem*> m_items;
    int m_nHSpacing;
    int m_nVSpacing;
};
