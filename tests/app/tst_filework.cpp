/*
 * Checks that loads, saves and text exports run on a worker thread while the calling thread goes
 * on handling events. The window tests start a call that blocks until its work ends, so whatever
 * must happen meanwhile is set up beforehand: a polling timer waits for the progress bar, then
 * presses keys, clicks Cancel or closes the window. A pipe fed by a second thread, or a held file
 * system, keeps the work unfinished until that step lets it go on. The application, the feeder
 * thread and its two flags are shared members, which cleanup() puts back after each test; the
 * files in the test folder stay.
 */
#include "document/BackgroundWork.h"
#include "app/ChildFrame.h"
#include "document/DocumentFiles.h"
#include "app/FileProgressBar.h"
#include "app/MainFrame.h"
#include "app/TarvelApp.h"
#include "document/TarvelDoc.h"
#include "document/TextFileExport.h"
#include "storage/DocumentErrors.h"
#include "formats/TextExport.h"
#include "res/CommandIds.h"
#include "support/HeldFileSystem.h"
#include "support/ModalDriver.h"
#include "tree/LeftView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QBuffer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Reading and writing collections on a worker thread: the window stays
// painted, shows the progress, takes no input but Cancel, and a cancel
// leaves nothing behind and says nothing.
class TestFileWork : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void workRunsOnAnotherThreadWhileEventsGoOn();
    void workReportsProgressCancelAndErrors();
    void cancelledLoadAndSaveLeaveNothingBehind();
    void openShowsProgressTakesNoInputAndCancels();
    void slowStartShowsTheWindowWhileReading();
    void textExportWritesOffTheWindowThread();
    void textWriterReportsRecipesAndStops();
    void cancelledTextExportKeepsTheOldFile();
    void cancelButtonWorksByMouseAndKeyboard_data();
    void cancelButtonWorksByMouseAndKeyboard();
    void saveWritesTheRecordsOfItsStart_data();
    void saveWritesTheRecordsOfItsStart();
    void savedPicturesReadFromTheFileWritten();
    void closingTheWindowMeanwhile_data();
    void closingTheWindowMeanwhile();

private:
    // A started application with one saved collection open (the book
    // "Супы" with the recipe "Борщ"), its file in the test folder.
    CTarvelDoc* OpenSavedCollection(const QString& name);
    // Once the held write waits, runs then (handling events meanwhile).
    void WhenHeld(HeldFileSystem& files, const std::function<void()>& then);
    // A click as the window system delivers it: to the window first.
    static void ClickThroughWindow(QWidget* widget);
    // From now on closes any message box that shows, counting them in
    // m_nMessages, until StopCountingMessages.
    void CountMessages();
    void StopCountingMessages();
    // A collection whose one recipe is a few megabytes long, so a read
    // reports progress several times; its bytes as the writer makes them.
    QByteArray LargeCollectionBytes();
    // A named pipe that a thread feeds with the bytes: the first few at once,
    // the rest once `go` is set. The test decides when the read may go on.
    QString StartPipe(const QByteArray& bytes);
    // Runs while the events are handled, until the condition holds; the
    // timer that polls is returned.
    QTimer* PollUntil(const std::function<bool()>& ready, const std::function<void()>& then);

    // Shared by the tests and by the rows of one test, and not emptied between them, so a file
    // written earlier is still there later.
    QTemporaryDir m_dir;
    // Null in the tests that need no window, and until a test creates it. The documents belong to
    // it, so a CTarvelDoc pointer taken from it ends with it in cleanup().
    std::unique_ptr<CTarvelApp> m_app;
    // Must be joined before StartPipe assigns a new thread: assigning to a std::thread that is
    // still joinable terminates the program.
    std::thread m_feeder;
    std::atomic<bool> m_go{false};
    // Watched by the feeder wherever it loops, so that cleanup() can end it even when a test
    // failed before setting m_go.
    std::atomic<bool> m_stop{false};
    int m_nMessages = 0;
    // A QPointer, so that deleting it in StopCountingMessages does nothing if the timer is already
    // gone.
    QPointer<QTimer> m_pMessageWatch;
};

void TestFileWork::initTestCase()
{
    // The settings path has to be set before an application object exists, since it does not
    // affect QSettings objects made earlier. It keeps the tests off the settings of the user who
    // runs them.
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
    // The reader may close the pipe before the feeder is done writing.
    std::signal(SIGPIPE, SIG_IGN);
}

