#pragma once

#include <QWidget>

#include <map>

class CookTimers;
class QHBoxLayout;
class QLabel;
class QFrame;

// The row at the top of cook mode with every timer counting down, whatever
// step is shown: its step's name and the time left, or "Готово!" once it has
// rung; its button stops it, or dismisses a rung one.
class TimerStrip : public QWidget
{
    Q_OBJECT

public:
    explicit TimerStrip(CookTimers& timers, QWidget* parent = nullptr);

    void SetPointSize(int points);

private:
    void Refresh();

    struct Entry {
        QFrame* frame;
        QLabel* name;
        QLabel* left;
    };

    CookTimers& m_timers;
    QHBoxLayout* m_pLayout;
    std::map<int, Entry> m_entries; // by timer id
    int m_nPointSize = 16;
};
