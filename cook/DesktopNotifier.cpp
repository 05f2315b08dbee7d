/*
 * Builds one Notify call for the desktop's notification service and sends it without waiting for
 * an answer.
 */
#include "cook/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

const QString DesktopNotifier::kService = QStringLiteral("org.freedesktop.Notifications");
const QString DesktopNotifier::kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString DesktopNotifier::kInterface = QStringLiteral("org.freedesktop.Notifications");

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent)
{
}

void DesktopNotifier::Notify(const QString& summary, const QString& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    // The hint is specified as a byte; a plain 2 would travel as an int.
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue(uchar(2))); // critical: stays until seen
    hints.insert(QStringLiteral("category"), QStringLiteral("alarm"));
    // Order and types must match the D-Bus signature: uint 0 replaces no earlier notification, the
    // empty list offers no actions, and -1 leaves the expiry to the service.
    call << QStringLiteral("Tarvel") << uint(0) << QStringLiteral("tarvel") << summary << body << QStringList()
         << hints << int(-1);
    bus.send(call);
}
