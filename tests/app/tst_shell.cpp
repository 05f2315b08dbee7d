/*
 * Drives the whole application through its commands and checks the resulting documents, frames,
 * menus, titles, settings and files. Qt Test builds a new application object for each test or data
 * row and ends it afterwards, while one temporary directory serves them all. Dialogs block the
 * command that raises them, so a test first registers the answer and then runs the command. The
 * answer runs while the dialog is open, and what it recorded is compared once the command returns.
 * Tests about starting up end the prepared application and build another with their own stored
 * settings or arguments.
 */
#include "settings/AppSettings.h"
#include "app/ChildFrame.h"
#include "commands/CommandRouter.h"
#include "document/CollectionModel.h"
#include "document/DocumentFiles.h"
#include "app/FileProgressBar.h"
#include "app/MainFrame.h"
#include "app/TarvelApp.h"
#include "document/TarvelDoc.h"
#include "model/CollectionEdit.h"
#include "recipeview/RecipeView.h"
#include "res/CommandIds.h"
#include "tree/LeftView.h"
#include "HeldFileSystem.h"
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

// The application with its main window, documents and frames, driven as a user
// would through commands, with the file dialogs and message boxes answered here.
class TestShell : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test finds the private slots by name and runs the tests in the order declared here.
    // initTestCase runs once, init and cleanup run around each test and each data row, and a slot
    // ending in _data fills the table for the test of the same name.
    void initTestCase();
    void init();
    void cleanup();

    void newDocumentsAreNumbered();
    void openFailures_data();
    void openFailures();
    void openEmptyFileGivesEmptyCollection_data();
    void openEmptyFileGivesEmptyCollection();
    void openingTheSamePathTwiceActivatesIt();
    void saveUntitledGoesThroughSaveAs();
    void failedSaveKeepsOldFileAndModifiedFlag();
    void closeAnswers_data();
    void closeAnswers();
    void newWindowSharesTheDocument();
    void linksFollowTheOtherCollections();
    void rearrangingKeepsActivePaneAndTitle();
    void closingTheMainWindowIsExit();
    void placementIsKeptFromTheStart();
    void storedPlacementComesBack();
    void commandsReachTheRightTarget_data();
    void commandsReachTheRightTarget();
    void noDocumentEnablesOnlyApplicationCommands();
    void proposedSaveName_data();
    void proposedSaveName();
    void windowListActivatesWithoutMaximizing();
    void splitFollowsTheMouse();
    void commandLineFileOpensBeforeTheWindowShows();
    void commandLineFailureShowsNoWindow();

private:
    QString WriteFile(const QString& name, const QByteArray& bytes);
    // Accepts the next file dialog with this path.
    void ChooseFile(const QString& path);

    // Declared before m_app so that it is destroyed after it: the application can still reach its
    // settings and files while it is being torn down.
    QTemporaryDir m_dir;
    // Tests may end this application and put another in its place, but must leave it non-null,
    // because cleanup uses it without a check.
    std::unique_ptr<CTarvelApp> m_app;
};

// Redirects the user's INI settings into the temporary directory before any application object
// exists, so that a run neither reads nor changes the settings of the person running it. A failed
// check here stops all the tests.
void TestShell::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
}

// Starts with an empty argument list, so each test begins with a main window and no document.
void TestShell::init()
{
    m_app = std::make_unique<CTarvelApp>();
    QVERIFY(m_app->InitInstance({}));
}

// Clears every modified flag before exiting. A document left modified by a test, or by a check
// that returned early, would otherwise raise the save question with nobody registered to answer
// it.
void TestShell::cleanup()
{
    for (const auto& doc : m_app->GetDocuments())
        doc->SetModifiedFlag(false);
    m_app->OnAppExit();
    m_app.reset();
}

