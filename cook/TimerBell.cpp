/*
 * Turns a rung timer into a system beep and a desktop notification titled with the timer's name.
 */
#include "cook/TimerBell.h"

#include "cook/DesktopNotifier.h"

#include <QApplication>

TimerBell::TimerBell(QObject* parent) : QObject(parent), m_pNotifier(new DesktopNotifier(this))
{
}

void TimerBell::Ring(const QString& name)
{
    Sound();
    m_pNotifier->Notify(name, QStringLiteral("Time is up."));
}

void TimerBell::Sound()
{
    QApplication::beep();
}
