/*
 * Shows one recipe a step at a time and runs the times found in its steps as timers. The
 * constructor builds the fixed widgets and wires them, then SetRecipe fills them; from there every
 * move goes through ShowStep, which clamps the step number, sets the text and makes the timer
 * buttons anew. A timer is known by its step number and the index of the time in that step, so
 * StartTimer and UpdateTimerButtons must use the same pair. ApplyFonts derives the type sizes from
 * m_nPointSize and has to run again whenever labels or buttons have been rebuilt.
 */
#include "cook/CookModeWindow.h"

#include "cook/CookTimers.h"
#include "cook/ScreenSaverInhibitor.h"
#include "cook/TimerBell.h"
#include "cook/TimerStrip.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTouchEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// What the type size was last set to, for the next cook mode of the run.
int g_nPointSize = 28;
// Said once a run: cook mode works on without holding the screen saver off.
bool g_bToldNoScreenSaver = false;

// The time in the step's own words. It is looked up in step.text, so time must be one that was
// found in that same text.
QString TimeText(const CookRecipe::Step& step, const MethodTime& time)
{
    return time.In(step.text).toString();
}

} // namespace

// SetRecipe comes last because it fills labels and layouts that must exist by then. The timers,
// the bell and the inhibitor are children of the window and go with it.
CCookModeWindow::CCookModeWindow(const CookRecipe& recipe, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_nPointSize(g_nPointSize)
    , m_pTimers(new CookTimers(this))
    , m_pBell(new TimerBell(this))
    , m_pInhibitor(new ScreenSaverInhibitor(this))
{
    // An accepted close deletes the window, so a pointer got from Open must not be kept past it.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("cookMode"));
    setWindowTitle(QStringLiteral("Режим готовки"));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    m_pTimerStrip = new TimerStrip(*m_pTimers, this);
    m_pName = new QLabel(this);
    m_pName->setObjectName(QStringLiteral("name"));
    m_pName->setWordWrap(true);
    m_pScale = new QLabel(this);
    m_pScale->setObjectName(QStringLiteral("scale"));

    // Made without a parent: the scroll area takes ownership in setWidget.
    m_pIngredients = new QWidget;
    m_pIngredients->setObjectName(QStringLiteral("ingredients"));
    m_pIngredientsLayout = new QVBoxLayout(m_pIngredients);
    auto* ingredientsScroll = new QScrollArea(this);
    ingredientsScroll->setWidget(m_pIngredients);
    ingredientsScroll->setWidgetResizable(true);
    // Long lines wrap to the column instead.
    ingredientsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ingredientsScroll->setFrameShape(QFrame::NoFrame);
    ingredientsScroll->setFocusPolicy(Qt::NoFocus);
    ingredientsScroll->setBackgroundRole(QPalette::Base);

    m_pStepNumber = new QLabel(this);
    m_pStepNumber->setObjectName(QStringLiteral("stepNumber"));
    m_pStepText = new QLabel(this);
    m_pStepText->setObjectName(QStringLiteral("stepText"));
    m_pStepText->setWordWrap(true);
    m_pStepText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pStepText->setTextFormat(Qt::PlainText);
    // Without this attribute Qt does not deliver touch events to the label, and the event filter
    // would see no swipe.
    m_pStepText->setAttribute(Qt::WA_AcceptTouchEvents);
    m_pStepText->installEventFilter(this);
    // The step's timers right under its text.
    auto* stepPage = new QWidget;
    // A widget of its own, so that the whole row can be hidden for a step without times and
    // searched for buttons without meeting others.
    m_pTimerButtons = new QWidget(stepPage);
    m_pTimerButtonsLayout = new QHBoxLayout(m_pTimerButtons);
    m_pTimerButtonsLayout->setContentsMargins(0, 0, 0, 0);
    auto* stepPageLayout = new QVBoxLayout(stepPage);
    stepPageLayout->setContentsMargins(0, 0, 0, 0);
    stepPageLayout->addWidget(m_pStepText);
    stepPageLayout->addWidget(m_pTimerButtons);
    stepPageLayout->addStretch(1);
    auto* stepScroll = new QScrollArea(this);
    stepScroll->setWidget(stepPage);
    stepScroll->setWidgetResizable(true);
    stepScroll->setFrameShape(QFrame::NoFrame);
    stepScroll->setFocusPolicy(Qt::NoFocus);
    stepScroll->setBackgroundRole(QPalette::Base);

    m_pPrevious = new QPushButton(QStringLiteral("← Назад"), this);
    m_pPrevious->setObjectName(QStringLiteral("previous"));
    m_pNext = new QPushButton(QStringLiteral("Далее →"), this);
    m_pNext->setObjectName(QStringLiteral("next"));
    m_pLeave = new QPushButton(QStringLiteral("Выйти (Esc)"), this);
    m_pLeave->setObjectName(QStringLiteral("leave"));
    // The keys belong to the steps: no button or box takes Space from them.
    for (QPushButton* button : {m_pPrevious, m_pNext, m_pLeave})
        button->setFocusPolicy(Qt::NoFocus);
    connect(m_pPrevious, &QPushButton::clicked, this, &CCookModeWindow::PreviousStep);
    connect(m_pNext, &QPushButton::clicked, this, &CCookModeWindow::NextStep);
    connect(m_pLeave, &QPushButton::clicked, this, &CCookModeWindow::Leave);
    m_pStatus = new QLabel(this);
    m_pStatus->setObjectName(QStringLiteral("status"));

    auto* stepColumn = new QVBoxLayout;
    stepColumn->addWidget(m_pStepNumber);
    stepColumn->addWidget(stepScroll, 1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(ingredientsScroll, 1);
    middle->addLayout(stepColumn, 2);
    auto* title = new QHBoxLayout;
    title->addWidget(m_pName, 1);
    title->addWidget(m_pScale);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pPrevious);
    buttons->addWidget(m_pNext);
    buttons->addStretch(1);
    buttons->addWidget(m_pLeave);
    auto* layout = new QVBoxLayout(this);
    // The window's size stays the screen's: a timer coming or a larger type
    // must not change its size hints, which a window manager may answer by
    // taking it out of full screen.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(m_pTimerStrip);
    layout->addLayout(title);
    layout->addLayout(middle, 1);
    layout->addLayout(buttons);
    layout->addWidget(m_pStatus);

    AddKeys({Qt::Key_Space, Qt::Key_Right, Qt::Key_PageDown}, &CCookModeWindow::NextStep);
    AddKeys({Qt::Key_Left, Qt::Key_PageUp}, &CCookModeWindow::PreviousStep);
    AddKeys({Qt::Key_Escape, Qt::Key_F11}, &CCookModeWindow::Leave);
    // Ctrl+= as well: the plus is the shifted "=" on most keyboards.
    AddKeys(QKeySequence::keyBindings(QKeySequence::ZoomIn) << QKeySequence(Qt::CTRL | Qt::Key_Equal),
            &CCookModeWindow::ZoomIn);
    AddKeys(QKeySequence::keyBindings(QKeySequence::ZoomOut), &CCookModeWindow::ZoomOut);
    // The buttons and boxes refuse the focus, so the window takes it itself.
    setFocusPolicy(Qt::StrongFocus);

    // Changed only refreshes captions and enabled states. The buttons stay the same objects, so a
    // click that starts a timer does not delete the button it came from.
    connect(m_pTimers, &CookTimers::Changed, this, &CCookModeWindow::UpdateTimerButtons);
    connect(m_pTimers, &CookTimers::Rang, m_pBell, &TimerBell::Ring);
    connect(m_pInhibitor, &ScreenSaverInhibitor::Unavailable, this, [this](const QString& why) {
        if (g_bToldNoScreenSaver)
            return;
        g_bToldNoScreenSaver = true;
        ShowStatus(QStringLiteral("The screen may go dark while cooking: %1.").arg(why));
    });

    SetRecipe(recipe);
}

CCookModeWindow::~CCookModeWindow()
{
    // Covers a window deleted without being closed, for instance along with its owner. The
    // inhibitor is still alive here, since children are deleted after this body has run.
    m_pInhibitor->Release();
}

CCookModeWindow* CCookModeWindow::Open(QWidget* owner, const CookRecipe& recipe)
{
    // Only direct children count, so a cook mode belonging to some widget inside owner is not
    // taken for this one. Without an owner a new window is made on each call.
    CCookModeWindow* window = owner ? owner->findChild<CCookModeWindow*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // A closed window can remain a child of owner until its deferred deletion; reusing it would
    // bring up a window about to vanish.
    if (window && !window->m_bLeaving) {
        // A timer that has rung but is still listed keeps the old recipe too, because its step
        // number and index refer to that recipe.
        if (window->m_pTimers->Timers().empty())
            window->SetRecipe(recipe);
    } else {
        window = new CCookModeWindow(recipe, owner);
    }
    window->showFullScreen();
    window->raise();
    window->activateWindow();
    return window;
}

void CCookModeWindow::AddKeys(const QList<QKeySequence>& keys, void (CCookModeWindow::*handler)())
{
    // The platform's zoom keys may already include Ctrl+=. A sequence registered twice can be
    // taken as ambiguous, and then the action is not triggered.
    QList<QKeySequence> distinct;
    for (const QKeySequence& key : keys)
        if (!distinct.contains(key))
            distinct << key;
    auto* action = new QAction(this);
    action->setShortcuts(distinct);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, handler);
    // The shortcuts work only once the action is added to a widget.
    addAction(action);
}