// Returns the full path of the written file, or a null string if it cannot be opened. Opening for
// writing truncates, so tests and data rows can reuse a name. The bytes are flushed when the local
// QFile is destroyed on return, before the caller uses the path.
QString TestShell::WriteFile(const QString& name, const QByteArray& bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

void TestShell::ChooseFile(const QString& path)
{
    // The path is captured by value because this function returns before the dialog appears. A
    // QVERIFY that fails inside such a handler records the failure but leaves just the handler,
    // not the test that registered it.
    WhenModal([path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        dialog->selectFile(path);
        // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
        // base class; being virtual, it still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
    });
}

// Follows the menu bar through a whole cycle: three menus with no document, six while one is open,
// and three again after the last has closed.
void TestShell::newDocumentsAreNumbered()
{
    CMainFrame* main = m_app->GetMainFrame();
    QCOMPARE(main->menuBar()->actions().size(), 3);  // menu 128: File, View, Help
    QVERIFY(main->ExecuteCommand(ID_FILE_NEW));
    QVERIFY(main->ExecuteCommand(ID_FILE_NEW));
    QCOMPARE(m_app->GetDocuments().size(), size_t(2));
    QCOMPARE(m_app->GetDocuments()[0]->GetTitle(), QStringLiteral("Collection1"));
    QCOMPARE(m_app->GetDocuments()[1]->GetTitle(), QStringLiteral("Collection2"));
    QCOMPARE(main->menuBar()->actions().size(), 6);  // menu 129
    // A maximized frame puts its title in brackets within the main window's title, which the next
    // check relies on.
    QVERIFY(main->ActiveChildFrame()->isMaximized());
    QCOMPARE(main->windowTitle(), QStringLiteral("Morvane Tarvel - [Collection2]"));

    // Each close acts on the active frame. Neither document is modified, so no question appears
    // and no answer has to be registered.
    QVERIFY(main->ExecuteCommand(ID_FILE_CLOSE));
    QVERIFY(main->ExecuteCommand(ID_FILE_CLOSE));
    QVERIFY(m_app->GetDocuments().empty());
    QCOMPARE(main->menuBar()->actions().size(), 3);
}

void TestShell::openFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");  // empty: the file does not exist
    QTest::addColumn<QString>("message");

    QTest::newRow("missing file") << QByteArray() << QStringLiteral("%1 was not found.");
    // The length is given because the literal contains a zero byte, at which the constructor
    // without a length would stop.
    QTest::newRow("four bytes") << QByteArray("TVL\0", 4) << QStringLiteral("Unexpected file format.");
    QTest::newRow("recipe cut short")
        << QByteArray::fromHex("54564c0001010000000141000000000100000001420000") << QStringLiteral("Unexpected file format.");
    QTest::newRow("foreign magic") << QByteArray("PK\3\4xxxxxxxx") << QStringLiteral("Unexpected file format.");
}

// A failed open must show exactly one message, return null and leave neither a document nor a
// frame behind.
void TestShell::openFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    // An empty byte array selects a name that no test writes, so the file is truly absent; any
    // other row gets its bytes written out first.
    const QString path = bytes.isEmpty() ? m_dir.filePath(QStringLiteral("absent.tvl"))
                                         : WriteFile(QStringLiteral("bad.tvl"), bytes);
    QString shown;
    AnswerMessageBox(QMessageBox::Ok, &shown);
    QVERIFY(!m_app->OpenDocumentFile(path));
    // Only the "missing file" text contains %1. For the others arg() finds no marker, returns the
    // text unchanged and logs a warning, so one comparison serves all rows.
    QCOMPARE(shown, message.arg(QFileInfo(path).absoluteFilePath()));
    QVERIFY(m_app->GetDocuments().empty());
    QVERIFY(m_app->GetMainFrame()->ChildFrames().empty());
}

void TestShell::openEmptyFileGivesEmptyCollection_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("zero length") << QByteArray("");
}

// A file of zero length is accepted as a collection without books, unlike the damaged files in
// openFailures. The document takes its title from the file name and starts unmodified.
void TestShell::openEmptyFileGivesEmptyCollection()
{
    QFETCH(QByteArray, bytes);
    const QString path = WriteFile(QStringLiteral("odd.tvl"), bytes);
    CTarvelDoc* doc = m_app->OpenDocumentFile(path);
    QVERIFY(doc);
    QCOMPARE(doc->m_books.m_nCount, 0);
    QVERIFY(!doc->IsModified());
    QCOMPARE(doc->GetTitle(), QStringLiteral("odd.tvl"));
}

void TestShell::openingTheSamePathTwiceActivatesIt()
{
    const QString path = WriteFile(QStringLiteral("one.tvl"), QByteArray::fromHex("54564c000100000000"));
    CTarvelDoc* first = m_app->OpenDocumentFile(path);
    // A new document takes over as the active one, so the second open has to bring the first back
    // to the front rather than find it already there.
    m_app->OnFileNew();
    QCOMPARE(m_app->OpenDocumentFile(path), first);
    // Two documents, the opened one and the new one: the second open added none.
    QCOMPARE(m_app->GetDocuments().size(), size_t(2));
    QCOMPARE(m_app->GetMainFrame()->ActiveChildFrame()->GetDocument(), first);
    QCOMPARE(m_app->GetRecentFiles().Files().value(0), QFileInfo(path).absoluteFilePath());
}

void TestShell::saveUntitledGoesThroughSaveAs()
{
    CTarvelDoc* doc = m_app->OnFileNew();
    // The book goes straight into the list instead of through the collection's edit object, so the
    // test marks the document modified itself.
    RcpBookNode* book = doc->m_books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Супы");
    doc->SetModifiedFlag();

    QString proposed;
    const QString target = m_dir.filePath(QStringLiteral("saved.tvl"));
    // The proposed name has to be read before selectFile replaces it with the target. It is
    // captured by reference safely, since the dialog opens and closes within the ExecuteCommand
    // call below.
    WhenModal([&proposed, target](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        proposed = QFileInfo(dialog->selectedFiles().value(0)).fileName();
        dialog->selectFile(target);
        static_cast<QDialog*>(dialog)->accept();
    });
    QVERIFY(m_app->GetMainFrame()->ExecuteCommand(ID_FILE_SAVE));
    QCOMPARE(proposed, QStringLiteral("Collection1.tvl"));
    QVERIFY(!doc->IsModified());
    QCOMPARE(doc->GetTitle(), QStringLiteral("saved.tvl"));
    QCOMPARE(doc->GetPathName(), QFileInfo(target).absoluteFilePath());

    // Loads the saved file into a separate document, so the check sees what reached the disk and
    // not what is still in memory.
    CTarvelDoc reread;
    QVERIFY(DocumentFiles::Load(reread, target).Succeeded());
    QCOMPARE(reread.m_books.m_pHead->m_strName, QStringLiteral("Супы"));
}

