#pragma once

#include <QDialog>

class PreviewPageView;
class QLabel;
class QPushButton;
class QScrollArea;
class PreviewPages;

// The print preview: the pages as they will print, with the margins drawn in,
// a bar of buttons to page, switch between one and two pages, zoom, print and
// close, and a status line naming the page shown. PageDown and PageUp page,
// Escape closes. exec() gives PrintRequested when the user chose to print.
class PrintPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    enum { PrintRequested = 2 };

    PrintPreviewDialog(const PreviewPages& pages, const QString& title, QWidget* parent = nullptr);

    int CurrentPage() const { return m_nPage; } // 0-based, the first one shown
    bool TwoPages() const { return m_bTwoPages; }
    int Zoom() const { return m_nZoom; }
    QString StatusText() const;

    void NextPage();
    void PreviousPage();
    void ToggleTwoPages();
    void ZoomIn();
    void ZoomOut();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();

    const PreviewPages& m_pages;
    PreviewPageView* m_pView;
    QScrollArea* m_pScroll;
    QLabel* m_pStatus;
    QPushButton* m_pNext;
    QPushButton* m_pPrev;
    QPushButton* m_pPages;
    QPushButton* m_pZoomIn;
    QPushButton* m_pZoomOut;
    int m_nPage = 0;
    int m_nZoom = 0;
    bool m_bTwoPages = false;
};
