#pragma once

#include <QWidget>

class PreviewPages;

// The sheets of a print preview: one page or two side by side, either fitted
// into the visible area or enlarged, each with its margin guides.
class PreviewPageView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kZoomLevels = 3; // fitted, larger, largest

    explicit PreviewPageView(const PreviewPages& pages, QWidget* parent = nullptr);

    // Shows pages from first (0-based), one or two of them, at a zoom level.
    void Show(int first, bool twoPages, int zoom, const QSize& visible);
    // Scale from the printer's pixels to the screen's.
    qreal Scale() const { return m_scale; }
    // Where a page's sheet lies in this widget (page 0-based), or an empty
    // rectangle when it is not shown.
    QRect SheetRect(int page) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PreviewPages& m_pages;
    int m_nFirst = 0;
    int m_nShown = 1;
    qreal m_scale = 1;
};
