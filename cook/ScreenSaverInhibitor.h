#pragma once

#include <QObject>
#include <QString>

// Holds the screen saver and the screen's blanking off through the session
// bus's org.freedesktop.ScreenSaver while cook mode is open. The service
// drops the hold by itself when our connection goes, so a crash never leaves
// the screen on for good. Calls never wait: a hold given up before the
// service has answered is released as soon as the answer comes.
class ScreenSaverInhibitor : public QObject
{
    Q_OBJECT

public:
    explicit ScreenSaverInhibitor(QObject* parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void Hold(const QString& reason);
    void Release();
    bool IsHeld() const { return m_bHeld; }

    static const QString kService;
    static const QString kPath;
    static const QString kInterface;

signals:
    // No service took the hold; why, in a sentence.
    void Unavailable(const QString& why);

private:
    void UnInhibit(uint cookie);

    bool m_bWanted = false; // Hold was asked for and not released since
    bool m_bHeld = false;   // the service gave a cookie
    bool m_bPending = false;
    uint m_nCookie = 0;
};
