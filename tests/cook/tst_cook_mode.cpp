/*
 * Takes a sample recipe through CookRecipe::Build, shows the result in a CCookModeWindow and
 * drives it with keys, clicks and direct calls. Labels, buttons and timer rows are found by object
 * name, so renaming one in the window breaks these cases. The last case goes the long way round:
 * it saves a collection, opens it in the whole application and reaches cook mode with F11. The
 * cases share only the temporary folder and the settings kept in it, and those that change the
 * type size put it back at their end.
 */
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/TarvelApp.h"
#include "cook/CookModeWindow.h"
#include "cook/CookRecipe.h"
#include "cook/CookTimers.h"
#include "document/DocumentFiles.h"
#include "document/TarvelDoc.h"
#include "recipeview/RecipeView.h"
#include "recipeview/ServingsBar.h"
#include "res/CommandIds.h"
#include "tree/LeftView.h"
#include "ModalDriver.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// One line of each shape: amount after the dash, heading with a colon, amount in front, no amount
// at all. The blank line must give no entry, so five lines become four.
const char* const kIngredients = "Говядина — 500 г\r\nДля соуса:\r\n2 ст. л. муки\r\n\r\nСоль — по вкусу";
// The first step is broken over two lines and has to be joined. The second mixes a time range with
// a quantity that scales, and the third has two times, one of them short enough for a test to wait
// for.
const char* const kMethod = "1. Нарезать мясо\r\nкубиками.\r\n2. Обжарить 10-15 минут, 1 ст. л. муки всыпать.\r\n"
                            "3. Тушить 1 ч 30 мин, затем 1 секунду дать постоять.";

// The yield of 4 in the notes is what a factor is turned into portions with: 4 × 1.5 gives the 6
// expected below.
class Dish : public Recipe
{
public:
    Dish()
    {
        m_strName = QStringLiteral("Гуляш");
        m_strIngredients = QString::fromUtf8(kIngredients);
        m_strMethod = QString::fromUtf8(kMethod);
        m_strNotes = QStringLiteral("Выход: 4 порции");
    }
};

// The default factor of 1 leaves the amounts as written and the scale line empty.
CookRecipe Cook(double factor = 1)
{
    ScaleOptions options;
    options.factor = factor;
    return CookRecipe::Build(Dish(), options);
}