// A save that cannot open its file reports the failure, returns false, and leaves both the old
// bytes and the modified flag in place, so nothing the user typed or had saved is lost.
void TestShell::failedSaveKeepsOldFileAndModifiedFlag()
{
    const QByteArray original = QByteArray::fromHex("54564c000100000000");
    const QString path = WriteFile(QStringLiteral("keep.tvl"), original);
    CTarvelDoc* doc = m_app->OpenDocumentFile(path);
    QVERIFY(doc);
    doc->m_books.InsertNew(nullptr, false)->m_strName = QStringLiteral("new");
    doc->SetModifiedFlag();

    // No file may be written, whatever rights the test runs with.
    HeldFileSystem files;
    files.FailOpenForWriting(EACCES);
    QString shown;
    AnswerMessageBox(QMessageBox::Ok, &shown);
    QVERIFY(!m_app->DoFileSave(doc));
    QVERIFY(!shown.isEmpty());
    QVERIFY(doc->IsModified());
    // Reads the file directly and compares every byte, which would also expose a save that
    // truncated the old file before failing.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), original);
}

// Builds twelve rows, the same six answers for closing one document and for leaving the
// application. In both cases the document goes away only after No, or after Yes with a save that
// succeeds.
void TestShell::closeAnswers_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("button");
    // What the save after Yes meets: "" nothing, "failure" a file that
    // cannot be written, "no file" a file gone since (so Save As asks, and
    // is cancelled), "cancel" the Cancel of its progress.
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<bool>("fileWritten");
    for (const auto& [command, id] : {std::pair("close", ID_FILE_CLOSE), std::pair("exit", ID_APP_EXIT)}) {
        // Structured bindings cannot be captured by name before C++20, so the lambda copies them
        // into captures of its own.
        const auto row = [command = command, id = id](const char* name, QMessageBox::StandardButton button,
                                                      const char* then, bool staysOpen, bool fileWritten) {
            QTest::addRow("%s: %s", command, name) << int(id) << int(button) << QString::fromLatin1(then) << staysOpen
                                                   << fileWritten;
        };
        row("cancel keeps it open and modified", QMessageBox::Cancel, "", true, false);
        row("no discards", QMessageBox::No, "", false, false);
        row("yes saves", QMessageBox::Yes, "", false, true);
        row("yes, the save fails", QMessageBox::Yes, "failure", true, false);
        row("yes, Save As is cancelled", QMessageBox::Yes, "no file", true, false);
        row("yes, the save's progress is cancelled", QMessageBox::Yes, "cancel", true, false);
    }
}

