/*
 * Keeps apart what the caller wants, what the service has granted and whether a request is under
 * way. Hold sends Inhibit, and the lambda on the watcher settles the flags when the answer comes.
 * Release gives the cookie back, or leaves that to the lambda if there is no cookie yet. At most
 * one Inhibit call is out at a time.
 */
#include "cook/ScreenSaverInhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

const QString ScreenSaverInhibitor::kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverInhibitor::kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString ScreenSaverInhibitor::kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

ScreenSaverInhibitor::ScreenSaverInhibitor(QObject* parent) : QObject(parent)
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    Release();
}

void ScreenSaverInhibitor::Hold(const QString& reason)
{
    if (m_bWanted)
        return;
    m_bWanted = true;
    // After Hold, Release and Hold again before the answer, no second call is sent: the answer
    // finds m_bWanted set and its cookie is kept.
    if (m_bHeld || m_bPending)
        return; // the hold, or its answer, is still there
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // m_bWanted stays set after a failure, so another Hold does nothing until Release has been
        // called.
        emit Unavailable(QStringLiteral("there is no session bus"));
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("Tarvel") << reason;
    m_bPending = true;
    // The watcher is a child of this object, which is also the context of the connection, so the
    // lambda cannot run once the object is gone.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_bPending = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            if (m_bWanted)
                emit Unavailable(reply.error().type() == QDBusError::ServiceUnknown
                                     ? QStringLiteral("no screen saver service answers on the session bus")
                                     : reply.error().message());
            return;
        }
        if (!m_bWanted) {
            UnInhibit(reply.value()); // given up while the service was answering
            return;
        }
        m_nCookie = reply.value();
        m_bHeld = true;
    });
}

void ScreenSaverInhibitor::Release()
{
    m_bWanted = false;
    if (!m_bHeld)
        return;
    m_bHeld = false;
    UnInhibit(m_nCookie);
}

void ScreenSaverInhibitor::UnInhibit(uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << cookie;
    // Sent without waiting; nothing is to be done should it fail.
    QDBusConnection::sessionBus().send(call);
}