// Also replaces the recipe of a window already open: it starts again at the first step, and ticks
// are lost because the boxes are made anew.
void CCookModeWindow::SetRecipe(const CookRecipe& recipe)
{
    m_recipe = recipe;
    m_pName->setText(m_recipe.name);
    m_pScale->setText(m_recipe.scale);
    m_pScale->setVisible(!m_recipe.scale.isEmpty());
    BuildIngredients();
    ApplyFonts();
    ShowStep(0);
}

void CCookModeWindow::BuildIngredients()
{
    // takeAt gives up the layout item but not its widget, so both are deleted. The closing stretch
    // has no widget, and deleting null does nothing. Deleting at once, not later, keeps old labels
    // out of the search in ApplyFonts.
    while (QLayoutItem* item = m_pIngredientsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto addHeading = [this](const QString& text, bool bold) {
        auto* label = new QLabel(text, m_pIngredients);
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        // ApplyFonts reads this property to choose bold type; a widget without it gets normal
        // weight.
        label->setProperty("heading", bold);
        m_pIngredientsLayout->addWidget(label);
    };
    addHeading(QStringLiteral("Ингредиенты"), true);
    for (const CookRecipe::Line& line : m_recipe.lines) {
        // Both section headings and remarks come here; only the headings are bold.
        if (!line.tickable) {
            addHeading(line.text, line.heading);
            continue;
        }
        // A tick box draws its text on one line; the line is a label beside
        // it that wraps, and a click on it ticks the box as well.
        auto* row = new QWidget(m_pIngredients);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* box = new QCheckBox(row);
        box->setFocusPolicy(Qt::NoFocus);
        // The box has no text of its own, so a screen reader needs the line as its name.
        box->setAccessibleName(line.text);
        auto* label = new QLabel(line.text, row);
        label->setObjectName(QStringLiteral("line"));
        label->setWordWrap(true);
        label->setTextFormat(Qt::PlainText);
        // Tells eventFilter which box a click on this label toggles. Both are children of row and
        // are deleted together, so the pointer does not outlive the box.
        label->setProperty("tickBox", QVariant::fromValue<QObject*>(box));
        label->installEventFilter(this);
        rowLayout->addWidget(box, 0, Qt::AlignTop);
        rowLayout->addWidget(label, 1);
        m_pIngredientsLayout->addWidget(row);
    }
    m_pIngredientsLayout->addStretch(1);
}

void CCookModeWindow::ShowStep(int step)
{
    const int count = int(m_recipe.steps.size());
    // With 5 steps, 5 becomes 4 and -1 becomes 0. Without steps the upper bound is held at 0,
    // since clamp needs a range that is not reversed; m_nStep is then 0 although no step 0 exists,
    // which is why other methods compare it with the size first.
    m_nStep = std::clamp(step, 0, std::max(count - 1, 0));
    if (count == 0) {
        m_pStepNumber->setText(QStringLiteral("Способ приготовления не указан"));
        m_pStepText->clear();
    } else {
        m_pStepNumber->setText(QStringLiteral("Шаг %1 из %2").arg(m_nStep + 1).arg(count));
        m_pStepText->setText(CookRecipe::Shown(m_recipe.steps[size_t(m_nStep)].text, m_nStep + 1));
    }
    // Without steps both buttons are disabled: 0 > 0 and 1 < 0 are false.
    m_pPrevious->setEnabled(m_nStep > 0);
    m_pNext->setEnabled(m_nStep + 1 < count);
    BuildTimerButtons();
}

// Needs no check at the last step, where ShowStep clamps and shows the same step again.
void CCookModeWindow::NextStep()
{
    ShowStep(m_nStep + 1);
}

void CCookModeWindow::PreviousStep()
{
    ShowStep(m_nStep - 1);
}

void CCookModeWindow::BuildTimerButtons()
{
    while (QLayoutItem* item = m_pTimerButtonsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (size_t(m_nStep) < m_recipe.steps.size()) {
        const CookRecipe::Step& step = m_recipe.steps[size_t(m_nStep)];
        for (size_t i = 0; i < step.times.size(); ++i) {
            auto* button = new QPushButton(m_pTimerButtons);
            // UpdateTimerButtons finds the button by this name, so the two must be changed
            // together.
            button->setObjectName(QStringLiteral("timerButton%1").arg(i));
            button->setFocusPolicy(Qt::NoFocus);
            // Only the index is captured; StartTimer takes the step from m_nStep. That fits
            // because the buttons are rebuilt whenever the step changes.
            const int index = int(i);
            connect(button, &QPushButton::clicked, this, [this, index] { StartTimer(index); });
            m_pTimerButtonsLayout->addWidget(button);
        }
    }
    m_pTimerButtonsLayout->addStretch(1);
    // The stretch is one item, so a count above 1 means there is at least one button.
    m_pTimerButtons->setVisible(m_pTimerButtonsLayout->count() > 1);
    // New buttons have the default font until this runs.
    ApplyFonts();
    UpdateTimerButtons();
}

void CCookModeWindow::UpdateTimerButtons()
{
    if (size_t(m_nStep) >= m_recipe.steps.size())
        return;
    const CookRecipe::Step& step = m_recipe.steps[size_t(m_nStep)];
    for (size_t i = 0; i < step.times.size(); ++i) {
        auto* button = m_pTimerButtons->findChild<QPushButton*>(QStringLiteral("timerButton%1").arg(i));
        if (!button)
            continue;
        // A time runs once at a time; it can be started again when it has rung.
        const CookTimers::Timer* running = m_pTimers->Running(m_nStep, int(i));
        // An idle time reads like "Таймер: 20 минут"; a running one shows the time and what is
        // left of it.
        const QString text = running ? QStringLiteral("%1 — %2")
                                           .arg(TimeText(step, step.times[i]),
                                                CookTimers::Countdown(CookTimers::RemainingMs(*running)))
                                     : QStringLiteral("Таймер: %1").arg(TimeText(step, step.times[i]));
        if (button->text() != text)
            button->setText(text);
        button->setEnabled(!running);
    }
}

// Can be called from outside with any index, so the index is checked here. A time already running
// is not started twice, while timers of other steps run on beside it.
void CCookModeWindow::StartTimer(int index)
{
    if (size_t(m_nStep) >= m_recipe.steps.size())
        return;
    const CookRecipe::Step& step = m_recipe.steps[size_t(m_nStep)];
    if (index < 0 || size_t(index) >= step.times.size() || m_pTimers->Running(m_nStep, index))
        return;
    const MethodTime& time = step.times[size_t(index)];
    // A range rings at its shortest time: when it is worth a look.
    const QString name = QStringLiteral("Шаг %1: %2").arg(m_nStep + 1).arg(TimeText(step, time));
    // Seconds become milliseconds: a minSeconds of 1200 gives 1200000. The step and index stored
    // here are what Running looks for later.
    m_pTimers->Start(name, qint64(time.minSeconds * 1000), m_nStep, index);
}

void CCookModeWindow::SetPointSize(int points)
{
    // Sizes outside 12 to 96 are drawn to the nearer end, and the result is kept for the next
    // window as well.
    m_nPointSize = std::clamp(points, kMinPoints, kMaxPoints);
    g_nPointSize = m_nPointSize;
    ApplyFonts();
}

void CCookModeWindow::ZoomIn()
{
    // An eighth of the size, but at least 2 points: 28 goes to 31, and 12 to 14, where an eighth
    // alone would add just 1.
    SetPointSize(m_nPointSize + std::max(2, m_nPointSize / 8));
}

void CCookModeWindow::ZoomOut()
{
    // The step is taken from the current size, so zooming in and out need not return to the start:
    // 31 goes to 34, and 34 back to 30.
    SetPointSize(m_nPointSize - std::max(2, m_nPointSize / 8));
}

void CCookModeWindow::ApplyFonts()
{
    const auto sized = [this](int points, bool bold) {
        QFont f = font();
        f.setPointSize(std::max(8, points));
        f.setBold(bold);
        return f;
    };
    const int small = m_nPointSize * 2 / 3;
    m_pName->setFont(sized(m_nPointSize * 4 / 3, true));
    m_pScale->setFont(sized(small, false));
    m_pStepNumber->setFont(sized(small, true));
    m_pStepText->setFont(sized(m_nPointSize, false));
    // The search goes through all levels, so it reaches the boxes and labels inside the rows.
    for (QWidget* w : m_pIngredients->findChildren<QWidget*>())
        w->setFont(sized(small, w->property("heading").toBool()));
    for (QPushButton* b : m_pTimerButtons->findChildren<QPushButton*>())
        b->setFont(sized(small, true));
    for (QPushButton* b : {m_pPrevious, m_pNext, m_pLeave})
        b->setFont(sized(small, false));
    m_pStatus->setFont(sized(std::max(10, m_nPointSize / 2), false));
    m_pTimerStrip->SetPointSize(small);
    // Tick boxes big enough for a floury finger.
    const int box = QFontMetrics(sized(small, false)).height();
    m_pIngredients->setStyleSheet(
        QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; } QCheckBox { spacing: %2px; }")
            .arg(box)
            .arg(box / 2));
}

void CCookModeWindow::ShowStatus(const QString& text)
{
    m_pStatus->setText(text);
}

// Goes through close, so that closeEvent can ask about running timers for the keys and the button
// alike.
void CCookModeWindow::Leave()
{
    close();
}

// Each show takes the hold again, since hideEvent gives it up.
void CCookModeWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_pInhibitor->Hold(QStringLiteral("Режим готовки"));
}

void CCookModeWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Out of sight, the screen may sleep again.
    m_pInhibitor->Release();
}

void CCookModeWindow::closeEvent(QCloseEvent* event)
{
    // Timers that have rung are still in the list but are no reason to ask.
    const bool running = std::any_of(m_pTimers->Timers().begin(), m_pTimers->Timers().end(),
                                     [](const CookTimers::Timer& t) { return !t.rung; });
    if (running && AfxMessageBox(QStringLiteral("Timers are still running. Leave cook mode and stop them?"),
                                 MB_YESNO | MB_ICONQUESTION, this) != IDYES) {
        // The window stays open with m_bLeaving still false, so Open goes on finding it.
        event->ignore();
        return;
    }
    m_bLeaving = true;
    // hideEvent and the destructor call Release again during the same close, so it has to bear
    // repeated calls.
    m_pInhibitor->Release();
    QWidget::closeEvent(event);
}

bool CCookModeWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The step text has no such property, so the cast gives null and the event goes on to the
    // swipe check.
    if (auto* box = qobject_cast<QCheckBox*>(watched->property("tickBox").value<QObject*>())) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            box->toggle();
            return true;
        }
    }
    // A swipe across the step: to the left onwards, to the right back.
    if (watched == m_pStepText) {
        switch (event->type()) {
        case QEvent::TouchBegin: {
            const auto* touch = static_cast<QTouchEvent*>(event);
            if (!touch->points().isEmpty())
                m_touchStartX = touch->points().first().position().x();
            // If the begin is not accepted, Qt does not send the rest of the touch, and TouchEnd
            // would not arrive.
            event->accept();
            return true;
        }
        case QEvent::TouchEnd: {
            const auto* touch = static_cast<QTouchEvent*>(event);
            if (!touch->points().isEmpty()) {
                const qreal dx = touch->points().first().position().x() - m_touchStartX;
                // A swipe must cross more than a sixth of the label: at a width of 900 that is
                // 150, so moving from 600 to 400 goes a step on, while a move of 100 does nothing.
                const qreal far = m_pStepText->width() / 6.0;
                if (dx < -far)
                    NextStep();
                else if (dx > far)
                    PreviousStep();
            }
            return true;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
