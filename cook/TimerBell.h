#pragma once

#include <QObject>

class DesktopNotifier;

// How a rung timer is heard and seen away from the window: a sound (a short
// chime through Qt Multimedia where the program was built with it and there
// is an output, else the system beep) and a desktop notification.
class TimerBell : public QObject
{
    Q_OBJECT

public:
    explicit TimerBell(QObject* parent = nullptr);

    void Ring(const QString& name);

private:
    void Sound();

    DesktopNotifier* m_pNotifier;
};