// Answers the save question and whatever follows it in the row. With "yes, the save fails", for
// example, the question gets Yes, the error box gets OK, and the document must still be open,
// modified and unwritten.
void TestShell::closeAnswers()
{
    QFETCH(int, command);
    QFETCH(int, button);
    QFETCH(QString, then);
    QFETCH(bool, staysOpen);
    QFETCH(bool, fileWritten);
    const QString path = WriteFile(QStringLiteral("close.tvl"), QByteArray::fromHex("54564c000100000000"));
    CTarvelDoc* doc = m_app->OpenDocumentFile(path);
    QVERIFY(doc);
    doc->m_books.InsertNew(nullptr, false)->m_strName = QStringLiteral("B");
    doc->SetModifiedFlag();
    CMainFrame* main = m_app->GetMainFrame();

    HeldFileSystem files;
    if (then == QLatin1String("failure"))
        files.FailOpenForWriting(EACCES);
    if (then == QLatin1String("no file"))
        QVERIFY(QFile::remove(path));
    // Declared outside the if so that the timer lives until the command has finished; it does its
    // work while the save is waiting.
    QTimer cancelWhenHeld;
    if (then == QLatin1String("cancel")) {
        // Held file operations keep the save from finishing before its progress can be cancelled.
        files.Hold();
        cancelWhenHeld.setInterval(5);
        connect(&cancelWhenHeld, &QTimer::timeout, this, [&] {
            // Polls every 5 ms until a file operation is really being held and the progress is on
            // screen; before that there is nothing to cancel.
            if (!files.IsHolding() || !main->GetFileProgress()->isVisible())
                return;
            // Stops the timer first so that the cancel is clicked once. The click comes before
            // Release, because a released save could finish before it was cancelled.
            cancelWhenHeld.stop();
            main->GetFileProgress()->CancelButton()->click();
            files.Release();
        });
        cancelWhenHeld.start();
    }
    QString question, failure;
    bool saveAsAsked = false;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        question = box->text();
        // Any second dialog appears as a result of the click at the end of this handler, so its
        // answer must be registered before that click.
        if (then == QLatin1String("failure"))
            AnswerMessageBox(QMessageBox::Ok, &failure);
        if (then == QLatin1String("no file")) {
            WhenModal([&](QWidget* dialog) {
                saveAsAsked = qobject_cast<QFileDialog*>(dialog) != nullptr;
                static_cast<QDialog*>(dialog)->reject();
            });
        }
        box->button(QMessageBox::StandardButton(button))->click();
    });
    // The command counts as executed even when the user's answer keeps the document open, so the
    // result is true in every row.
    QVERIFY(main->ExecuteCommand(command));
    QCOMPARE(question, QStringLiteral("Save changes to close.tvl?"));
    QCOMPARE(m_app->GetDocuments().size(), size_t(staysOpen ? 1 : 0));
    // Closing a document leaves the main window up whatever the answer; exit hides it unless the
    // document stayed open.
    QCOMPARE(main->isVisible(), command == ID_FILE_CLOSE || staysOpen);
    // The pointer may be used just in this case, since a closed document no longer exists.
    if (staysOpen)
        QVERIFY(doc->IsModified());
    QCOMPARE(!failure.isEmpty(), then == QLatin1String("failure"));
    QCOMPARE(saveAsAsked, then == QLatin1String("no file"));
    // The file starts with nine bytes, and saving the added book makes it longer. In the "no file"
    // rows the missing file has size 0, which also counts as not written.
    QCOMPARE(QFileInfo(path).size() > 9, fileWritten);
}

// Both frames belong to one document and number their titles. Each frame brings two views, so two
// frames give four, and closing one takes the count back to two.
void TestShell::newWindowSharesTheDocument()
{
    CTarvelDoc* doc = m_app->OnFileNew();
    CMainFrame* main = m_app->GetMainFrame();
    QVERIFY(main->ExecuteCommand(ID_WINDOW_NEW));
    const auto frames = m_app->FramesOf(doc);
    QCOMPARE(frames.size(), size_t(2));
    QCOMPARE(frames[0]->windowTitle(), QStringLiteral("Collection1:1"));
    QCOMPARE(frames[1]->windowTitle(), QStringLiteral("Collection1:2"));
    QCOMPARE(doc->GetViews().size(), size_t(4));

    // Closing one of two windows keeps the document without asking.
    doc->SetModifiedFlag();
    frames[1]->close();
    // Waits with the event loop running, because the closed frame need not be gone as soon as
    // close() returns.
    QTRY_COMPARE(m_app->FramesOf(doc).size(), size_t(1));
    QCOMPARE(m_app->GetDocuments().size(), size_t(1));
    QCOMPARE(doc->GetViews().size(), size_t(2));
}

// A link its own collection does not find shows as found while another
// open collection holds its recipe: after that one changes or opens, until
// it closes.
void TestShell::linksFollowTheOtherCollections()
{
    CMainFrame* main = m_app->GetMainFrame();
    CTarvelDoc* soups = m_app->OnFileNew();
    CollectionEdit& edit = soups->GetModel()->Edit();
    Recipe shchi;
    shchi.m_strName = QStringLiteral("Щи");
    shchi.m_strMethod = QStringLiteral("Варить как [[Борщ красный]].");
    RecipeNode* recipe = edit.AddRecipe(*edit.FolderOf(edit.AddBook(QStringLiteral("Супы"))), shchi);
    QVERIFY(recipe);
    soups->SetCurRecipe(recipe, nullptr);
    // Taken while the first collection is active. The checks below keep reading this pane after
    // another document has come to the front.
    CRecipeView* pane = main->ActiveChildFrame()->GetRecipePane();
    // charFormat() describes the character before the cursor. Four places past the start of the
    // match, that is the second letter of the name, well inside the brackets, and it is an anchor
    // when the link counts as found.
    const auto shownFound = [pane] {
        QTextCursor inside = pane->document()->find(QStringLiteral("[[Борщ красный]]"));
        inside.setPosition(inside.selectionStart() + 4);
        return inside.charFormat().isAnchor();
    };
    QVERIFY(!shownFound());

    CTarvelDoc* other = m_app->OnFileNew();
    CollectionEdit& otherEdit = other->GetModel()->Edit();
    Recipe red;
    red.m_strName = QStringLiteral("Борщ красный");
    QVERIFY(otherEdit.AddRecipe(*otherEdit.FolderOf(otherEdit.AddBook(QStringLiteral("Борщи"))), red));
    // The other collection's change reaches this pane through the event loop, so the test waits
    // instead of checking at once.
    QTRY_VERIFY(shownFound());

    const QString path = m_dir.filePath(QStringLiteral("borscht.tvl"));
    ChooseFile(path);
    // Saving gives the collection a file to be reopened from and clears its modified flag, so the
    // close below asks nothing.
    QVERIFY(m_app->DoSaveAs(other));
    // The close command acts on the active document; without this check the test could close the
    // collection that holds the link.
    QCOMPARE(main->ActiveChildFrame()->GetDocument(), other);
    QVERIFY(main->ExecuteCommand(ID_FILE_CLOSE));
    QTRY_VERIFY(!shownFound());
    QVERIFY(m_app->OpenDocumentFile(path));
    QTRY_VERIFY(shownFound());
}

