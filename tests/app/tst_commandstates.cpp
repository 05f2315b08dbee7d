/*
 * Drives a real application with its main window and compares what CommandRouter says about a
 * command with what the shown QAction says and with whether a handler exists. init builds a fresh
 * CTarvelApp for each case and cleanup takes it down, so the cases share only the temporary
 * directory. Cases that need a document open a small collection of one book and select in it by
 * mouse clicks. They give the event loop a pass before looking at shown states or posted commands,
 * which are settled there. The pane menu cases arm a timer first, since an open menu holds up the
 * calling code.
 */
#include "app/ChildFrame.h"
#include "commands/CommandRouter.h"
#include "document/DocumentFiles.h"
#include "app/MainFrame.h"
#include "commands/PaneMenu.h"
#include "app/TarvelApp.h"
#include "document/TarvelDoc.h"
#include "edit/RecipeEdit.h"
#include "model/RcpClipboard.h"
#include "recipeview/RecipeView.h"
#include "res/CommandIds.h"
#include "res/MenuTables.h"
#include "res/StringTable.h"
#include "tree/LeftView.h"
#include "ModalDriver.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <set>

// The enabled state of every command the user can reach, in every state of
// the panes, against what the route can actually run; and the refresh of the
// shown states on the events they depend on.
class TestCommandStates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void enabledCommandsHaveHandlers_data();
    void enabledCommandsHaveHandlers();
    void shownStatesFollowEvents();
    void modifiedFlagIsAnnouncedOnChange();
    void postedCommandIsCheckedAgainBeforeItRuns();
    void fieldMenuOffersOnlyWhatTheFieldRuns_data();
    void fieldMenuOffersOnlyWhatTheFieldRuns();
    void paneMenuCommandRefreshesShownStates_data();
    void paneMenuCommandRefreshesShownStates();
    void paneMenuEntriesShowTheirPrompts_data();
    void paneMenuEntriesShowTheirPrompts();

private:
    // A collection of one book holding one recipe, opened in a window.
    CTarvelDoc* OpenSmallCollection();
    // Every command of menus 128 and 129, the toolbar and the keys.
    static std::set<int> FrameCommandIds();
    // The open collection's window with the book (1) or its recipe (2)
    // selected and the tree or the recipe pane active; returns that pane.
    QWidget* PreparePane(int select, bool recipePane);

    // Holds the settings and small.tvl; declared before m_app, so it is destroyed after it.
    QTemporaryDir m_dir;
    std::unique_ptr<CTarvelApp> m_app;
};

void TestCommandStates::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Must come before the first QSettings is made, as it does not affect existing objects; it
    // keeps the tests' INI settings apart from the user's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
}

void TestCommandStates::init()
{
    // Nothing held from an earlier case.
    GetRcpClipboard().Clear();
    m_app = std::make_unique<CTarvelApp>();
    QVERIFY(m_app->InitInstance({}));
}

void TestCommandStates::cleanup()
{
    // No document is still marked modified when OnAppExit runs, whatever the case did to it.
    for (const auto& doc : m_app->GetDocuments())
        doc->SetModifiedFlag(false);
    m_app->OnAppExit();
    m_app.reset();
}

// Builds the collection in a local document, saves it and lets the application open the file, so
// the document under test has been read from disk. Each call writes to the same small.tvl. Gives
// null when the save fails; QVERIFY cannot be used here because its bare return does not compile
// in a function with a result.
CTarvelDoc* TestCommandStates::OpenSmallCollection()
{
    CTarvelDoc source;
    RcpBookNode* book = source.m_books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Супы");
    book->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Борщ");
    const QString path = m_dir.filePath(QStringLiteral("small.tvl"));
    if (!DocumentFiles::Save(source, path).Succeeded())
        return nullptr;
    return m_app->OpenDocumentFile(path);
}

// A click on the row, as the user selects it.
static void ClickRow(CLeftView* tree, const QModelIndex& index)
{
    // Brings the row into the viewport first; a click at the centre of a row scrolled out of view
    // would miss it.
    tree->scrollTo(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(index).center());
}

static void SelectBook(CLeftView* tree)
{
    ClickRow(tree, tree->model()->index(0, 0));
    // Returns from this helper alone when it fails; the calling case goes on, though already
    // recorded as failed.
    QVERIFY(tree->HasSelection());
}

