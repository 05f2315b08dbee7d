/*
 * Mirrors the list of CookTimers as a row of small frames. Each Changed signal runs Refresh, which
 * matches the timers with m_entries by id, drops the frames of timers gone, builds those of new
 * ones and updates text and colour. A stop button only calls CookTimers::Remove; the Changed that
 * follows brings Refresh round to take the frame away.
 */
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
    // The room of one timer is kept while none runs, hidden: the step under
    // the strip stays where it is when the first timer starts.
    m_room = MakeEntry(QStringLiteral("Шаг 1"));
    m_room.left->setText(QStringLiteral("00:00"));
    QSizePolicy policy = m_room.frame->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    m_room.frame->setSizePolicy(policy);
    m_room.frame->hide();
    m_pLayout->addWidget(m_room.frame);
    connect(&m_timers, &CookTimers::Changed, this, &TimerStrip::Refresh);
    // Timers started before the strip was built get their frames here.
    Refresh();
}

TimerStrip::Entry TimerStrip::MakeEntry(const QString& title)
{
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    // Lets the Window colour that Refresh sets for a rung timer show as the background.
    frame->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(frame);
    auto* name = new QLabel(title, frame);
    auto* left = new QLabel(frame);
    left->setObjectName(QStringLiteral("left"));
    auto* stop = new QToolButton(frame);
    stop->setObjectName(QStringLiteral("stop"));
    stop->setText(QStringLiteral("✕"));
    stop->setToolTip(QStringLiteral("Остановить"));
    // A click leaves the keyboard focus where it was.
    stop->setFocusPolicy(Qt::NoFocus);
    row->addWidget(name);
    row->addWidget(left);
    row->addWidget(stop);
    const Entry entry{frame, name, left};
    SetFonts(entry);
    return entry;
}

void TimerStrip::SetFonts(const Entry& entry)
{
    QFont font = entry.left->font();
    font.setPointSize(m_nPointSize);
    font.setBold(true);
    entry.left->setFont(font);
    // The name is two thirds of the time's size but at least 8: 16 gives 10, while 9 would give 6
    // and is raised to 8.
    font.setPointSize(std::max(8, m_nPointSize * 2 / 3));
    font.setBold(false);
    entry.name->setFont(font);
}

void TimerStrip::SetPointSize(int points)
{
    m_nPointSize = points;
    SetFonts(m_room);
    for (auto& [id, entry] : m_entries)
        SetFonts(entry);
    // A hidden frame does not pass its new size on by itself.
    m_room.frame->updateGeometry();
    updateGeometry();
}

void TimerStrip::Refresh()
{
    // The pointers go into the timers' own vector and serve for this pass only. The map also puts
    // the timers in order of id.
    std::map<int, const CookTimers::Timer*> now;
    for (const CookTimers::Timer& timer : m_timers.Timers())
        now[timer.id] = &timer;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (now.count(it->first)) {
            ++it;
            continue;
        }
        // Not deleted at once: Refresh may be running inside the clicked signal of this very
        // frame's button.
        it->second.frame->deleteLater();
        it = m_entries.erase(it);
    }
    for (const auto& [id, timer] : now) {
        auto it = m_entries.find(id);
        if (it == m_entries.end()) {
            const Entry entry = MakeEntry(timer->name);
            entry.frame->setObjectName(QStringLiteral("timer%1").arg(id));
            // A structured binding cannot be captured by a lambda before C++20, so the id goes
            // through a plain local.
            const int timerId = id;
            connect(entry.frame->findChild<QToolButton*>(QStringLiteral("stop")), &QToolButton::clicked, this,
                    [this, timerId] { m_timers.Remove(timerId); });
            // The last two items are the stretch and the hidden room, so a new frame goes just
            // before them: at 0 when the layout has 2 items, at 1 when it has 3. As ids only grow,
            // the frames stand in order of their start.
            m_pLayout->insertWidget(m_pLayout->count() - 2, entry.frame);
            it = m_entries.emplace(id, entry).first;
        }
        const Entry& entry = it->second;
        const QString left = timer->rung ? QStringLiteral("Готово!") : CookTimers::Countdown(CookTimers::RemainingMs(*timer));
        // Ticks come about five times a second and the text changes about once, so the label is
        // mostly left alone.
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
}