// Cascading takes the frame out of its maximized state, so the brackets leave the title. Neither
// that nor switching between maximized and normal may change which pane is active.
void TestShell::rearrangingKeepsActivePaneAndTitle()
{
    CMainFrame* main = m_app->GetMainFrame();
    main->activateWindow();
    // Keyboard focus exists only in an active window, so the hasFocus() check below depends on
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(main));
    m_app->OnFileNew();
    m_app->OnFileNew();
    CChildFrame* frame = main->ActiveChildFrame();
    QCOMPARE(frame->GetActivePaneWidget(), frame->GetTreePane());

    QVERIFY(main->ExecuteCommand(ID_WINDOW_CASCADE));
    QCOMPARE(main->ActiveChildFrame(), frame);
    QCOMPARE(frame->GetActivePaneWidget(), frame->GetTreePane());
    QVERIFY(frame->GetTreePane()->hasFocus());
    QCOMPARE(main->windowTitle(), QStringLiteral("Morvane Tarvel - Collection2"));

    frame->showMaximized();
    QCOMPARE(main->windowTitle(), QStringLiteral("Morvane Tarvel - [Collection2]"));
    frame->showNormal();
    QCOMPARE(main->windowTitle(), QStringLiteral("Morvane Tarvel - Collection2"));
    QCOMPARE(frame->GetActivePaneWidget(), frame->GetTreePane());
}

// Every modified document is asked about before any is closed, so a Cancel at the second also
// undoes the No already given for the first.
void TestShell::closingTheMainWindowIsExit()
{
    CMainFrame* main = m_app->GetMainFrame();
    CTarvelDoc* first = m_app->OnFileNew();
    CTarvelDoc* second = m_app->OnFileNew();
    first->SetModifiedFlag();
    second->SetModifiedFlag();

    // No for the first, Cancel for the second: nothing is closed.
    QString firstQuestion, secondQuestion;
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        firstQuestion = box->text();
        // Clicking No brings up the question for the second document, so its answer is registered
        // first.
        AnswerMessageBox(QMessageBox::Cancel, &secondQuestion);
        box->button(QMessageBox::No)->click();
    });
    QVERIFY(!main->close());
    QCOMPARE(firstQuestion, QStringLiteral("Save changes to Collection1?"));
    QCOMPARE(secondQuestion, QStringLiteral("Save changes to Collection2?"));
    QCOMPARE(m_app->GetDocuments().size(), size_t(2));
    // Answering No has not dropped the first document's changes, since the exit as a whole was
    // cancelled.
    QVERIFY(first->IsModified());
    QVERIFY(main->isVisible());

    // With the second document unmodified, one question remains and one registered answer is
    // enough.
    second->SetModifiedFlag(false);
    AnswerMessageBox(QMessageBox::No);
    QVERIFY(main->close());
    QVERIFY(m_app->GetDocuments().empty());
    QVERIFY(!main->isVisible());
}

void TestShell::placementIsKeptFromTheStart()
{
    // Shown and never moved: its place is still what the next start uses.
    CMainFrame* main = m_app->GetMainFrame();
    // RECT excludes its right and bottom edges, while a QRect built from two points includes the
    // second, hence the -1. For example, 100, 80, 700, 580 gives the corner 699, 579 and a size of
    // 600 by 500.
    const auto kept = [] {
        const RECT r = GetAppSettings().m_rectFrame;
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    };
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // The window system may settle the frame's geometry some time after the window is exposed, so
    // the comparison is retried.
    QTRY_COMPARE(kept(), main->frameGeometry());
    QVERIFY(!GetAppSettings().m_bMaximized);

    main->showMaximized();
    QVERIFY(GetAppSettings().m_bMaximized);
    // Minimizing a maximized window clears the stored flag.
    main->showMinimized();
    QVERIFY(!GetAppSettings().m_bMaximized);
}