std::set<int> TestCommandStates::FrameCommandIds()
{
    // A set, because one command can stand in a menu, on the toolbar and on a key, and is to be
    // checked once.
    std::set<int> ids;
    for (const auto* menu : {&MainMenu128(), &MainMenu129()})
        for (const MenuItem& popup : *menu)
            for (const MenuItem& item : popup.items)
                if (!item.IsSeparator())
                    ids.insert(item.id);
    for (int id : Toolbar128())
        if (id != 0)
            ids.insert(id);
    for (const Accelerator& acc : Accelerators128())
        ids.insert(acc.id);
    // The field menu's commands reach the frame as keys too.
    for (const MenuItem& item : ContextMenu(IDR_EDIT_MENU).items)
        if (!item.IsSeparator())
            ids.insert(item.id);
    return ids;
}

void TestCommandStates::enabledCommandsHaveHandlers_data()
{
    QTest::addColumn<bool>("document");
    QTest::addColumn<int>("select");  // 0 nothing, 1 the book, 2 the recipe
    QTest::addColumn<bool>("recipePane");

    QTest::newRow("no document") << false << 0 << false;
    QTest::newRow("tree pane, nothing selected") << true << 0 << false;
    QTest::newRow("tree pane, book selected") << true << 1 << false;
    QTest::newRow("tree pane, recipe selected") << true << 2 << false;
    QTest::newRow("recipe pane, nothing selected") << true << 0 << true;
    QTest::newRow("recipe pane, recipe selected") << true << 2 << true;
}

void TestCommandStates::enabledCommandsHaveHandlers()
{
    QFETCH(bool, document);
    QFETCH(int, select);
    QFETCH(bool, recipePane);

    CMainFrame* main = m_app->GetMainFrame();
    if (document) {
        CTarvelDoc* doc = OpenSmallCollection();
        QVERIFY(doc);
        CChildFrame* frame = main->ActiveChildFrame();
        CLeftView* tree = frame->GetTreePane();
        if (select == 1)
            SelectBook(tree);
        if (select == 2) {
            const QModelIndex book = tree->model()->index(0, 0);
            // A row under a collapsed book has no visible rectangle to click.
            tree->expand(book);
            ClickRow(tree, tree->model()->index(0, 0, book));
            QVERIFY(doc->m_pCurRecipe);
        }
        // Confirms that the clicks took effect; otherwise the checks below would run on the wrong
        // state.
        QCOMPARE(tree->HasSelection(), select != 0);
        if (recipePane)
            frame->SetActivePane(frame->GetRecipePane());
    }
    QCoreApplication::processEvents();

    const CommandRouter::Route route = main->CommandRoute();
    QStringList enabledWithoutHandler;
    QStringList shownWrong;
    for (int id : FrameCommandIds()) {
        const bool enabled = CommandRouter::QueryState(id, route).m_bEnabled;
        // Enabled, but with nothing to run it. The reverse, a handler whose command is disabled,
        // is normal and not reported. The ids are gathered so that one failure names all of them.
        if (enabled && !CommandRouter::Handler(id, route))
            enabledWithoutHandler << QString::number(id);
        // What menus and toolbar show is what the route says, without waiting.
        const QAction* action = main->FindAction(id);
        // An id for which FindAction gives null has no shown state to compare.
        if (action && action->isEnabled() != enabled)
            shownWrong << QString::number(id);
    }
    QVERIFY2(enabledWithoutHandler.isEmpty(), qPrintable(enabledWithoutHandler.join(QLatin1Char(' '))));
    QVERIFY2(shownWrong.isEmpty(), qPrintable(shownWrong.join(QLatin1Char(' '))));

    // What the child frame hands on to a pane is offered exactly when that
    // pane takes it: Save As Text needs the tree, Cut and Copy the tree or
    // the recipe pane's text copy.
    if (document) {
        CChildFrame* frame = main->ActiveChildFrame();
        const CLeftView* tree = frame->GetTreePane();
        const bool copiesText = frame->GetRecipePane()->HasHandler(ID_COPY_RECIPE_TEXT);
        // The select test matters on its own: even a tree that handles the command must leave it
        // disabled while nothing is selected.
        QCOMPARE(main->CommandState(ID_SAVE_AS_TEXT).m_bEnabled,
                 select != 0 && tree->HasHandler(ID_SAVE_AS_TEXT));
        if (recipePane) {
            for (int id : {ID_CUT_ITEM, ID_COPY_ITEM})
                QCOMPARE(main->CommandState(id).m_bEnabled, copiesText || tree->HasHandler(id));
        }
    }
}

