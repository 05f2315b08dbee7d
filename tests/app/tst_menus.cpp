/*
 * Opens the application's menus and sheets and collects, as readable text, each place where a
 * keyboard letter is missing or taken twice. Small helpers turn a menu into its visible texts,
 * then compare those texts with each other and with the menu tables. The letter tests pass when
 * the collected list is empty. Each test runs on its own CTarvelApp, built in init and shut down
 * in cleanup. A menu that blocks its caller is read by a zero timer queued before the menu opens.
 */
#include "app/ChildFrame.h"
#include "document/DocumentFiles.h"
#include "app/MainFrame.h"
#include "commands/PaneMenu.h"
#include "app/TarvelApp.h"
#include "document/TarvelDoc.h"
#include "edit/RecipeSheet.h"
#include "options/DlgSettings.h"
#include "recipeview/RecipeView.h"
#include "res/CommandIds.h"
#include "res/MenuTables.h"
#include "res/MnemonicPicker.h"
#include "tree/LeftView.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Keyboard use of the menus and sheets: every title, entry, tab and button
// has its own letter, and Shift+F10 opens a pane's menu.
class TestMenus : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void lettersDifferWithinEachMenu();
    void lettersDifferWithinEachSheet();
    void shiftF10OpensThePaneMenu_data();
    void shiftF10OpensThePaneMenu();

private:
    // One directory serves the whole run, while m_app is renewed for each test. Declared first, it
    // is destroyed last, after an application that may still use it.
    QTemporaryDir m_dir;
    std::unique_ptr<CTarvelApp> m_app;
};

// Texts without a letter, and letters taken twice, among texts shown together;
// in menus also a Latin letter, which the Russian keyboard layout cannot type.
static QStringList LetterFaults(const QStringList& texts, bool menu = false)
{
    // Faults are collected instead of asserted, so one failing run can name several of them.
    QStringList faults;
    QMap<QChar, QString> taken;
    for (const QString& text : texts) {
        const QChar letter = MnemonicPicker::MarkedLetter(text);
        if (letter.isNull())
            faults << QStringLiteral("no letter: ") + text;
        else if (menu && letter.script() == QChar::Script_Latin)
            faults << QStringLiteral("Latin letter: ") + text;
        else if (taken.contains(letter))
            faults << QStringLiteral("%1 twice: %2, %3").arg(letter).arg(taken[letter], text);
        // The newest holder of a letter replaces the earlier one. With three texts A, B and C on
        // the same letter, the faults name A with B, then B with C.
        taken[letter] = text;
    }
    return faults;
}

// Separators and hidden actions are left out, as the user sees no text there that would need a
// letter.
static QStringList EntryTexts(const QMenu* menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && action->isVisible())
            texts << action->text();
    return texts;
}

// The submenus the table's popup has, each shown in menu under its own
// title, with the table's entries and a letter for each; faults otherwise.
static QStringList SubmenuFaults(const MenuItem& popup, const QMenu* menu)
{
    QStringList faults;
    for (const MenuItem& item : popup.items) {
        if (!item.IsPopup())
            continue;
        // Titles are matched without their letter mark, because the table's text is compared
        // plain. Should two submenus share a title, the last one is used.
        const QMenu* shown = nullptr;
        for (const QAction* action : menu->actions())
            if (action->menu() && MnemonicPicker::Plain(action->text()) == item.Text())
                shown = action->menu();
        if (!shown) {
            faults << QStringLiteral("no submenu: ") + item.Text();
            continue;
        }
        QStringList table;
        for (const MenuItem& entry : item.items)
            table << entry.Text();
        QStringList texts;
        for (const QString& text : EntryTexts(shown))
            texts << MnemonicPicker::Plain(text);
        // Order counts as well as content: the same entries in another sequence are a fault too.
        if (texts != table)
            faults << QStringLiteral("%1 shows %2").arg(item.Text(), texts.join(QLatin1Char(',')));
        // The call to itself follows popups inside popups, each held against its own part of the
        // table. It ends at a popup without further popups.
        faults << LetterFaults(EntryTexts(shown), true) << SubmenuFaults(item, shown);
    }
    return faults;
}

void TestMenus::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Has to come before init builds the first application, so that user settings in INI format go
    // to the temporary directory from the start.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
}

void TestMenus::init()
{
    m_app = std::make_unique<CTarvelApp>();
    QVERIFY(m_app->InitInstance({}));
}

void TestMenus::cleanup()
{
    // Clears what the test changed, so no document counts as unsaved when the exit runs.
    for (const auto& doc : m_app->GetDocuments())
        doc->SetModifiedFlag(false);
    m_app->OnAppExit();
    m_app.reset();
}

