#include "app/InputBlocker.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QWidget>

InputBlocker::InputBlocker(QWidget* allowed)
    : m_pAllowed(allowed)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

bool InputBlocker::IsAllowed(QObject* watched) const
{
    if (!m_pAllowed)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == m_pAllowed || m_pAllowed->isAncestorOf(widget));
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
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return !IsAllowed(watched);
    case QEvent::KeyPress:
        // Keys arrive at the focus widget; Esc is the one that means anything.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
            emit EscapePressed();
        return true;
    case QEvent::ShortcutOverride:
        // Taken by the focus widget, so no menu or toolbar shortcut fires.
        event->accept();
        return true;
    case QEvent::KeyRelease:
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
        // A window the user closes waits for the work to end; it is short or
        // can be cancelled. The program's own closing goes on.
        if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow() && event->spontaneous()) {
            event->ignore();
            return true;
        }
        return false;
    default:
        return false;
    }
}