void TestCommandStates::shownStatesFollowEvents()
{
    // One pass of the event loop after each change, no waiting: the states
    // are refreshed by the change itself, not by a clock.
    CMainFrame* main = m_app->GetMainFrame();
    QAction* save = main->Action(ID_FILE_SAVE);
    QAction* modify = main->Action(ID_MODIFY_ITEM);
    QAction* sort = main->Action(ID_SORT);
    QCoreApplication::processEvents();
    QVERIFY(!save->isEnabled());

    CTarvelDoc* doc = OpenSmallCollection();
    QVERIFY(doc);
    QCoreApplication::processEvents();
    QVERIFY(save->isEnabled());
    // Opening selects nothing, so Modify stays off while Save comes on.
    QVERIFY(!modify->isEnabled());

    CChildFrame* frame = main->ActiveChildFrame();
    SelectBook(frame->GetTreePane());
    QCoreApplication::processEvents();
    QVERIFY(modify->isEnabled());
    QVERIFY(sort->isEnabled());

    frame->SetActivePane(frame->GetRecipePane());
    QCoreApplication::processEvents();
    // Sort goes off while Modify stays on: moving to the recipe pane affects the first, but the
    // book selected in the tree still serves the second.
    QVERIFY(!sort->isEnabled());
    QVERIFY(modify->isEnabled());

    // From the recipe pane this leads back to the tree, which is seen from Sort coming on again.
    QVERIFY(main->ExecuteCommand(ID_NEXT_PANE));
    QCoreApplication::processEvents();
    QVERIFY(sort->isEnabled());

    // Another window on the same document starts with nothing selected.
    QVERIFY(main->ExecuteCommand(ID_WINDOW_NEW));
    QCoreApplication::processEvents();
    QVERIFY(!modify->isEnabled());
    // The first window kept its own selection, so Modify comes back without a new click.
    main->MdiArea()->setActiveSubWindow(frame);
    QCoreApplication::processEvents();
    QVERIFY(modify->isEnabled());

    // Two windows show this document by now; with it gone, neither command has a target.
    m_app->CloseDocument(doc);
    QCoreApplication::processEvents();
    QVERIFY(!save->isEnabled());
    QVERIFY(!modify->isEnabled());
}

void TestCommandStates::modifiedFlagIsAnnouncedOnChange()
{
    CTarvelDoc doc;
    QSignalSpy spy(&doc, &CTarvelDoc::ModifiedChanged);
    // Four calls, two signals: the second true changes nothing, and OnNewDocument finds the flag
    // already false.
    doc.SetModifiedFlag();
    doc.SetModifiedFlag();
    doc.SetModifiedFlag(false);
    doc.OnNewDocument();
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), false);
}

void TestCommandStates::postedCommandIsCheckedAgainBeforeItRuns()
{
    CTarvelDoc* doc = OpenSmallCollection();
    QVERIFY(doc);
    CMainFrame* main = m_app->GetMainFrame();
    CChildFrame* frame = main->ActiveChildFrame();
    CLeftView* tree = frame->GetTreePane();
    SelectBook(tree);
    // With the recipe pane active, the command reaches the tree by being posted, not directly.
    frame->SetActivePane(frame->GetRecipePane());

    // The tree takes Save As Text while its own rule allows it.
    int ran = 0;
    bool allowed = true;
    // The handler only counts its runs, and the rule reads the flag each time it is asked, so
    // flipping allowed between posting and delivery changes the answer.
    tree->OnCommand(ID_SAVE_AS_TEXT, [&ran] { ++ran; });
    tree->OnUpdateCommand(ID_SAVE_AS_TEXT, [&allowed](CCmdUI& ui) { ui.Enable(allowed); });

    QVERIFY(main->CommandState(ID_SAVE_AS_TEXT).m_bEnabled);
    QVERIFY(main->ExecuteCommand(ID_SAVE_AS_TEXT));
    QCOMPARE(ran, 0);  // posted: it runs once the command is over
    QCoreApplication::processEvents();
    QCOMPARE(ran, 1);

    // Allowed when posted and refused when delivered, so the count stays at 1.
    QVERIFY(main->ExecuteCommand(ID_SAVE_AS_TEXT));
    allowed = false;
    QCoreApplication::processEvents();
    QCOMPARE(ran, 1);

    // A document closed before the posted command runs takes it along.
    allowed = true;
    // The rule allows the command again, so only the closing can keep it from running.
    QVERIFY(main->ExecuteCommand(ID_SAVE_AS_TEXT));
    QVERIFY(m_app->CloseDocument(doc));
    QCoreApplication::processEvents();
    QCOMPARE(ran, 1);
}

