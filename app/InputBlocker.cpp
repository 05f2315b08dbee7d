#include "app/InputBlocker.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

InputBlocker::InputBlocker(QWidget* allowed)
    : m_pAllowed(allowed)
    , m_pFocusBefore(QApplication::focusWidget())
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    qApp->removeEventFilter(this);
    // The usable widget is about to go away: the focus it took goes back.
    if (m_bTookFocus && m_pFocusBefore && QApplication::focusWidget() != m_pFocusBefore)
        m_pFocusBefore->setFocus(Qt::OtherFocusReason);
    QApplication::restoreOverrideCursor();
}

bool InputBlocker::IsAllowed(QObject* watched) const
{
    if (!m_pAllowed)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == m_pAllowed || m_pAllowed->isAncestorOf(widget));
}

bool InputBlocker::IsOverAllowed(QObject* watched, const QEvent* event) const
{
    auto* window = qobject_cast<QWindow*>(watched);
    if (!window || !m_pAllowed || !m_pAllowed->isVisible() || !m_pAllowed->isEnabled()
        || window != m_pAllowed->window()->windowHandle())
        return false;
    const QPoint at = static_cast<const QMouseEvent*>(event)->position().toPoint();
    return m_pAllowed->rect().contains(m_pAllowed->mapFrom(m_pAllowed->window(), at));
}

bool InputBlocker::FilterKey(QObject* watched, QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::KeyPress && !event->isAutoRepeat())
            emit EscapePressed();
        return true;
    }
    // Keys go to the window, then to its focus widget: both pass once the
    // focus is on the usable widget.
    if (IsAllowed(QApplication::focusWidget()) && (qobject_cast<QWindow*>(watched) || IsAllowed(watched)))
        return false;
    const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (tab && event->type() == QEvent::KeyPress && m_pAllowed && m_pAllowed->isVisible()
        && m_pAllowed->isEnabled()) {
        m_pAllowed->setFocus(Qt::TabFocusReason);
        m_bTookFocus = true;
    }
    return true;
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
        if (m_pAllowed && watched == m_pAllowed)
            QApplication::changeOverrideCursor(event->type() == QEvent::Enter ? Qt::ArrowCursor : Qt::WaitCursor);
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return !IsAllowed(watched) && !IsOverAllowed(watched, event);
    case QEvent::MouseButtonRelease:
        // The window hands a release to the widget that took the press; the
        // widget's own turn decides.
        return !IsAllowed(watched) && !qobject_cast<QWindow*>(watched);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return FilterKey(watched, static_cast<QKeyEvent*>(event));
    case QEvent::ShortcutOverride:
        // Taken by the focus widget, so no menu or toolbar shortcut fires.
        event->accept();
        return true;
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    case QEvent::Close:
        // Whoever runs the work decides what a close the user asks for
        // means; the program's own closing goes on.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow() && event->spontaneous()) {
            event->ignore();
            emit CloseRequested(widget);
            return true;
        }
        return false;
    default:
        return false;
    }
}
