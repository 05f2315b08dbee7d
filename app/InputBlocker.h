#pragma once

#include <QObject>
#include <QPointer>

class QKeyEvent;
class QWidget;

// While it lives, the application takes no input from the user (clicks, keys,
// shortcuts, wheel, drops, closing windows) except on one widget that stays
// usable, typically a Cancel button, which Esc also presses. The usable
// widget takes clicks, and keys once Tab has put the focus on it; the focus
// goes back where it was when the blocker ends. The windows keep being
// painted. Over the usable widget the cursor is the arrow, the wait cursor
// everywhere else. A window the user closes stays open, and is reported.
class InputBlocker : public QObject
{
    Q_OBJECT
public:
    explicit InputBlocker(QWidget* allowed = nullptr);
    ~InputBlocker() override;
    InputBlocker(const InputBlocker&) = delete;
    InputBlocker& operator=(const InputBlocker&) = delete;

signals:
    // Esc was pressed.
    void EscapePressed();
    // The user closed the window (its close button, the window menu, a key
    // of the desktop); it is still open.
    void CloseRequested(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsAllowed(QObject* watched) const;
    // A press reaches a window before the widget under it: let through those
    // aimed at the usable widget.
    bool IsOverAllowed(QObject* watched, const QEvent* event) const;
    bool FilterKey(QObject* watched, QKeyEvent* event);

    QPointer<QWidget> m_pAllowed;
    QPointer<QWidget> m_pFocusBefore;
    bool m_bTookFocus = false;
};