void TestCommandStates::fieldMenuOffersOnlyWhatTheFieldRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selFirst");
    QTest::addColumn<int>("selEnd");
    QTest::newRow("empty field") << QString() << 0 << 0;
    QTest::newRow("caret only") << QStringLiteral("щи да каша") << 3 << 3;
    QTest::newRow("part selected") << QStringLiteral("щи да каша") << 0 << 2;
    QTest::newRow("all selected") << QStringLiteral("щи да каша") << 0 << -1;
}

void TestCommandStates::fieldMenuOffersOnlyWhatTheFieldRuns()
{
    QFETCH(QString, text);
    QFETCH(int, selFirst);
    QFETCH(int, selEnd);
    CRecipeEdit field;
    field.setPlainText(text);
    field.SetSel(selFirst, selEnd);
    std::unique_ptr<QMenu> menu(field.CreateContextMenu());
    // The commands are sent one after another to the same field, so a later one meets the text and
    // selection the earlier ones left. What is checked is only that the field accepts each command
    // its menu showed as enabled.
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->isEnabled())
            QVERIFY2(field.OnCommand(action->data().toInt()), qPrintable(action->text()));
    }
}

QWidget* TestCommandStates::PreparePane(int select, bool recipePane)
{
    CTarvelDoc* doc = OpenSmallCollection();
    if (!doc)
        return nullptr;
    CChildFrame* frame = m_app->GetMainFrame()->ActiveChildFrame();
    CLeftView* tree = frame->GetTreePane();
    const QModelIndex book = tree->model()->index(0, 0);
    if (select == 1)
        ClickRow(tree, book);
    if (select == 2) {
        tree->expand(book);
        ClickRow(tree, tree->model()->index(0, 0, book));
    }
    if (recipePane) {
        frame->GetRecipePane()->selectAll();
        frame->SetActivePane(frame->GetRecipePane());
    }
    QCoreApplication::processEvents();
    return recipePane ? static_cast<QWidget*>(frame->GetRecipePane()) : static_cast<QWidget*>(tree);
}

// Works in the next pane menu that opens: hands it to act, then closes it
// with whatever act chose.
static void WhenMenuOpens(std::function<void(QMenu*)> act)
{
    // ShowPaneMenu does not return while the menu is open, so the work has to come from a timer
    // started before that call; it fires in the event loop the open menu runs.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        // Stopped before act runs, as act may process events and another tick would call it a
        // second time.
        poll->stop();
        // Deleted later because this lambda runs from the timer's own signal; deleting the timer
        // here would destroy both in mid-call.
        poll->deleteLater();
        act(menu);
        // Choosing an entry already closes the menu. If act chose none, it must be closed here or
        // ShowPaneMenu would not return.
        if (menu->isVisible())
            menu->close();
    });
    poll->start();
}

// Entries carry their command id in data(); the result is null when the menu has no such command.
static QAction* EntryOf(QMenu* menu, int id)
{
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->data().toInt() == id)
            return action;
    return nullptr;
}

void TestCommandStates::paneMenuCommandRefreshesShownStates_data()
{
    QTest::addColumn<int>("menuId");
    QTest::addColumn<int>("select");
    QTest::addColumn<bool>("recipePane");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("watched");  // a command whose state the command changes
    QTest::addColumn<bool>("watchedAfter");

    // init clears the clipboard, so Paste starts off and the copy and cut rows expect it to come
    // on.
    QTest::newRow("book: copy") << int(IDR_ITEM_MENU) << 1 << false << int(ID_COPY_ITEM) << int(ID_PASTE_ITEM) << true;
    QTest::newRow("book: cut") << int(IDR_ITEM_MENU) << 1 << false << int(ID_CUT_ITEM) << int(ID_PASTE_ITEM) << true;
    // Deleting takes the selection with it, so a command that needs one is expected to go off.
    QTest::newRow("book: delete") << int(IDR_ITEM_MENU) << 1 << false << int(ID_DELETE_ITEM) << int(ID_MODIFY_ITEM)
                                  << false;
    QTest::newRow("recipe: copy") << int(IDR_RECIPE_MENU) << 2 << false << int(ID_COPY_RECIPE) << int(ID_PASTE_ITEM)
                                  << true;
    QTest::newRow("recipe: cut") << int(IDR_RECIPE_MENU) << 2 << false << int(ID_CUT_ITEM) << int(ID_PASTE_ITEM)
                                 << true;
    QTest::newRow("recipe: delete") << int(IDR_RECIPE_MENU) << 2 << false << int(ID_DELETE_RECIPE)
                                    << int(ID_COPY_RECIPE) << false;
}