void TestShell::storedPlacementComesBack()
{
    // The stored rectangle is the outer one, frame included, and the window
    // comes back at exactly that rectangle, not larger by its frame.
    m_app->OnAppExit();
    // The application made by init must be gone before the rectangle is written, so that the next
    // one reads it while starting.
    m_app.reset();
    const QString key = QStringLiteral("Options/FrameRect");
    // Left, top, right and bottom are stored as four little-endian 32-bit numbers at offsets 0, 4,
    // 8 and 12.
    QByteArray blob(16, '\0');
    const qint32 values[] = {100, 80, 700, 580};
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(values[i], blob.data() + 4 * i);
    // The temporary QSettings writes its change out when destroyed at the end of the statement, so
    // the value is there for the application started next.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane Software"),
              QStringLiteral("Tarvel")).setValue(key, blob);

    m_app = std::make_unique<CTarvelApp>();
    // The result is kept and checked after the key is removed. A QVERIFY failing here would return
    // at once and leave the rectangle for the tests that follow.
    const bool started = m_app->InitInstance({});
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane Software"),
              QStringLiteral("Tarvel")).remove(key);
    QVERIFY(started);
    CMainFrame* main = m_app->GetMainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    // The width is 700 - 100 = 600 and the height 580 - 80 = 500.
    QTRY_COMPARE(main->frameGeometry(), QRect(100, 80, 600, 500));
    QTRY_COMPARE(GetAppSettings().m_rectFrame, (RECT{100, 80, 700, 580}));
}

// Who runs each command, by active pane: "tree", "recipe", "frame", "doc",
// "main", "app", or "-" when nobody does and the command is disabled.
void TestShell::commandsReachTheRightTarget_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("treeActive");
    QTest::addColumn<QString>("recipeActive");

    const auto row = [](const char* name, int id, const char* tree, const char* recipe) {
        QTest::newRow(name) << id << QString::fromLatin1(tree) << QString::fromLatin1(recipe);
    };
    row("new", ID_FILE_NEW, "app", "app");
    row("open", ID_FILE_OPEN, "app", "app");
    row("print setup", ID_FILE_PRINT_SETUP, "app", "app");
    row("about", ID_APP_ABOUT, "app", "app");
    row("exit", ID_APP_EXIT, "app", "app");
    row("close", ID_FILE_CLOSE, "doc", "doc");
    row("save", ID_FILE_SAVE, "doc", "doc");
    row("save as", ID_FILE_SAVE_AS, "doc", "doc");
    // With the tree active the tree takes the add commands itself; with the recipe pane active the
    // frame takes them, so they stay available from both.
    row("add book", ID_ADD_BOOK, "tree", "frame");
    row("add chapter", ID_ADD_CHAPTER, "tree", "frame");
    row("add recipe", ID_ADD_RECIPE, "tree", "frame");
    row("modify", ID_MODIFY_ITEM, "frame", "frame");
    row("delete", ID_DELETE_ITEM, "frame", "frame");
    row("move up", ID_MOVE_UP, "frame", "frame");
    row("move down", ID_MOVE_DOWN, "frame", "frame");
    // Sorting has no handler outside the tree, so it is disabled while the recipe pane is active.
    row("sort", ID_SORT, "tree", "-");
    row("new window", ID_WINDOW_NEW, "main", "main");
    row("cascade", ID_WINDOW_CASCADE, "main", "main");
    row("tile", ID_WINDOW_TILE_HORZ, "main", "main");
    row("arrange icons", ID_WINDOW_ARRANGE, "main", "main");
    row("toolbar", ID_VIEW_TOOLBAR, "main", "main");
    row("status bar", ID_VIEW_STATUS_BAR, "main", "main");
    row("next pane", ID_NEXT_PANE, "frame", "frame");
    row("previous pane", ID_PREV_PANE, "frame", "frame");
    row("split", ID_WINDOW_SPLIT, "frame", "frame");
}

// Runs none of the commands. It makes each pane active in turn and asks which target would handle
// the command, so rows such as exit or print setup raise no dialog.
void TestShell::commandsReachTheRightTarget()
{
    QFETCH(int, id);
    QFETCH(QString, treeActive);
    QFETCH(QString, recipeActive);

    CTarvelDoc* doc = m_app->OnFileNew();
    // A selected book with a recipe, so that selection-bound commands are enabled.
    RcpBookNode* book = doc->m_books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Книга");
    book->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Рецепт");
    CMainFrame* main = m_app->GetMainFrame();
    CChildFrame* frame = main->ActiveChildFrame();
    // The records were added behind the tree's back, so the views are reset before the tree's
    // model is asked for them.
    doc->ResetRecords();
    const QModelIndex top = frame->GetTreePane()->model()->index(0, 0);
    // Makes sure the book is there with its one recipe; otherwise the selection-bound commands
    // would be disabled for the wrong reason.
    QVERIFY(top.isValid() && frame->GetTreePane()->model()->rowCount(top) == 1);
    frame->GetTreePane()->setCurrentIndex(top);

    // Turns the handler into the name used in the table. An unexpected target becomes "?", which
    // matches no row and so fails the comparison.
    const auto name = [&](const CommandTarget* t) -> QString {
        if (!t) return QStringLiteral("-");
        if (t == frame->GetTreePane()) return QStringLiteral("tree");
        if (t == frame->GetRecipePane()) return QStringLiteral("recipe");
        if (t == frame) return QStringLiteral("frame");
        if (t == doc) return QStringLiteral("doc");
        if (t == main) return QStringLiteral("main");
        if (t == m_app.get()) return QStringLiteral("app");
        return QStringLiteral("?");
    };
    // The casts give both pairs the same type, which the braced list needs.
    for (const auto& [pane, expected] : {std::make_pair(static_cast<QWidget*>(frame->GetTreePane()), treeActive),
                                         std::make_pair(static_cast<QWidget*>(frame->GetRecipePane()), recipeActive)}) {
        frame->SetActivePane(pane);
        // The route depends on the active pane, so it is fetched anew after each change.
        const CommandRouter::Route route = main->CommandRoute();
        // A command may have a handler and still be disabled; the table shows that as "-" too.
        const bool enabled = main->CommandState(id).m_bEnabled;
        QCOMPARE(enabled ? name(CommandRouter::Handler(id, route)) : QStringLiteral("-"), expected);
    }
}

