/*
 * Shows a set of laid-out pages with buttons to turn, pair and enlarge them, and ends with
 * PrintRequested when printing is chosen. The handlers change the page, pair or zoom state and
 * then call Refresh, which brings the buttons, the view and the status line into step with it. The
 * pages are held by reference and must outlive the dialog.
 */
#include "recipeview/PrintPreviewDialog.h"

#include "recipeview/PreviewPageView.h"
#include "recipeview/PreviewPages.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

PrintPreviewDialog::PrintPreviewDialog(const PreviewPages& pages, const QString& title, QWidget* parent)
    : QDialog(parent), m_pages(pages)
{
    setWindowTitle(title.isEmpty() ? LoadString(IDS_APP_NAME)
                                   : QStringLiteral("%1 - %2").arg(LoadString(IDS_APP_NAME), title));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(4, 4, 4, 4);
    // A null slot leaves the button unconnected, so that the print and close buttons can be wired
    // to done and reject below.
    auto add = [this, buttons](const QString& text, void (PrintPreviewDialog::*slot)()) {
        auto* button = new QPushButton(text, this);
        // Push buttons in a dialog are auto-default, so without this Enter could press one of
        // them.
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::TabFocus);
        if (slot)
            connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
        return button;
    };
    QPushButton* print = add(QStringLiteral("Печать..."), nullptr);
    connect(print, &QPushButton::clicked, this, [this] { done(PrintRequested); });
    m_pNext = add(QStringLiteral("Вперёд"), &PrintPreviewDialog::NextPage);
    m_pPrev = add(QStringLiteral("Назад"), &PrintPreviewDialog::PreviousPage);
    m_pPages = add(LoadString(IDS_PREVIEW_TWO_PAGE), &PrintPreviewDialog::ToggleTwoPages);
    m_pZoomIn = add(QStringLiteral("Увеличить"), &PrintPreviewDialog::ZoomIn);
    m_pZoomOut = add(QStringLiteral("Уменьшить"), &PrintPreviewDialog::ZoomOut);
    QPushButton* close = add(QStringLiteral("Закрыть"), nullptr);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch(1);
    layout->addWidget(bar);

    m_pScroll = new QScrollArea(this);
    m_pScroll->setFrameShape(QFrame::NoFrame);
    m_pScroll->setAlignment(Qt::AlignCenter);
    // Page Down and Page Up turn pages rather than scroll.
    m_pScroll->setFocusPolicy(Qt::NoFocus);
    m_pView = new PreviewPageView(pages, m_pScroll);
    m_pScroll->setWidget(m_pView);
    layout->addWidget(m_pScroll, 1);

    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("status"));
    m_pStatus->setContentsMargins(6, 2, 6, 2);
    m_pStatus->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(m_pStatus);

    // The preview takes the place of the main window.
    if (parent)
        setGeometry(parent->window()->geometry());
    else
        resize(800, 900);
    // Comes last because Refresh uses the buttons, scroll area, view and status label made above.
    Refresh();
}

QString PrintPreviewDialog::StatusText() const
{
    // The string holds two forms split by a newline, the first for one page and the second for a
    // pair; value gives an empty text when a form is missing.
    const QStringList forms = LoadString(IDS_PREVIEW_PAGES).split(QLatin1Char('\n'));
    QString text = forms.value(m_bTwoPages && m_nPage + 1 < m_pages.PageCount() ? 1 : 0);
    for (int page : {m_nPage + 1, m_nPage + 2}) {
        // Each turn fills the first %u still left, so with m_nPage 4 a pair reads 5 and 6, and a
        // form with a single %u leaves the second number out.
        const int at = int(text.indexOf(QStringLiteral("%u")));
        if (at >= 0)
            text.replace(at, 2, QString::number(page));
    }
    return text;
}

void PrintPreviewDialog::Refresh()
{
    const int count = m_pages.PageCount();
    const int step = m_bTwoPages ? 2 : 1;
    m_nPage = qBound(0, m_nPage, count - 1);
    m_pNext->setEnabled(m_nPage + step < count);
    m_pPrev->setEnabled(m_nPage > 0);
    m_pPages->setText(LoadString(m_bTwoPages ? IDS_PREVIEW_ONE_PAGE : IDS_PREVIEW_TWO_PAGE));
    m_pZoomIn->setEnabled(m_nZoom < PreviewPageView::kZoomLevels - 1);
    m_pZoomOut->setEnabled(m_nZoom > 0);
    m_pView->Show(m_nPage, m_bTwoPages, m_nZoom, m_pScroll->viewport()->size());
    m_pStatus->setText(StatusText());
}

void PrintPreviewDialog::NextPage()
{
    // Page Down comes here even when the button is disabled, so the limit is tested again: with 5
    // pages in pairs, index 4 is a last start, since 4 + 2 >= 5.
    if (m_nPage + (m_bTwoPages ? 2 : 1) >= m_pages.PageCount())
        return;
    m_nPage += m_bTwoPages ? 2 : 1;
    Refresh();
}

void PrintPreviewDialog::PreviousPage()
{
    if (m_nPage == 0)
        return;
    // A pair can start at index 1 after a switch from single pages; the clamp then goes back to 0,
    // not -1.
    m_nPage = qMax(0, m_nPage - (m_bTwoPages ? 2 : 1));
    Refresh();
}

void PrintPreviewDialog::ToggleTwoPages()
{
    m_bTwoPages = !m_bTwoPages;
    Refresh();
}

void PrintPreviewDialog::ZoomIn()
{
    if (m_nZoom + 1 < PreviewPageView::kZoomLevels) {
        ++m_nZoom;
        Refresh();
    }
}

void PrintPreviewDialog::ZoomOut()
{
    if (m_nZoom > 0) {
        --m_nZoom;
        Refresh();
    }
}

void PrintPreviewDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        NextPage();
        return;
    case Qt::Key_PageUp:
        PreviousPage();
        return;
    default:
        QDialog::keyPressEvent(event); // Escape closes
    }
}

void PrintPreviewDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The fitted scale depends on the viewport, so a new size needs a new Show.
    Refresh();
}

void PrintPreviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The viewport may get its laid-out size only when the dialog is shown, so the scale is worked
    // out again.
    Refresh();
}