// Runs after each test, failed ones included, so it can assume neither a feeder nor an
// application.
void TestFileWork::cleanup()
{
    m_stop = true;
    if (m_feeder.joinable())
        m_feeder.join();
    // Reset after the join and not before: a feeder still looping could otherwise miss the stop
    // and wait on, and the join would never return.
    m_stop = false;
    m_go = false;
    if (m_app) {
        // A document still marked as changed would have the exit deal with unsaved changes, and
        // nobody is there to answer a question.
        for (const auto& doc : m_app->GetDocuments())
            doc->SetModifiedFlag(false);
        m_app->OnAppExit();
        m_app.reset();
    }
}

// Goes through a real save and reads the file back, so the bytes are what the writer produces. An
// empty array means that the save or the reopening failed.
QByteArray TestFileWork::LargeCollectionBytes()
{
    CTarvelDoc source;
    RcpBookNode* book = source.m_books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Супы");
    RecipeNode* recipe = book->m_recipes.InsertNew(nullptr, false);
    recipe->m_strName = QStringLiteral("Борщ");
    // 5 * 1024 * 1024 is 5,242,880 characters, the length slowStartShowsTheWindowWhileReading
    // expects to find again after the load.
    recipe->m_strMethod = QString(5 * 1024 * 1024, QLatin1Char('x'));
    const QString path = m_dir.filePath(QStringLiteral("large.tvl"));
    if (!DocumentFiles::Save(source, path).Succeeded())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString TestFileWork::StartPipe(const QByteArray& bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("pipe.tvl"));
    // Two tests use this name, and mkfifo fails on a path that already exists. The empty string
    // returned on failure is what callers check for.
    QFile::remove(path);
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
        return {};
    const QByteArray name = QFile::encodeName(path);
    // The name and the bytes are captured by value because the thread outlives this call; the
    // flags are reached through the test object, which joins the thread in cleanup().
    m_feeder = std::thread([this, name, bytes] {
        // Opening for writing waits for the reader, unless the test ends first.
        int fd = -1;
        while (fd < 0 && !m_stop) {
            // With O_NONBLOCK, opening a pipe that has no reader fails at once instead of
            // blocking, which lets the loop look at m_stop between tries. The flag is cleared
            // after the open, so that the later writes wait for the reader instead of failing on a
            // full pipe.
            fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd < 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (fd < 0)
            return;
        ::fcntl(fd, F_SETFL, 0);
        // Sixteen bytes get the read under way but cannot complete it: the reader then waits for
        // more until m_go is set.
        const qsizetype head = 16;
        [[maybe_unused]] ssize_t n = ::write(fd, bytes.constData(), size_t(head));
        while (!m_go && !m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Continues after the head. A write may take fewer bytes than offered, so the position
        // moves by what was really written: if 65,536 are taken at 16, the next write starts at
        // 65,552.
        for (qsizetype at = head; at < bytes.size() && !m_stop;) {
            const ssize_t wrote = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
            // Once the reader has closed the pipe, as after a cancelled load, the write returns
            // -1; SIGPIPE is ignored, so the feeder just stops here.
            if (wrote <= 0)
                break;
            at += wrote;
        }
        ::close(fd);
    });
    return path;
}

// The timer fires only while events are handled, so it must be started before the blocking call it
// is to act within. Both functions are copied, but locals they capture by reference have to
// outlive the timer. A caller whose condition may never come true deletes the returned timer
// itself.
QTimer* TestFileWork::PollUntil(const std::function<bool()>& ready, const std::function<void()>& then)
{
    auto* timer = new QTimer(this);
    timer->setInterval(5);
    connect(timer, &QTimer::timeout, this, [timer, ready, then] {
        if (!ready())
            return;
        // Stopped before running the continuation, which may handle events itself: a timer still
        // ticking would then run it a second time.
        timer->stop();
        timer->deleteLater();
        then();
    });
    timer->start();
    return timer;
}

void TestFileWork::workRunsOnAnotherThreadWhileEventsGoOn()
{
    BackgroundWork work;
    // Atomic because the timer sets it on this thread while the job reads it on the worker. The
    // plain jobThread pointer is read only after Run has returned.
    std::atomic<bool> eventSeen{false};
    QThread* jobThread = nullptr;
    // The job waits for an event of the calling thread: it ends only if the
    // caller keeps handling events while it runs.
    QTimer::singleShot(20, this, [&] { eventSeen = true; });
    work.Run([&] {
        jobThread = QThread::currentThread();
        while (!eventSeen)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    QVERIFY(eventSeen);
    QVERIFY(jobThread);
    QVERIFY(jobThread != QThread::currentThread());
}

void TestFileWork::workReportsProgressCancelAndErrors()
{
    BackgroundWork work;
    QList<qint64> seen;
    // With the test object as context the lambda runs on the test's own thread, whichever thread
    // reports, so the plain list needs no lock.
    const QMetaObject::Connection watching = connect(&work, &BackgroundWork::ProgressChanged, this, [&](qint64 done, qint64 total) {
        QCOMPARE(total, qint64(100));
        seen << done;
    });
    const ProgressHook hook = work.Hook();
    bool answered = true;
    // Fires only when Run handles events, so the cancel arrives during the run and not before it.
    QTimer::singleShot(0, this, [&] { work.Cancel(); });
    work.Run([&] {
        hook(40, 100);
        // Waits for the cancel, then reports the last progress.
        while (hook(60, 100))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The loop ended on a false answer; asking once more shows that the answer stays false for
        // the rest of the run.
        answered = hook(60, 100);
    });
    QVERIFY(!answered);
    QVERIFY(!seen.isEmpty());
    // Not each report has to arrive: 40 and 60 or 60 alone would both pass. What is required is
    // that the last value comes through and that the values never go down.
    QCOMPARE(seen.last(), qint64(60));
    QVERIFY(std::is_sorted(seen.begin(), seen.end()));

    // A new run starts uncancelled, and what the job throws reaches the caller.
    disconnect(watching);
    // The watcher was disconnected first because it insists on a total of 100, and this run
    // reports 1 of 2.
    bool thrown = false;
    try {
        work.Run([&] {
            // The throw depends on the hook answering true, so a cancel left over from the first
            // run would leave `thrown` false and fail the test.
            if (hook(1, 2))
                throw std::runtime_error("disk on fire");
        });
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QVERIFY(thrown);
}

void TestFileWork::cancelledLoadAndSaveLeaveNothingBehind()
{
    CTarvelDoc source;
    source.m_books.InsertNew(nullptr, false)->m_strName = QStringLiteral("Выпечка");
    // A folder of its own, so the listing further down can be compared with exactly one name.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.tvl"));
    QVERIFY(DocumentFiles::Save(source, path).Succeeded());
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    // The second book makes the document differ from the file; without it, a file wrongly
    // overwritten would look just like the old one.
    source.m_books.InsertNew(nullptr, false)->m_strName = QStringLiteral("Соусы");
    // Answers false from the first report on, which is how a hook asks the work to stop.
    const auto stop = [](qint64, qint64) { return false; };
    const DocumentFiles::Outcome saved = DocumentFiles::Save(source, path, stop);
    // A cancel is an outcome of its own: it does not count as success, yet carries no message to
    // show.
    QVERIFY(saved.cancelled);
    QVERIFY(saved.message.isEmpty());
    QVERIFY(!saved.Succeeded());
    QFile after(path);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), old);
    // Hidden files are listed too, so that a leftover temporary file is found even if its name
    // starts with a dot.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.tvl")});

    CTarvelDoc reread;
    const DocumentFiles::Outcome loaded = DocumentFiles::Load(reread, path, stop);
    QVERIFY(loaded.cancelled);
    QVERIFY(loaded.message.isEmpty());
    QCOMPARE(reread.m_books.m_nCount, 0);
}

void TestFileWork::openShowsProgressTakesNoInputAndCancels()
{
    m_app = std::make_unique<CTarvelApp>();
    QVERIFY(m_app->InitInstance({}));
    CMainFrame* main = m_app->GetMainFrame();
    FileProgressBar* progress = main->GetFileProgress();
    QVERIFY(!progress->isVisible());
    const QByteArray bytes = LargeCollectionBytes();
    QVERIFY(bytes.size() > 5 * 1024 * 1024);
    const QString pipe = StartPipe(bytes);
    QVERIFY(!pipe.isEmpty());

    QString caption;
    bool waitCursor = false;
    int documentsWhileBusy = -1;
    bool modalSeen = false;
    // Runs inside OpenDocumentFile below, while the read waits for the rest of the pipe.
    PollUntil([&] { return progress->isVisible(); }, [&] {
        caption = main->statusBar()->currentMessage();
        waitCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // New from its key and from the toolbar, and closing the window: all held off.
        QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
        if (QAction* action = main->FindAction(ID_FILE_NEW)) {
            for (QObject* widget : action->associatedObjects()) {
                // The action is also attached to the window itself and to menus; the window is
                // left out, and hidden widgets are skipped, which leaves what a user could click
                // now.
                if (auto* button = qobject_cast<QWidget*>(widget); button && button != main && button->isVisible())
                    QTest::mouseClick(button, Qt::LeftButton);
            }
        }
        documentsWhileBusy = int(m_app->GetDocuments().size());
        QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
        // Set after the cancel, so that when the read gets its next bytes the request to stop has
        // already been made.
        m_go = true;
    });
    // Held in a QPointer because the timer deletes itself once it fires. In a passing run it never
    // does, and it is deleted by hand below.
    const QPointer<QTimer> modalWatch = PollUntil([] { return QApplication::activeModalWidget() != nullptr; }, [&] {
        modalSeen = true;
        QApplication::activeModalWidget()->close();
    });

    QVERIFY(!m_app->OpenDocumentFile(pipe));
    QCOMPARE(caption, QStringLiteral("Открытие pipe.tvl"));
    QVERIFY(waitCursor);
    QCOMPARE(documentsWhileBusy, 0);
    QVERIFY(m_app->GetDocuments().empty());
    QVERIFY(!progress->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    // A cancel is no failure: no message, and the file is not made a recent one.
    QTest::qWait(50);
    QVERIFY(!modalSeen);
    delete modalWatch.data();
    QVERIFY(m_app->GetRecentFiles().Files().isEmpty());

    // Input is taken again afterwards.
    QTest::keyClick(main, Qt::Key_N, Qt::ControlModifier);
    // Exactly one document also shows that the input held off earlier was dropped and not queued:
    // a replayed Ctrl+N or click would have added more.
    QCOMPARE(m_app->GetDocuments().size(), size_t(1));
}

void TestFileWork::slowStartShowsTheWindowWhileReading()
{
    const QByteArray bytes = LargeCollectionBytes();
    const QString pipe = StartPipe(bytes);
    QVERIFY(!pipe.isEmpty());
    m_app = std::make_unique<CTarvelApp>();
    bool shownWhileReading = false;
    // The main frame is asked for first because the timer starts before InitInstance, and there is
    // no window until that has made one.
    PollUntil([&] { return m_app->GetMainFrame() && m_app->GetMainFrame()->GetFileProgress()->isVisible(); },
              [&] {
                  shownWhileReading = m_app->GetMainFrame()->isVisible();
                  m_go = true;
              });
    QVERIFY(m_app->InitInstance({pipe}));
    QVERIFY(shownWhileReading);
    QVERIFY(m_app->GetMainFrame()->isVisible());
    QCOMPARE(m_app->GetDocuments().size(), size_t(1));
    const CTarvelDoc* doc = m_app->GetDocuments().front().get();
    QCOMPARE(doc->GetTitle(), QStringLiteral("pipe.tvl"));
    // The full length shows that the recipe arrived whole although the file came in two parts with
    // a pause between.
    QCOMPARE(doc->m_books.m_pHead->m_recipes.m_pHead->m_strMethod.size(), 5 * 1024 * 1024);
    QVERIFY(m_app->GetMainFrame()->ActiveChildFrame());
}

void TestFileWork::textExportWritesOffTheWindowThread()
{
    m_app = std::make_unique<CTarvelApp>();
    QVERIFY(m_app->InitInstance({}));
    FileProgressBar* progress = m_app->GetMainFrame()->GetFileProgress();
    const QString path = m_dir.filePath(QStringLiteral("export.txt"));
    // Atomic because the window thread sets it while the writing job polls it.
    std::atomic<bool> shown{false};
    QString caption;
    bool cancelOffered = false;
    // The bar counts in thousandths: half of the work is 500.
    PollUntil([&] { return progress->isVisible() && progress->Bar()->value() == 500; }, [&] {
        caption = m_app->GetMainFrame()->statusBar()->currentMessage();
        cancelOffered = progress->CancelButton()->isVisible();
        shown = true;
    });
    WhenModal([path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        dialog->selectFile(path);
        // The cast is needed because QFileDialog makes accept() protected while it is public in
        // QDialog; being virtual, the file dialog's own version still runs.
        static_cast<QDialog*>(dialog)->accept();
    });
    QThread* writerThread = nullptr;
    const bool written = TextFileExport::Run(m_app->GetMainFrame(), QStringLiteral("export.txt"),
                                             [&](QIODevice& file, const ProgressHook& progress) {
        writerThread = QThread::currentThread();
        // The text waits until the window shows its progress, which it can
        // only while the writing is elsewhere.
        progress(1, 2);
        // The limit gives up after 5000 sleeps of at least a millisecond, so a window that never
        // shows the progress fails the test below instead of hanging it.
        for (int waited = 0; !shown && waited < 5000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        file.write("Borscht");
    });
    QVERIFY(written);
    QVERIFY(writerThread != QThread::currentThread());
    QVERIFY(shown);
    QCOMPARE(caption, QStringLiteral("Сохранение export.txt"));
    QVERIFY(cancelOffered);
    QVERIFY(!progress->isVisible());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("Borscht"));
}

void TestFileWork::textWriterReportsRecipesAndStops()
{
    // Recipes long enough that the text reaches the file in several writes.
    RcpBookList books;
    RcpBookNode* book = books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Супы");
    RcpBookNode* chapter = book->m_chapters.InsertNew(nullptr, false);
    chapter->m_strName = QStringLiteral("Холодные");
    // Three recipes go into the book and three into its chapter. Both are cast to RcpBook because
    // a braced list needs one common type.
    for (RcpBook* folder : {static_cast<RcpBook*>(book), static_cast<RcpBook*>(chapter)}) {
        for (int i = 0; i < 3; ++i)
            folder->m_recipes.InsertNew(nullptr, false)->m_strMethod = QString(700 * 1024, QLatin1Char('x'));
    }
    // The seventh recipe, in a second book: 3 + 3 + 1 is the total of 7 checked below, which
    // counts recipes and neither books nor chapters.
    books.InsertNew(nullptr, false)->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Щи");

    QBuffer plain;
    plain.open(QIODevice::WriteOnly);
    WriteCollectionText(plain, books);
    QBuffer reported;
    reported.open(QIODevice::WriteOnly);
    QList<std::pair<qint64, qint64>> seen;
    WriteCollectionText(reported, books, QString(), [&](qint64 done, qint64 total) {
        seen.append({done, total});
        return true;
    });
    // Watching the progress must not change the text that is written.
    QCOMPARE(reported.data(), plain.data());
    QVERIFY(seen.size() > 2);
    for (qsizetype i = 0; i < seen.size(); ++i) {
        QCOMPARE(seen[i].second, qint64(7));
        QVERIFY(i == 0 || seen[i].first >= seen[i - 1].first);
    }
    QVERIFY(seen.first().first < 7);
    QCOMPARE(seen.last().first, qint64(7));

    // A stop asked for at the first report ends the export there.
    QBuffer stopped;
    stopped.open(QIODevice::WriteOnly);
    bool cancelled = false;
    try {
        // This export covers the first book alone, with its chapter: 3 + 3 recipes make a total of
        // 6, so the hook answers false. With any other total it would run to the end and
        // `cancelled` would stay false.
        WriteBookText(stopped, *book, [](qint64, qint64 total) { return total != 6; });
    } catch (...) {
        cancelled = WasCancelled(std::current_exception());
    }
    QVERIFY(cancelled);
    // The six long recipes hold about 4.3 million characters. Staying under half the full text
    // shows that the writer stopped early and did not merely report a cancel at the end.
    QVERIFY(stopped.size() < plain.size() / 2);
}

// Saves from a separate document and opens the file through a new application, so the result has a
// path and no unsaved changes of the test's making. The application owns the document returned;
// null means that a step failed.
CTarvelDoc* TestFileWork::OpenSavedCollection(const QString& name)
{
    CTarvelDoc source;
    RcpBookNode* book = source.m_books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Супы");
    book->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Борщ");
    const QString path = m_dir.filePath(name);
    if (!DocumentFiles::Save(source, path).Succeeded())
        return nullptr;
    m_app = std::make_unique<CTarvelApp>();
    if (!m_app->InitInstance({}))
        return nullptr;
    return m_app->OpenDocumentFile(path);
}

void TestFileWork::WhenHeld(HeldFileSystem& files, const std::function<void()>& then)
{
    FileProgressBar* progress = m_app->GetMainFrame()->GetFileProgress();
    // Both conditions matter: the worker must have reached the held file system, and the bar must
    // be up so that its button can take a click. The file system is captured by reference and has
    // to outlive the wait.
    PollUntil([&files, progress] { return files.IsHolding() && progress->isVisible(); }, then);
}

void TestFileWork::ClickThroughWindow(QWidget* widget)
{
    QWidget* top = widget->window();
    // The point is given in the window's coordinates: for an 80 by 24 button at (300, 500) the
    // center (39, 11) becomes (339, 511). Clicking the widget directly would bypass the window's
    // own handling of input.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, widget->mapTo(top, widget->rect().center()));
}

void TestFileWork::CountMessages()
{
    m_nMessages = 0;
    m_pMessageWatch = new QTimer(this);
    m_pMessageWatch->setInterval(5);
    connect(m_pMessageWatch, &QTimer::timeout, this, [this] {
        // Other modal widgets, such as a file dialog, are left alone.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++m_nMessages;
            box->close();
        }
    });
    m_pMessageWatch->start();
}

void TestFileWork::StopCountingMessages()
{
    // A message comes, if at all, right after the work.
    QTest::qWait(50);
    delete m_pMessageWatch.data();
}

void TestFileWork::cancelledTextExportKeepsTheOldFile()
{
    CTarvelDoc* doc = OpenSavedCollection(QStringLiteral("soups.tvl"));
    QVERIFY(doc);
    const QString path = m_dir.filePath(QStringLiteral("soups.txt"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old text");
    old.close();

    HeldFileSystem files;
    files.Hold();
    bool cancelOffered = false;
    WhenHeld(files, [&] {
        QPushButton* cancel = m_app->GetMainFrame()->GetFileProgress()->CancelButton();
        cancelOffered = cancel->isVisible();
        // Counting starts here and not before the command, because the watch would otherwise close
        // the dialog's question about replacing the file and count it as a message.
        CountMessages();
        ClickThroughWindow(cancel);
        // Released after the click, so the worker goes on with the cancel already requested.
        files.Release();
    });
    WhenModal([path](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        dialog->selectFile(path);
        // Replacing the file is what the user wants.
        AnswerMessageBox(QMessageBox::Yes);
        static_cast<QDialog*>(dialog)->accept();
    });
    QVERIFY(m_app->GetMainFrame()->ExecuteCommand(ID_CONVERT_TO_TEXT));
    StopCountingMessages();

    QVERIFY(cancelOffered);
    QCOMPARE(m_nMessages, 0);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old text"));
    // The pattern takes in names with something added before or after, as a temporary file might
    // have, and leaves out what other tests put in the shared folder.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*soups*")}, QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("soups.tvl"), QStringLiteral("soups.txt")}));
}

void TestFileWork::cancelButtonWorksByMouseAndKeyboard_data()
{
    // Keys pressed once the held save shows its progress, the mouse when none.
    QTest::addColumn<QList<int>>("keys");
    QTest::newRow("mouse click") << QList<int>{};
    QTest::newRow("Tab, Space") << QList<int>{Qt::Key_Tab, Qt::Key_Space};
    QTest::newRow("Tab, Return") << QList<int>{Qt::Key_Tab, Qt::Key_Return};
    QTest::newRow("Shift+Tab, Enter") << QList<int>{Qt::Key_Backtab, Qt::Key_Enter};
    QTest::newRow("Esc") << QList<int>{Qt::Key_Escape};
}

void TestFileWork::cancelButtonWorksByMouseAndKeyboard()
{
    QFETCH(QList<int>, keys);
    CTarvelDoc* doc = OpenSavedCollection(QStringLiteral("cancel.tvl"));
    QVERIFY(doc);
    CMainFrame* main = m_app->GetMainFrame();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    // Needs an active window, as there is no focus widget without one. It is compared at the end
    // to see that the focus returns from the Cancel button.
    QWidget* focusBefore = QApplication::focusWidget();
    QVERIFY(focusBefore);
    QFile file(doc->GetPathName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Gives the save something to change, so the unchanged bytes afterwards prove that nothing was
    // written.
    doc->m_books.m_pHead->m_strName = QStringLiteral("Щи");
    doc->SetModifiedFlag();

    HeldFileSystem files;
    files.Hold();
    WhenHeld(files, [&] {
        if (keys.isEmpty())
            ClickThroughWindow(main->GetFileProgress()->CancelButton());
        // Sent to the window and not to the button, so Tab really has to move the focus to Cancel
        // before Space or Return can press it.
        for (int key : keys)
            QTest::keyClick(main->windowHandle(), Qt::Key(key));
        files.Release();
    });
    CountMessages();
    QVERIFY(!m_app->DoFileSave(doc));
    StopCountingMessages();

    QCOMPARE(m_nMessages, 0);
    // A cancelled save must not clear the flag, or the changes could be lost without a question on
    // closing.
    QVERIFY(doc->IsModified());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(QApplication::focusWidget(), focusBefore);
}

void TestFileWork::saveWritesTheRecordsOfItsStart_data()
{
    QTest::addColumn<bool>("saveAs");
    QTest::newRow("save") << false;
    QTest::newRow("save as") << true;
}

void TestFileWork::saveWritesTheRecordsOfItsStart()
{
    QFETCH(bool, saveAs);
    CTarvelDoc* doc = OpenSavedCollection(QStringLiteral("race.tvl"));
    QVERIFY(doc);
    CLeftView* tree = m_app->GetMainFrame()->ActiveChildFrame()->GetTreePane();
    const QModelIndex book = tree->model()->index(0, 0);
    // Looks the editor up anew on each call and passes over hidden ones, since an editor that was
    // closed may still exist for a while before it is deleted.
    const auto labelEditor = [tree]() -> QLineEdit* {
        for (QLineEdit* editor : tree->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    };
    // The save is asked for while the label is still being typed.
    tree->SelectItem(book);
    tree->EditLabel(book);
    QVERIFY(labelEditor());
    labelEditor()->setText(QStringLiteral("Щи"));

    const QString target = saveAs ? m_dir.filePath(QStringLiteral("race-as.tvl")) : doc->GetPathName();
    HeldFileSystem files;
    files.Hold();
    // Both flags start at the value that fails the test, so it cannot pass if the step during the
    // save never runs.
    bool editorOpenWhileSaving = true;
    bool lateEditorClosed = false;
    WhenHeld(files, [&] {
        // By now the save must have closed the editor and taken over its text; the file is
        // expected to hold the name typed there.
        editorOpenWhileSaving = labelEditor() != nullptr;
        // A label editor that opens, then loses its focus to another window,
        // while the worker is about to read the records.
        tree->EditLabel(book);
        if (QLineEdit* late = labelEditor()) {
            late->setText(QStringLiteral("Поздно"));
            late->clearFocus();
            // Where the window was not active, the editor never had the focus.
            if (labelEditor() == late) {
                QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                QApplication::sendEvent(late, &focusOut);
            }
            // Set inside the check for an editor: the late one has to open and then close, and a
            // refusal to open it would fail the test.
            lateEditorClosed = !labelEditor();
        }
        files.Release();
    });
    if (saveAs) {
        WhenModal([target](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile(target);
            static_cast<QDialog*>(dialog)->accept();
        });
    }
    QVERIFY(saveAs ? m_app->DoSaveAs(doc) : m_app->DoFileSave(doc));
    QVERIFY(!editorOpenWhileSaving);
    QVERIFY(lateEditorClosed);

    CTarvelDoc reread;
    QVERIFY(DocumentFiles::Load(reread, target).Succeeded());
    QCOMPARE(reread.m_books.m_pHead->m_strName, QStringLiteral("Щи"));
    // The late edit was refused: the window shows what the file holds.
    QCOMPARE(doc->m_books.m_pHead->m_strName, QStringLiteral("Щи"));
    QCOMPARE(book.data().toString(), QStringLiteral("Щи"));

    // Anything that marks the document changed during a save keeps it so.
    files.Hold();
    // The flag is set once before the save and again while it is held. The save succeeds, but
    // clearing the flag at its end would hide the second change, which the file may not contain.
    WhenHeld(files, [&] {
        doc->SetModifiedFlag();
        files.Release();
    });
    doc->SetModifiedFlag();
    QVERIFY(m_app->DoFileSave(doc));
    QVERIFY(doc->IsModified());
}

void TestFileWork::savedPicturesReadFromTheFileWritten()
{
    CTarvelDoc source;
    RcpBookNode* book = source.m_books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Супы");
    RcpRecipeExtras extras;
    extras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/png"), QByteArray(3000, 'p')));
    book->m_recipes.InsertNew(nullptr, false)->SetExtras(&extras);
    const QString path = m_dir.filePath(QStringLiteral("pictured.tvl"));
    QVERIFY(DocumentFiles::Save(source, path).Succeeded());
    m_app = std::make_unique<CTarvelApp>();
    QVERIFY(m_app->InitInstance({}));
    CTarvelDoc* doc = m_app->OpenDocumentFile(path);
    QVERIFY(doc);
    doc->SetModifiedFlag();
    QVERIFY(m_app->DoFileSave(doc));
    // The version read is gone: the picture reads from the file written.
    const RcpPicture& picture = doc->m_books.m_pHead->m_recipes.m_pHead->GetExtras()->m_pictures.front();
    struct stat held;
    struct stat onDisk;
    // The descriptor tells which file the picture holds open, the path which file is there now.
    // Had the picture kept a replaced version open, the two inode numbers would differ.
    QVERIFY(::fstat(picture.Source()->Descriptor(), &held) == 0);
    QVERIFY(::stat(QFile::encodeName(path).constData(), &onDisk) == 0);
    QCOMPARE(held.st_ino, onDisk.st_ino);
    QCOMPARE(picture.Bytes(), QByteArray(3000, 'p'));
}

void TestFileWork::closingTheWindowMeanwhile_data()
{
    // A save stops at once; an export that cannot be stopped says the window
    // closes once it is done, and writes its file.
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("statusAfterClose");
    // The empty text means that the status is not checked for this row. It has to come before the
    // export row, which leaves closing.mmf in the shared folder, while this one expects no such
    // file.
    QTest::newRow("save") << int(ID_FILE_SAVE) << QString();
    QTest::newRow("Meal-Master export") << int(ID_EXPORT_MMF)
                                        << QStringLiteral("Tarvel closes as soon as this is done.");
}

void TestFileWork::closingTheWindowMeanwhile()
{
    QFETCH(int, command);
    QFETCH(QString, statusAfterClose);
    CTarvelDoc* doc = OpenSavedCollection(QStringLiteral("closing.tvl"));
    QVERIFY(doc);
    CMainFrame* main = m_app->GetMainFrame();
    QFile file(doc->GetPathName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    doc->m_books.m_pHead->m_strName = QStringLiteral("Щи");
    doc->SetModifiedFlag();
    const QString exported = m_dir.filePath(QStringLiteral("closing.mmf"));
    // The export asks for a file name first; the save already has its path and shows no dialog.
    if (command == ID_EXPORT_MMF) {
        WhenModal([exported](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile(exported);
            static_cast<QDialog*>(dialog)->accept();
        });
    }

    HeldFileSystem files;
    files.Hold();
    QString status;
    WhenHeld(files, [&] {
        // As the window system delivers a click on the close button
        // (sendEvent would make it the program's own).
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(main->windowHandle(), &close);
        // Read while the work is still held, since the status may change once it is done.
        status = main->statusBar()->currentMessage();
        files.Release();
    });
    QString question;
    WhenMessageBox([&](QMessageBox* box) {
        question = box->text();
        QVERIFY(box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Cancel)->click();
    });
    // Run from the event loop, as a menu runs it.
    bool ended = false;
    QTimer::singleShot(0, this, [&] {
        main->ExecuteCommand(command);
        ended = true;
    });
    QTRY_VERIFY(ended);
    if (!statusAfterClose.isEmpty())
        QCOMPARE(status, statusAfterClose);
    // Waited for separately: the postponed close may ask its question after the command has
    // returned.
    QTRY_VERIFY(!question.isEmpty());
    QVERIFY2(question.startsWith(QStringLiteral("Save changes to ")), qPrintable(question));
    // Cancel keeps the program and the changes.
    QVERIFY(main->isVisible());
    // Holds for both rows: the save was stopped by the close, and an export to another format does
    // not save the collection.
    QVERIFY(doc->IsModified());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    QCOMPARE(QFileInfo::exists(exported), command == ID_EXPORT_MMF);
}

QTEST_MAIN(TestFileWork)
#include "tst_filework.moc"