void TestShell::noDocumentEnablesOnlyApplicationCommands()
{
    CMainFrame* main = m_app->GetMainFrame();
    const QList<int> enabled{ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_PRINT_SETUP, ID_APP_ABOUT, ID_APP_EXIT, ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR};
    const QList<int> disabled{ID_FILE_CLOSE, ID_FILE_SAVE, ID_ADD_BOOK, ID_ADD_RECIPE, ID_MODIFY_ITEM,
                              ID_DELETE_ITEM, ID_SORT, ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_NEXT_PANE,
                              ID_FILE_MRU_FILE1};
    // The command's number is the failure message, since the loop would not otherwise show which
    // one failed.
    for (int id : enabled)
        QVERIFY2(main->CommandState(id).m_bEnabled, qPrintable(QString::number(id)));
    for (int id : disabled)
        QVERIFY2(!main->CommandState(id).m_bEnabled, qPrintable(QString::number(id)));
    // A disabled command does not run from any source.
    QVERIFY(!main->ExecuteCommand(ID_ADD_BOOK));
}

// The proposed name is the title up to the first blank, # or ;, with .tvl added: "My recipes"
// becomes "My" and then "My.tvl".
void TestShell::proposedSaveName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("untitled") << "Collection1" << "Collection1.tvl";
    QTest::newRow("cut at blank") << "My recipes" << "My.tvl";
    QTest::newRow("cut at hash") << "a#b" << "a.tvl";
    QTest::newRow("cut at semicolon") << "x;y" << "x.tvl";
}

void TestShell::proposedSaveName()
{
    QFETCH(QString, title);
    QFETCH(QString, proposed);
    // The name depends on the document alone, so this one is never added to the application.
    CTarvelDoc doc;
    doc.SetTitle(title);
    QCOMPARE(DocumentFiles::ProposedSaveName(doc), proposed);
}

void TestShell::windowListActivatesWithoutMaximizing()
{
    CMainFrame* main = m_app->GetMainFrame();
    CTarvelDoc* first = m_app->OnFileNew();
    m_app->OnFileNew();
    // New frames open maximized, so cascading first is what makes the later check on the maximized
    // state meaningful.
    QVERIFY(main->ExecuteCommand(ID_WINDOW_CASCADE));
    CChildFrame* firstFrame = m_app->FramesOf(first).front();
    QVERIFY(!firstFrame->isMaximized());

    QMenu* windowMenu = nullptr;
    // Looks the menu up by its visible text without the mnemonic mark, so its position in the bar
    // does not matter.
    for (QAction* action : main->menuBar()->actions())
        if (action->menu() && action->text().remove(QLatin1Char('&')) == QStringLiteral("Окно"))
            windowMenu = action->menu();
    QVERIFY(windowMenu);
    // The menu is never opened here, so the signal is sent by hand to bring its list of windows up
    // to date before the entries are searched.
    emit windowMenu->aboutToShow();
    QAction* entry = nullptr;
    for (QAction* action : windowMenu->actions())
        if (action->text() == QStringLiteral("&1 Collection1"))
            entry = action;
    QVERIFY(entry);
    entry->trigger();
    QCOMPARE(main->ActiveChildFrame(), firstFrame);
    QVERIFY(!firstFrame->isMaximized());

    // Opening a file that is already open still shows it maximized.
    const QString path = WriteFile(QStringLiteral("again.tvl"), QByteArray::fromHex("54564c000100000000"));
    CTarvelDoc* opened = m_app->OpenDocumentFile(path);
    QVERIFY(main->ExecuteCommand(ID_WINDOW_CASCADE));
    m_app->OnFileNew();
    // Leaves all frames unmaximized, with another document active, so that a maximized frame at
    // the end can come only from opening the file again.
    QVERIFY(main->ExecuteCommand(ID_WINDOW_CASCADE));
    QCOMPARE(m_app->OpenDocumentFile(path), opened);
    QVERIFY(m_app->FramesOf(opened).front()->isMaximized());
}

