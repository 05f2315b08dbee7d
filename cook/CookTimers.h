#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <vector>

// The timers of cook mode: any number at once, each named by its step, each
// counting down from its start whatever step is shown, and ringing once when
// its time is up. A rung timer stays, shown as done, until it is dismissed.
class CookTimers : public QObject
{
    Q_OBJECT

public:
    struct Timer {
        int id = 0;
        QString name;     // "Шаг 2: 20 минут"
        int step = -1;    // the step it was started from
        int time = -1;    // which time of that step
        qint64 durationMs = 0;
        QDeadlineTimer deadline;
        bool rung = false;
    };

    explicit CookTimers(QObject* parent = nullptr);

    // Starts a timer; returns its id.
    int Start(const QString& name, qint64 durationMs, int step = -1, int time = -1);
    // Stops a running timer or dismisses a rung one.
    void Remove(int id);
    const std::vector<Timer>& Timers() const { return m_timers; }
    // The running (not yet rung) timer of a step's time, or null.
    const Timer* Running(int step, int time) const;
    // Milliseconds left, 0 once rung.
    static qint64 RemainingMs(const Timer& timer);
    // "1:05:09", "04:59": what a countdown shows, by whole seconds rounded up.
    static QString Countdown(qint64 ms);

signals:
    // A timer came, went or rang, or time went by (several times a second).
    void Changed();
    void Rang(const QString& name);

private:
    void Tick();

    std::vector<Timer> m_timers;
    QTimer m_tick;
    int m_nNextId = 1;
};