void TestCommandStates::paneMenuCommandRefreshesShownStates()
{
    QFETCH(int, menuId);
    QFETCH(int, select);
    QFETCH(bool, recipePane);
    QFETCH(int, command);
    QFETCH(int, watched);
    QFETCH(bool, watchedAfter);

    QWidget* pane = PreparePane(select, recipePane);
    QVERIFY(pane);
    CMainFrame* main = m_app->GetMainFrame();
    QAction* watchedAction = main->FindAction(watched);
    QVERIFY(watchedAction);
    // The state has to start as the opposite, or the check after the command could pass without
    // any refresh.
    QCOMPARE(watchedAction->isEnabled(), !watchedAfter);

    // Delete asks first.
    if (command == ID_DELETE_ITEM || command == ID_DELETE_RECIPE)
        AnswerMessageBox(QMessageBox::Ok);
    // Stays false when the entry is missing or disabled; the menu is then closed unused and the
    // check after ShowPaneMenu fails.
    bool chosen = false;
    WhenMenuOpens([&chosen, command](QMenu* menu) {
        QAction* entry = EntryOf(menu, command);
        if (!entry || !entry->isEnabled())
            return;
        menu->setActiveAction(entry);
        QTest::keyClick(menu, Qt::Key_Return);
        chosen = true;
    });
    ShowPaneMenu(pane, menuId, pane->mapToGlobal(QPoint(5, 5)));
    QVERIFY(chosen);
    // The refresh that follows a command from anywhere, and nothing else: no
    // focus change, no clipboard change.
    QCoreApplication::processEvents();

    QCOMPARE(watchedAction->isEnabled(), watchedAfter);
    // The other frame commands are compared too, since the refresh has to reach more than the
    // watched one.
    const CommandRouter::Route route = main->CommandRoute();
    QStringList shownWrong;
    for (int id : FrameCommandIds()) {
        const QAction* action = main->FindAction(id);
        if (action && action->isEnabled() != CommandRouter::QueryState(id, route).m_bEnabled)
            shownWrong << QString::number(id);
    }
    QVERIFY2(shownWrong.isEmpty(), qPrintable(shownWrong.join(QLatin1Char(' '))));
}

void TestCommandStates::paneMenuEntriesShowTheirPrompts_data()
{
    QTest::addColumn<int>("menuId");
    QTest::addColumn<int>("select");
    QTest::addColumn<bool>("recipePane");
    QTest::newRow("recipe") << int(IDR_RECIPE_MENU) << 2 << false;
    QTest::newRow("book") << int(IDR_ITEM_MENU) << 1 << false;
    QTest::newRow("recipe pane") << int(IDR_VIEW_MENU) << 2 << true;
}

void TestCommandStates::paneMenuEntriesShowTheirPrompts()
{
    QFETCH(int, menuId);
    QFETCH(int, select);
    QFETCH(bool, recipePane);

    QWidget* pane = PreparePane(select, recipePane);
    QVERIFY(pane);
    QStatusBar* bar = m_app->GetMainFrame()->statusBar();
    const QString ready = LoadString(IDS_IDLE_MESSAGE);
    QStringList wrong;
    int entries = 0;
    // A disabled entry takes no highlight here, as in the menu bar.
    WhenMenuOpens([&](QMenu* menu) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator() || !action->isEnabled())
                continue;
            ++entries;
            // Highlighting alone is expected to put the prompt in the status bar; nothing is
            // triggered.
            menu->setActiveAction(action);
            const QString expected = CommandPrompt(action->data().toInt());
            // A command without a prompt counts as wrong even when the bar is empty too, since two
            // empty texts would compare equal.
            if (expected.isEmpty() || bar->currentMessage() != expected)
                wrong << QStringLiteral("%1: \"%2\"").arg(action->data().toInt()).arg(bar->currentMessage());
        }
    });
    ShowPaneMenu(pane, menuId, pane->mapToGlobal(QPoint(5, 5)));
    // Were every entry disabled, wrong would stay empty and the next check would prove nothing.
    QVERIFY(entries >= 3);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
    // The prompt goes with the menu.
    QCOMPARE(bar->currentMessage(), ready);
}

QTEST_MAIN(TestCommandStates)
#include "tst_commandstates.moc"