void TestShell::splitFollowsTheMouse()
{
    CMainFrame* main = m_app->GetMainFrame();
    // The splitter has its real sizes only once the window has been laid out on screen.
    QVERIFY(QTest::qWaitForWindowExposed(main));
    m_app->OnFileNew();
    CChildFrame* frame = main->ActiveChildFrame();
    auto* splitter = frame->findChild<QSplitter*>();
    QVERIFY(splitter);
    const QList<int> before = splitter->sizes();
    const int total = before[0] + before[1];
    // The divider is centred on the mouse, so the first pane ends half a handle before it. With a
    // handle 6 wide, a mouse at 200 leaves the pane 197.
    const int half = splitter->handleWidth() / 2;

    // The divider follows the mouse; Escape puts it back.
    QVERIFY(main->ExecuteCommand(ID_WINDOW_SPLIT));
    QVERIFY(frame->IsTrackingSplit());
    QTest::mouseMove(splitter, QPoint(200, 20));
    QCOMPARE(splitter->sizes().value(0), 200 - half);
    // The key goes to whichever widget has the focus, as a real key press would, so the test also
    // covers how Escape reaches the frame during tracking.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!frame->IsTrackingSplit());
    QCOMPARE(splitter->sizes(), before);

    // A click sets it there; later moves leave it alone.
    QVERIFY(main->ExecuteCommand(ID_WINDOW_SPLIT));
    // A move to 150 comes before the click at 240, to show that the click's own position decides
    // the final place.
    QTest::mouseMove(splitter, QPoint(150, 20));
    QTest::mouseClick(splitter, Qt::LeftButton, {}, QPoint(240, 20));
    QVERIFY(!frame->IsTrackingSplit());
    QCOMPARE(splitter->sizes().value(0), 240 - half);
    QTest::mouseMove(splitter, QPoint(100, 20));
    QCOMPARE(splitter->sizes().value(0), 240 - half);
    // Moving the divider shifts space from one pane to the other, so their sum stays as it was.
    QCOMPARE(splitter->sizes().value(0) + splitter->sizes().value(1), total);

    // The mouse cannot push either pane out of sight.
    QCOMPARE(CChildFrame::SplitSizesAt(-50, 900, 6), (QList<int>{1, 899}));
    QCOMPARE(CChildFrame::SplitSizesAt(5000, 900, 6), (QList<int>{899, 1}));
}

// A file named at startup takes the place of an empty start: one document, in a maximized frame,
// with the full set of menus already in place.
void TestShell::commandLineFileOpensBeforeTheWindowShows()
{
    m_app->OnAppExit();
    m_app.reset();
    const QString path = WriteFile(QStringLiteral("start.tvl"), QByteArray::fromHex("54564c000100000000"));
    m_app = std::make_unique<CTarvelApp>();
    QVERIFY(m_app->InitInstance({path}));
    CMainFrame* main = m_app->GetMainFrame();
    QVERIFY(main->isVisible());
    QCOMPARE(m_app->GetDocuments().size(), size_t(1));
    CChildFrame* frame = main->ActiveChildFrame();
    QVERIFY(frame);
    QCOMPARE(frame->GetDocument()->GetTitle(), QStringLiteral("start.tvl"));
    QVERIFY(frame->isMaximized());
    QCOMPARE(main->menuBar()->actions().size(), 6);
}

// A file that cannot be opened at startup gives two messages in turn, and InitInstance returns
// false. The main frame exists by then but must stay hidden throughout.
void TestShell::commandLineFailureShowsNoWindow()
{
    m_app->OnAppExit();
    m_app.reset();
    const QString missing = m_dir.filePath(QStringLiteral("nowhere.tvl"));
    m_app = std::make_unique<CTarvelApp>();
    QStringList shown;
    bool windowSeen = false;
    // The visibility is sampled while each box is open, since a window shown briefly and hidden
    // again would escape a check made only at the end.
    WhenModal([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        shown << box->text();
        windowSeen = windowSeen || m_app->GetMainFrame()->isVisible();
        // The second box follows from closing the first, so its handler is registered before the
        // first is clicked.
        WhenModal([&](QWidget* second) {
            auto* last = qobject_cast<QMessageBox*>(second);
            QVERIFY(last);
            shown << last->text();
            windowSeen = windowSeen || m_app->GetMainFrame()->isVisible();
            last->button(QMessageBox::Ok)->click();
        });
        box->button(QMessageBox::Ok)->click();
    });
    QVERIFY(!m_app->InitInstance({missing}));
    // The list is compared as a whole, so the wording, the order and the number of messages all
    // count.
    QCOMPARE(shown, (QStringList{QStringLiteral("%1 was not found.").arg(QFileInfo(missing).absoluteFilePath()),
                                 QStringLiteral("ProcessShellCommand failed.")}));
    QVERIFY(!windowSeen);
    QVERIFY(!m_app->GetMainFrame()->isVisible());
}

// Creates the QApplication and runs the slots. The class with Q_OBJECT is defined in a source file
// rather than a header, so its generated moc code has to be included below it.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
