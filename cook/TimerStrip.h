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
    struct Entry {
        QFrame* frame;
        QLabel* name;
        QLabel* left;
    };

    void Refresh();
    Entry MakeEntry(const QString& title);
    void SetFonts(const Entry& entry);

    CookTimers& m_timers;
    QHBoxLayout* m_pLayout;
    std::map<int, Entry> m_entries; // by timer id
    Entry m_room{};                 // hidden, keeps one timer's room
    int m_nPointSize = 16;
};