// The search goes through all levels below the named widget, so labels inside the rows of the
// timer strip are found too. The widget must exist, since the pointer is used unchecked. The texts
// are a copy taken at the call; ask again after a change.
QStringList LabelsOf(const QWidget* window, const char* name)
{
    QStringList texts;
    for (const QLabel* label : window->findChild<QWidget*>(QString::fromLatin1(name))->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

QString StepText(const CCookModeWindow& window)
{
    return window.findChild<QLabel*>(QStringLiteral("stepText"))->text();
}

// Gives null when the shown step has no time number i, counted from zero. The buttons belong to
// the current step, so the same i means another time after a step change.
QPushButton* TimerButton(const CCookModeWindow& window, int i)
{
    return window.findChild<QPushButton*>(QStringLiteral("timerButton%1").arg(i));
}

} // namespace

class TestCookMode : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Both redirections have to come before the application or a window reads its settings, as
        // setPath has no effect on QSettings objects that already exist.
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
    }

    // Runs after a failed case too, so an answer prepared for a message box that never came is not
    // left for the next case.
    void cleanup() { ForgetModalWatches(); }

    // The recipe for six instead of four: ingredients and the method's
    // quantities scaled, the times not; headings and remarks not ticked.
    void takesTheRecipeAsThePaneShowsIt()
    {
        const CookRecipe cook = Cook(1.5);
        QCOMPARE(cook.name, QStringLiteral("Гуляш"));
        QCOMPARE(cook.scale, QStringLiteral("Порции: 6"));
        QStringList lines;
        // The marks put both flags into the text, so one list comparison checks order, wording and
        // flags together.
        for (const CookRecipe::Line& line : cook.lines)
            lines << (line.tickable ? "[ ] " : line.heading ? "# " : "") + line.text;
        // 500 × 1.5 = 750 and 2 × 1.5 = 3; the line without an amount passes unchanged but still
        // gets a tick box.
        QCOMPARE(lines, QStringList({"[ ] Говядина — 750 г", "# Для соуса:", "[ ] 3 ст. л. муки", "[ ] Соль — по вкусу"}));
        QCOMPARE(cook.steps.size(), size_t(3));
        QCOMPARE(cook.steps[0].text, QStringLiteral("1. Нарезать мясо кубиками."));
        QCOMPARE(cook.steps[1].text, QStringLiteral("2. Обжарить 10-15 минут, 1½ ст. л. муки всыпать."));
        // The range counts as one time, not two, and the scaled 1½ beside it is not taken for a
        // time.
        QCOMPARE(cook.steps[1].times.size(), size_t(1));
        // A time is looked up in a step's text through In, so it must be given the text of the
        // step it came from.
        QCOMPARE(cook.steps[1].times[0].In(cook.steps[1].text).toString(), QStringLiteral("10-15 минут"));
        QCOMPARE(cook.steps[2].times.size(), size_t(2));
        QVERIFY(Cook().scale.isEmpty());
    }

    void countdowns_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("shown");
        // 299001 ms is a millisecond over 299 s and shows as 300 s. Rounding up keeps 00:00 for a
        // timer that has really ended, as the next two rows show.
        QTest::newRow("rounded up") << qint64(299001) << "05:00";
        QTest::newRow("last second") << qint64(1) << "00:01";
        QTest::newRow("done") << qint64(0) << "00:00";
        QTest::newRow("past") << qint64(-5000) << "00:00";
        QTest::newRow("hours") << qint64(5400000) << "1:30:00";
        // 604800 s is 168 hours: the hours go on growing and do not turn into days.
        QTest::newRow("a week") << qint64(604800000) << "168:00:00";
    }
    void countdowns()
    {
        QFETCH(qint64, ms);
        QTEST(CookTimers::Countdown(ms), "shown");
    }

    // Space, →, PgDn onwards and ←, PgUp back, stopping at either end;
    // Ctrl++ and Ctrl+- within their limits.
    void keysWalkTheSteps()
    {
        CCookModeWindow window(Cook());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(StepText(window), QStringLiteral("Нарезать мясо кубиками."));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("stepNumber"))->text(), QStringLiteral("Шаг 1 из 3"));
        QTest::keyClick(&window, Qt::Key_Left);
        QCOMPARE(window.CurrentStep(), 0);
        // Each pair is a key and the zero-based step expected after it. The second key at either
        // end must leave the step alone, and the walk finishes on step 0, where the clicks below
        // begin.
        const QList<std::pair<Qt::Key, int>> walk{{Qt::Key_Space, 1}, {Qt::Key_Right, 2}, {Qt::Key_PageDown, 2},
                                                  {Qt::Key_Left, 1}, {Qt::Key_PageUp, 0}, {Qt::Key_PageUp, 0}};
        for (const auto& [key, step] : walk) {
            QTest::keyClick(&window, key);
            QCOMPARE(window.CurrentStep(), step);
        }
        // Space reaches the steps even after a tick box was clicked; a
        // click on the line's text ticks it too.
        QCheckBox* beef = window.findChild<QCheckBox*>();
        // findChild gives the first match, so this label and the first check box belong to the
        // same ingredient line.
        QTest::mouseClick(window.findChild<QLabel*>(QStringLiteral("line")), Qt::LeftButton);
        QVERIFY(beef->isChecked());
        QTest::mouseClick(beef, Qt::LeftButton);
        QVERIFY(!beef->isChecked());
        // The box is left ticked and freshly clicked, so a Space that went to it instead of the
        // window would show as a lost tick.
        QTest::mouseClick(beef, Qt::LeftButton);
        QVERIFY(beef->isChecked());
        QTest::keyClick(&window, Qt::Key_Space);
        QVERIFY(beef->isChecked());
        QCOMPARE(window.CurrentStep(), 1);
        QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("previous")), Qt::LeftButton);
        QCOMPARE(window.CurrentStep(), 0);

        const int start = window.PointSize();
        QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
        QVERIFY(window.PointSize() > start);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("stepText"))->font().pointSize(), window.PointSize());
        // Far more presses than the range should need, so the size has to stop at the lower limit
        // rather than merely come near it.
        for (int i = 0; i < 40; ++i)
            QTest::keyClick(&window, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(window.PointSize(), int(CCookModeWindow::kMinPoints));
        window.SetPointSize(start);
    }

    // The number a step's text begins with is already in "Шаг N из M".
    void stepNumberSaidOnce_data()
    {
        // The prefix goes only if the number is the step's own, a dot or bracket and then a space
        // follow it, and some text remains. The rows after the first two each break one of these
        // conditions.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("its number") << "1. Смешать муку" << 1 << "Смешать муку";
        QTest::newRow("with a bracket") << "12) Смешать" << 12 << "Смешать";
        QTest::newRow("another number") << "2. Смешать" << 1 << "2. Смешать";
        // Comparing only the first digit would take 10 for step 1.
        QTest::newRow("a longer number") << "10. Смешать" << 1 << "10. Смешать";
        QTest::newRow("an amount") << "1.5 кг муки смешать" << 1 << "1.5 кг муки смешать";
        QTest::newRow("a count") << "1 стакан воды влить" << 1 << "1 стакан воды влить";
        QTest::newRow("nothing after it") << "1." << 1 << "1.";
    }
    void stepNumberSaidOnce()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QTEST(CookRecipe::Shown(text, number), "shown");
    }

    // A long ingredient line wraps to its column, at a larger type too, and
    // the first timer coming leaves the step where it was.
    void pageKeepsItsShape()
    {
        Dish dish;
        dish.m_strIngredients = QStringLiteral("Масло растительное для жарки и для смазывания противня — 3 ст. л.\r\n"
                                               "Соль — по вкусу");
        CCookModeWindow window(CookRecipe::Build(dish, ScaleOptions()));
        const int start = window.PointSize();
        // A fixed size keeps the column from simply growing with the type, so a wider line has to
        // wrap.
        window.resize(1280, 800);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The column's scroll area: the ingredients' viewport's parent.
        auto* scroll = qobject_cast<QScrollArea*>(
            window.findChild<QWidget*>(QStringLiteral("ingredients"))->parentWidget()->parentWidget());
        // The cast gives null if the ingredients no longer sit directly in a scroll area's
        // viewport.
        QVERIFY(scroll);
        // Checked at the starting size and after one and two enlargements; the third press sets
        // the size for the timer check below. Events are processed first so that the layout has
        // caught up with the new font.
        for (int zoom = 0; zoom < 3; ++zoom) {
            QCoreApplication::processEvents();
            QVERIFY2(scroll->widget()->width() <= scroll->viewport()->width(),
                     qPrintable(QStringLiteral("at %1 pt").arg(window.PointSize())));
            QVERIFY(!scroll->horizontalScrollBar()->isVisible());
            QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
        }

        window.NextStep();
        QCoreApplication::processEvents();
        const QLabel* step = window.findChild<QLabel*>(QStringLiteral("stepText"));
        // Mapped to the window because the label's own position is relative to its parent and
        // would not show the parent moving.
        const QPoint before = step->mapTo(&window, QPoint(0, 0));
        TimerButton(window, 0)->click();
        QCoreApplication::processEvents();
        // Rows on the strip are named by the timer's id, not by its place in the list.
        QVERIFY(window.findChild<QWidget*>(QStringLiteral("timer%1").arg(window.Timers().Timers().front().id))
                    ->isVisible());
        QCOMPARE(step->mapTo(&window, QPoint(0, 0)), before);
        window.Timers().Remove(window.Timers().Timers().front().id);
        window.SetPointSize(start);
    }

    // Timers started on two steps run at once and show on the strip whatever
    // step is shown; a timer rings, shows as done and can start again.
    void timersRunTogether()
    {
        CCookModeWindow window(Cook());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!TimerButton(window, 0)); // the first step gives no time
        window.NextStep();
        QCOMPARE(TimerButton(window, 0)->text(), QStringLiteral("Таймер: 10-15 минут"));
        // The strip coming leaves the window's size hints alone: a window
        // manager would take a full-screen window out of full screen for them.
        const QSize minimum = window.minimumSize();
        QTest::mouseClick(TimerButton(window, 0), Qt::LeftButton);
        QCOMPARE(window.minimumSize(), minimum);
        // The button stays disabled while its own timer runs, which is what stops a second start.
        QVERIFY(!TimerButton(window, 0)->isEnabled());
        // Space moves on to the third step, so button 0 now stands for its first time, while the
        // timer of the second step keeps running.
        QTest::keyClick(&window, Qt::Key_Space);
        QCOMPARE(TimerButton(window, 0)->text(), QStringLiteral("Таймер: 1 ч 30 мин"));
        TimerButton(window, 1)->click();
        TimerButton(window, 1)->click(); // once at a time

        // The spy has to be there before the one-second timer runs out; nothing between the click
        // and this line waits.
        QSignalSpy rang(&window.Timers(), &CookTimers::Rang);
        // A reference, so the list can be read again after the ring. A timer that has rung stays
        // in it until it is dismissed, which is why timers[1] is still valid below.
        const std::vector<CookTimers::Timer>& timers = window.Timers().Timers();
        QCOMPARE(timers.size(), size_t(2));
        QCOMPARE(timers[0].name, QStringLiteral("Шаг 2: 10-15 минут"));
        QCOMPARE(timers[0].durationMs, qint64(600000)); // rings when the range begins
        QCOMPARE(timers[1].name, QStringLiteral("Шаг 3: 1 секунду"));
        // A second may already have passed since the click, so 09:59 is accepted beside 10:00.
        const QStringList strip = LabelsOf(&window, "timerStrip");
        QVERIFY2(strip.contains("Шаг 2: 10-15 минут") && (strip.contains("10:00") || strip.contains("09:59")),
                 qPrintable(strip.join(u'|')));
        // Waits in the event loop, without which no timer would ring. The other timer has ten
        // minutes to go, so exactly one ring can arrive.
        QTRY_COMPARE(rang.size(), 1);
        QCOMPARE(rang.at(0).at(0).toString(), QStringLiteral("Шаг 3: 1 секунду"));
        QTRY_VERIFY(LabelsOf(&window, "timerStrip").contains("Готово!"));
        QVERIFY(TimerButton(window, 1)->isEnabled());
        // Dismissed from the strip.
        window.findChild<QWidget*>(QStringLiteral("timer%1").arg(timers[1].id))
            ->findChild<QAbstractButton*>(QStringLiteral("stop"))->click();
        QCOMPARE(window.Timers().Timers().size(), size_t(1));
    }

    // Leaving while a timer runs asks first; No stays, Yes leaves.
    void leavingAsksWhileTimersRun()
    {
        // The window deletes itself once it is left, so it is made on the heap and watched by a
        // QPointer, which turns null at that moment.
        QPointer<CCookModeWindow> window = new CCookModeWindow(Cook());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->NextStep();
        window->StartTimer(0);
        QString question;
        // The answer is arranged before the key is sent, because the message box holds up keyClick
        // until it is closed.
        WhenMessageBox([&question](QMessageBox* box) {
            question = box->text();
            box->button(QMessageBox::No)->click();
        });
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(question, QStringLiteral("Timers are still running. Leave cook mode and stop them?"));
        QVERIFY(window && window->isVisible());
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // The fixed word replaces the earlier question, so the comparison below passes only if a
        // second box really came up.
        WhenMessageBox([&question](QMessageBox* box) {
            question = QStringLiteral("yes");
            box->button(QMessageBox::Yes)->click();
        });
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(question, QStringLiteral("yes"));
        QVERIFY(!window->isVisible());
        // The window is hidden at once but deleted later from the event loop, hence the wait.
        QTRY_VERIFY(!window);
    }

    // F11 on a recipe in a collection window: cook mode full screen for the
    // servings the pane shows, and the collection left as it was.
    void opensFromTheWindow()
    {
        CTarvelDoc source;
        RcpBookNode* book = source.m_books.InsertNew(nullptr, false);
        book->m_strName = QStringLiteral("Вторые блюда");
        Recipe* dish = book->m_recipes.InsertNew(nullptr, false);
        dish->CopyFrom(Dish());
        const QString path = m_dir.filePath(QStringLiteral("dishes.tvl"));
        // Written to disk first so that the application opens the recipe the way a user's file is
        // opened.
        QVERIFY(DocumentFiles::Save(source, path).Succeeded());

        CTarvelApp app;
        QVERIFY(app.InitInstance({}));
        CTarvelDoc* doc = app.OpenDocumentFile(path);
        QVERIFY(doc);
        CMainFrame* main = app.GetMainFrame();
        CChildFrame* frame = main->ActiveChildFrame();
        QVERIFY(frame);
        CLeftView* tree = frame->GetTreePane();
        // Nothing but the collection is open yet, and without a current recipe the command must be
        // off.
        QVERIFY(!main->CommandState(ID_COOK_MODE).m_bEnabled);
        tree->expandAll();
        // The inner index is the book, the outer one its first row, the dish. Making it current is
        // what sets m_pCurRecipe.
        tree->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(0, 0)));
        QVERIFY(doc->m_pCurRecipe);
        frame->GetRecipePane()->GetServingsBar()->findChild<QSpinBox*>(QStringLiteral("servings"))->setValue(6);
        QVERIFY(main->CommandState(ID_COOK_MODE).m_bEnabled);
        // The action catches up with the command's state a little later than CommandState reports
        // it.
        QTRY_VERIFY(main->FindAction(ID_COOK_MODE)->isEnabled());

        main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main));
        tree->setFocus();
        // Sent to the tree, which has the focus, to show that the shortcut works from inside a
        // pane.
        QTest::keyClick(tree, Qt::Key_F11);
        CCookModeWindow* cook = main->findChild<CCookModeWindow*>();
        QVERIFY(cook);
        QVERIFY(cook->isFullScreen());
        QCOMPARE(cook->findChild<QLabel*>(QStringLiteral("scale"))->text(), QStringLiteral("Порции: 6"));
        QCOMPARE(cook->findChild<QLabel*>(QStringLiteral("line"))->text(), QStringLiteral("Говядина — 750 г"));
        cook->findChild<QCheckBox*>()->click();
        cook->NextStep();
        cook->StartTimer(0);
        // Once more while it is open: the same window, its timer kept.
        QVERIFY(main->ExecuteCommand(ID_COOK_MODE));
        QCOMPARE(main->findChildren<CCookModeWindow*>().size(), 1);
        QCOMPARE(cook->Timers().Timers().size(), size_t(1));
        // With its timer gone the window closes on Escape without asking; no answer to a message
        // box is prepared here.
        cook->Timers().Remove(cook->Timers().Timers().front().id);
        QPointer<CCookModeWindow> gone = cook;
        QTRY_COMPARE(QApplication::activeWindow(), cook);
        QTest::keyClick(cook, Qt::Key_Escape);
        QTRY_VERIFY(!gone);
        QVERIFY(!doc->IsModified());
        // The stored text still says 500 г although the window showed 750 г: scaling works on a
        // copy, and ticks and timers leave the document unmodified.
        QCOMPARE(doc->m_pCurRecipe->m_strIngredients.ToString(), QString::fromUtf8(kIngredients));
        app.OnAppExit();
    }
};

QTEST_MAIN(TestCookMode)
#include "tst_cook_mode.moc"
