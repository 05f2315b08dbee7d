/*
 * Keeps each countdown as a fixed deadline, so a late tick delays what is shown but never
 * lengthens a timer. One shared QTimer polls them all: Start wakes it, and Tick marks the expired
 * ones, announces them and stops it when nothing is left to count. Changed goes out at each tick
 * and each change of the list.
 */
#include "cook/CookTimers.h"

#include <algorithm>

CookTimers::CookTimers(QObject* parent) : QObject(parent)
{
    // Often enough that a countdown never skips a second on the screen.
    m_tick.setInterval(200);
    m_tick.setTimerType(Qt::PreciseTimer);
    connect(&m_tick, &QTimer::timeout, this, &CookTimers::Tick);
}

int CookTimers::Start(const QString& name, qint64 durationMs, int step, int time)
{
    Timer timer;
    timer.id = m_nNextId++;
    timer.name = name;
    timer.step = step;
    timer.time = time;
    timer.durationMs = std::max<qint64>(durationMs, 0);
    timer.deadline = QDeadlineTimer(timer.durationMs, Qt::PreciseTimer);
    m_timers.push_back(timer);
    // Remove leaves the tick running even after the last timer; the next Tick finds none and stops
    // it.
    if (!m_tick.isActive())
        m_tick.start();
    emit Changed();
    // A duration of 0 rings here, before the caller has the id.
    Tick();
    return timer.id;
}

void CookTimers::Remove(int id)
{
    const auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](const Timer& t) { return t.id == id; });
    if (it == m_timers.end())
        return;
    m_timers.erase(it);
    emit Changed();
}

// The pointer goes into m_timers and holds only until the next Start or Remove.
const CookTimers::Timer* CookTimers::Running(int step, int time) const
{
    for (const Timer& timer : m_timers)
        if (!timer.rung && timer.step == step && timer.time == time)
            return &timer;
    return nullptr;
}

qint64 CookTimers::RemainingMs(const Timer& timer)
{
    return timer.rung ? 0 : std::max<qint64>(timer.deadline.remainingTime(), 0);
}

QString CookTimers::Countdown(qint64 ms)
{
    // 4001 ms gives 5000 / 1000 = 5, and 1 ms still shows 00:01; 00:00 means the time is really
    // up.
    const qint64 seconds = (std::max<qint64>(ms, 0) + 999) / 1000;
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1:%2:%3").arg(h).arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
}

void CookTimers::Tick()
{
    bool anyRunning = false;
    QStringList rang;
    for (Timer& timer : m_timers) {
        if (timer.rung)
            continue;
        if (timer.deadline.hasExpired()) {
            timer.rung = true;
            rang.append(timer.name);
        } else {
            anyRunning = true;
        }
    }
    // Stopped before the signals, so that a Start from a listener sets it going again.
    if (!anyRunning)
        m_tick.stop();
    emit Changed();
    // Said after the state is settled: a listener may start or remove timers.
    for (const QString& name : rang)
        emit Rang(name);
}
