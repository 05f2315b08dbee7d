#pragma once

#include <QObject>
#include <QString>

// Desktop notifications through the session bus's
// org.freedesktop.Notifications, where a notification service runs; where
// none does, nothing is shown and nothing waits.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    void Notify(const QString& summary, const QString& body);

    static const QString kService;
    static const QString kPath;
    static const QString kInterface;
};