void TestMenus::lettersDifferWithinEachMenu()
{
    CMainFrame* main = m_app->GetMainFrame();
    QStringList faults;
    auto checkBar = [&] {
        QStringList titles;
        for (QAction* title : main->menuBar()->actions()) {
            titles << title->text();
            // Sent by hand so that whatever fills or updates the menu on opening has run, without
            // the menu popping up and blocking the test.
            emit title->menu()->aboutToShow();
            faults << LetterFaults(EntryTexts(title->menu()), true);
        }
        // Titles form a group of their own. A title may share a letter with an entry, since only
        // texts of one group must differ.
        faults << LetterFaults(titles, true);
    };
    checkBar();  // menu 128
    QVERIFY(m_app->OnFileNew());
    // Lets work queued by the new window finish before the bar is read again.
    QCoreApplication::processEvents();
    checkBar();  // menu 129, window list included

    // The texts shown are the table's.
    QStringList shown;
    for (QAction* title : main->menuBar()->actions())
        shown << MnemonicPicker::Plain(title->text());
    QStringList table;
    for (const MenuItem& popup : MainMenu129())
        table << popup.Text();
    QCOMPARE(shown, table);
    // Relies on the comparison above: titles equal in number and order mean that index i names the
    // same popup in the table and in the bar.
    for (size_t i = 0; i < MainMenu129().size(); ++i)
        faults << SubmenuFaults(MainMenu129()[i], main->menuBar()->actions().at(int(i))->menu());

    CChildFrame* frame = main->ActiveChildFrame();
    // The first pair spells out its type so that the list's element type can be deduced from it;
    // the two panes then convert to QWidget*.
    for (auto [pane, menuId] : {std::pair<QWidget*, int>{frame->GetTreePane(), IDR_ITEM_MENU},
                                {frame->GetTreePane(), IDR_RECIPE_MENU},
                                {frame->GetRecipePane(), IDR_VIEW_MENU}}) {
        QStringList texts;
        // Queued first because ShowPaneMenu holds the test until its menu closes. The timer fires
        // in the menu's own event loop, copies the texts and closes the menu, which lets the call
        // return.
        QTimer::singleShot(0, [&texts] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            texts = EntryTexts(menu);
            menu->close();
        });
        ShowPaneMenu(pane, menuId, pane->mapToGlobal(QPoint(1, 1)));
        // An empty list has no letter faults, so a menu that never appeared would otherwise pass.
        QVERIFY(!texts.isEmpty());
        faults << LetterFaults(texts, true);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestMenus::lettersDifferWithinEachSheet()
{
    // Digits and signs alone ("+1", "...") have no letter to give.
    auto check = [](QWidget* sheet) {
        sheet->show();
        auto* tabs = sheet->findChild<QTabWidget*>();
        QStringList texts;
        // Makes each page current once, so anything a page sets up on being shown is in place
        // before the texts are read.
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            QCoreApplication::processEvents();
        }
        // Tabs and the buttons of all pages go into one list, so a letter must be unique in the
        // whole sheet, not just on its page.
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>()) {
            const QString text = button->text();
            if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); }))
                texts << text;
        }
        sheet->hide();
        return LetterFaults(texts);
    };
    AppSettings settings;
    CDlgSettings options(QStringLiteral("Options"), nullptr, 0, settings, [] {});
    const QStringList optionFaults = check(&options);
    QVERIFY2(optionFaults.isEmpty(), qPrintable(optionFaults.join(QStringLiteral("; "))));
    CRecipeSheet recipe(IDS_NEW_RECIPE);
    const QStringList recipeFaults = check(&recipe);
    QVERIFY2(recipeFaults.isEmpty(), qPrintable(recipeFaults.join(QStringLiteral("; "))));
}

void TestMenus::shiftF10OpensThePaneMenu_data()
{
    QTest::addColumn<bool>("recipePane");
    QTest::addColumn<int>("firstEntry");
    // The expected id comes from the menu table, so the first entry can change without touching
    // this test. The cast matches the column's int type, which the fetch requires.
    QTest::newRow("tree pane") << false << int(ContextMenu(IDR_ITEM_MENU).items.front().id);
    QTest::newRow("recipe pane") << true << int(ContextMenu(IDR_VIEW_MENU).items.front().id);
}

void TestMenus::shiftF10OpensThePaneMenu()
{
    QFETCH(bool, recipePane);
    QFETCH(int, firstEntry);
    QVERIFY(m_app->OnFileNew());
    CChildFrame* frame = m_app->GetMainFrame()->ActiveChildFrame();
    QWidget* pane = recipePane ? static_cast<QWidget*>(frame->GetRecipePane())
                               : static_cast<QWidget*>(frame->GetTreePane());
    frame->SetActivePane(pane);
    // Stays 0 if no popup menu is there when the timer fires, and the comparison at the end then
    // fails.
    int opened = 0;
    QTimer::singleShot(0, [&opened] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            // An entry's action carries its command id as data, which identifies the menu without
            // depending on its texts.
            opened = menu->actions().front()->data().toInt();
            menu->close();
        }
    });
    QTest::keyClick(pane, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(opened, firstEntry);
}

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
