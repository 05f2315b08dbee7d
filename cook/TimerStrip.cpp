#include "cook/TimerStrip.h"

#include "cook/CookTimers.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

TimerStrip::TimerStrip(CookTimers& timers, QWidget* parent) : QWidget(parent), m_timers(timers)
{
    setObjectName(QStringLiteral("timerStrip"));
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pLayout->addStretch(1);
    connect(&m_timers, &CookTimers::Changed, this, &TimerStrip::Refresh);
    Refresh();
}

void TimerStrip::SetPointSize(int points)
{
    m_nPointSize = points;
    for (auto& [id, entry] : m_entries) {
        QFont font = entry.left->font();
        font.setPointSize(points);
        font.setBold(true);
        entry.left->setFont(font);
        font.setPointSize(std::max(8, points * 2 / 3));
        font.setBold(false);
        entry.name->setFont(font);
    }
}

void TimerStrip::Refresh()
{
    std::map<int, const CookTimers::Timer*> now;
    for (const CookTimers::Timer& timer : m_timers.Timers())
        now[timer.id] = &timer;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (now.count(it->first)) {
            ++it;
            continue;
        }
        it->second.frame->deleteLater();
        it = m_entries.erase(it);
    }
    for (const auto& [id, timer] : now) {
        auto it = m_entries.find(id);
        if (it == m_entries.end()) {
            auto* frame = new QFrame(this);
            frame->setObjectName(QStringLiteral("timer%1").arg(id));
            frame->setFrameShape(QFrame::StyledPanel);
            frame->setAutoFillBackground(true);
            auto* row = new QHBoxLayout(frame);
            auto* name = new QLabel(timer->name, frame);
            auto* left = new QLabel(frame);
            left->setObjectName(QStringLiteral("left"));
            auto* stop = new QToolButton(frame);
            stop->setObjectName(QStringLiteral("stop"));
            stop->setText(QStringLiteral("✕"));
            stop->setToolTip(QStringLiteral("Остановить"));
            stop->setFocusPolicy(Qt::NoFocus);
            const int timerId = id;
            connect(stop, &QToolButton::clicked, this, [this, timerId] { m_timers.Remove(timerId); });
            row->addWidget(name);
            row->addWidget(left);
            row->addWidget(stop);
            m_pLayout->insertWidget(m_pLayout->count() - 1, frame);
            it = m_entries.emplace(id, Entry{frame, name, left}).first;
            SetPointSize(m_nPointSize);
        }
        const Entry& entry = it->second;
        const QString left = timer->rung ? QStringLiteral("Готово!") : CookTimers::Countdown(CookTimers::RemainingMs(*timer));
        if (entry.left->text() != left)
            entry.left->setText(left);
        // A rung timer stands out until it is dismissed.
        QPalette palette = this->palette();
        if (timer->rung) {
            palette.setColor(QPalette::Window, QColor(0xE5, 0x39, 0x35));
            palette.setColor(QPalette::WindowText, Qt::white);
        }
        entry.frame->setPalette(palette);
    }
    setVisible(!m_entries.empty());
}
