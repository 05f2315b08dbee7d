#include "RecoveryFixtures.h"
#include "support/ModalDriver.h"

#include "recovery/ui/RecoveryDlg.h"
#include "storage/PrivateFolder.h"
#include "app/TarvelApp.h"
#include "document/TarvelDoc.h"
#include "history/ChangeRecipeStep.h"
#include "history/DeleteStep.h"
#include "history/InsertStep.h"
#include "history/MoveStep.h"
#include "history/RenameStep.h"
#include "history/SortStep.h"
#include "storage/CollectionFile.h"
#include "recovery/RecoveryLeftovers.h"
#include "recovery/RecoverySession.h"
#include "document/CollectionModel.h"
#include "document/DocumentRecovery.h"
#include "app/MainFrame.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <csignal>
#include <sys/stat.h>
#include <cstdio>
#include <memory>

// The program's windows run in a child process (this test's own binary,
// started with "child"), which edits a collection as the panes do and is
// killed with SIGKILL; the test then starts the program again in-process and
// recovers. The child writes each state its window showed to states/N.

namespace {

QString Folders(const QString& root, const char* name) { return root + QLatin1Char('/') + QLatin1String(name); }

void UseFolders(const QString& root)
{
    qputenv("HOME", root.toLocal8Bit());
    qputenv("XDG_STATE_HOME", Folders(root, "state").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", Folders(root, "config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", Folders(root, "data").toLocal8Bit());
}

// One edit as the panes make it, through the document's history.
bool Edit(CTarvelDoc& doc, QRandomGenerator& random)
{
    CollectionEdit& edit = doc.GetModel()->Edit();
    std::vector<CollectionFolder*> folders;
    std::vector<CollectionFolder*> pending{&edit.Root()};
    std::vector<RecipeNode*> recipes;
    while (!pending.empty()) {
        CollectionFolder* f = pending.back();
        pending.pop_back();
        if (!f->IsRoot())
            folders.push_back(f);
        recipes.insert(recipes.end(), f->m_recipes.begin(), f->m_recipes.end());
        for (auto& c : f->m_chapters)
            pending.push_back(c.get());
    }
    const auto folder = [&] { return folders[random.bounded(int(folders.size()))]; };
    const auto recipe = [&] { return recipes[random.bounded(int(recipes.size()))]; };
    const QString name = QStringLiteral("Правка %1").arg(random.bounded(100000));
    switch (random.bounded(8)) {
    case 0: {
        TakenRow row;
        row.recipe = std::make_unique<RecipeNode>();
        row.recipe->m_strName = name;
        return doc.PushStep(std::make_unique<InsertStep>(edit, InsertStep::addRecipe, folder()->m_pBook, -1, std::move(row)));
    }
    case 1:
        return doc.PushStep(std::make_unique<RenameStep>(edit, HistoryStep::Item{folder()->m_pBook, nullptr}, name));
    case 2: {
        if (recipes.empty())
            return false;
        // Large, so that the kills often fall into a write.
        RecipeNode values;
        values.m_strName = name;
        values.m_strMethod = QString(200000 + int(random.bounded(100000)), QChar(u'щ'));
        return doc.PushStep(std::make_unique<ChangeRecipeStep>(edit, recipe(), values));
    }
    case 3:
        return !recipes.empty() && recipes.size() > 3
            && doc.PushStep(std::make_unique<DeleteStep>(edit, HistoryStep::Item{nullptr, recipe()}, false));
    case 4:
        return doc.PushStep(std::make_unique<SortStep>(edit, folder()->m_pBook));
    case 5: {
        if (recipes.empty())
            return false;
        CollectionFolder* to = folder();
        const HistoryStep::Item moved{nullptr, recipe()};
        return doc.PushStep(std::make_unique<MoveStep>(edit, moved, to->m_pBook, to->ChapterCount(), moved));
    }
    case 6:
        if (!doc.CanUndo())
            return false;
        doc.Undo();
        return true;
    default:
        if (!doc.CanRedo())
            return false;
        doc.Redo();
        return true;
    }
}

// Leaves in folder, as entry n of a session that is gone, the journal of
// one change to file: its first book renamed.
void LeaveEntry(const QString& folder, const QString& file, const QString& name, int n)
{
    RecoverySession session(folder);
    CTarvelDoc doc;
    ReadCollectionFile(file, doc.m_books);
    doc.SetPathName(file);
    auto* recovery = new DocumentRecovery(doc, session, 3600);
    CollectionEdit& edit = doc.GetModel()->Edit();
    QVERIFY(doc.PushStep(std::make_unique<RenameStep>(edit, HistoryStep::Item{doc.m_books.m_pHead, nullptr}, name)));
    recovery->Flush();
    session.Wait();
    const QString journal = recovery->JournalPath();
    const QString gone = QStringLiteral("%1/s1x000000-%2").arg(folder).arg(n);
    QVERIFY(QFile::rename(journal, gone + QLatin1String(RecoverySession::kJournalSuffix)));
    QVERIFY(QFile::rename(RecoverySession::BasePath(journal), gone + QLatin1String(RecoverySession::kBaseSuffix)));
}

int RunChild(int argc, char** argv)
{
    // child ROOT FILE EDITS SEED
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Morvane Software"));
    QApplication::setApplicationName(QStringLiteral("Tarvel"));
    const QString root = QString::fromLocal8Bit(argv[2]);
    const int edits = QByteArray(argv[4]).toInt();
    QRandomGenerator random(QByteArray(argv[5]).toUInt());
    CTarvelApp tarvel;
    if (!tarvel.InitInstance({QString::fromLocal8Bit(argv[3])}))
        return 2;
    QCoreApplication::processEvents();
    CTarvelDoc* doc = tarvel.GetDocuments().front().get();
    const auto keepState = [&](int n) {
        QSaveFile file(QStringLiteral("%1/states/%2").arg(root).arg(n));
        file.open(QIODevice::WriteOnly);
        file.write(Dump(doc->m_books).toUtf8());
        file.commit();
        std::printf("state %d\n", n);
        std::fflush(stdout);
    };
    QDir().mkpath(root + QStringLiteral("/states"));
    keepState(0);
    int n = 0;
    for (int i = 0; i < edits || edits < 0; ++i) {
        if (!Edit(*doc, random))
            continue;
        // Kept before the window is back in its event loop, where it shows
        // the change and the journal can first get it.
        keepState(++n);
        QTest::qWait(int(random.bounded(40)));
    }
    // Longer than the autosave delay: the journal gets everything, then the
    // writer is waited for.
    QTest::qWait(2500);
    tarvel.GetRecoverySession()->Wait();
    std::printf("synced\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

class TestCrashRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init() { ForgetModalWatches(); }
    void recoversWhatWasShown();
    void fileOverwrittenInPlace();
    void actsOnChosenRows_data();
    void actsOnChosenRows();
    void killedAtRandomMoments();
    void fileNameOnlyFromItsBase_data();
    void fileNameOnlyFromItsBase();
    void oddFileIsSaidOnce();
    void oneWindowPerFile_data();
    void oneWindowPerFile();

private:
    // Starts the child on a new collection in a new home; returns its last
    // state number once it printed until (or the line it printed).
    struct Child {
        std::unique_ptr<QTemporaryDir> home;
        QString file;
        std::unique_ptr<QProcess> process;
        int lastState = -1;
    };
    std::unique_ptr<Child> StartChild(int edits, quint32 seed);
    static bool ReadUntil(Child& child, const QByteArray& line, int timeoutMs);
    static void Kill(Child& child);
    // Starts the program in-process in the child's home and answers the
    // recovery dialog, if it comes, with the button text; returns the
    // recovered document. listed: the number of entries offered, -1 for no
    // dialog captioned "Восстановление".
    CTarvelDoc* Restart(CTarvelApp& tarvel, const QString& button, int* listed = nullptr);
    static QString State(const Child& child, int n);
    static QStringList RecoveryFiles(const Child& child);

    int m_nStarts = 0;
};

void TestCrashRecovery::initTestCase()
{
    QApplication::setOrganizationName(QStringLiteral("Morvane Software"));
    QApplication::setApplicationName(QStringLiteral("Tarvel"));
}

std::unique_ptr<TestCrashRecovery::Child> TestCrashRecovery::StartChild(int edits, quint32 seed)
{
    auto child = std::make_unique<Child>();
    child->home = std::make_unique<QTemporaryDir>();
    const QString root = child->home->path();
    QDir().mkpath(Folders(root, "config") + QStringLiteral("/Morvane Software"));
    QFile settings(Folders(root, "config") + QStringLiteral("/Morvane Software/Tarvel.ini"));
    settings.open(QIODevice::WriteOnly);
    settings.write("[Options]\nAutosaveSeconds=1\n");
    settings.close();
    child->file = root + QStringLiteral("/Рецепты.tvl");
    RcpBookList books;
    BuildBase(books);
    WriteCollectionFile(child->file, books);

    child->process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), root);
    env.insert(QStringLiteral("XDG_STATE_HOME"), Folders(root, "state"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), Folders(root, "config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), Folders(root, "data"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child->process->setProcessEnvironment(env);
    child->process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child->process->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("child"), root, child->file, QString::number(edits), QString::number(seed)});
    return child;
}

bool TestCrashRecovery::ReadUntil(Child& child, const QByteArray& line, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        while (child.process->canReadLine()) {
            const QByteArray got = child.process->readLine().trimmed();
            if (got.startsWith("state "))
                child.lastState = got.mid(6).toInt();
            if (got == line || (line.isEmpty() && got.startsWith("state ")))
                return true;
        }
        if (child.process->state() == QProcess::NotRunning)
            return false;
        child.process->waitForReadyRead(50);
    }
    return false;
}

void TestCrashRecovery::Kill(Child& child)
{
    ::kill(pid_t(child.process->processId()), SIGKILL);
    child.process->waitForFinished(10000);
    while (child.process->canReadLine()) {
        const QByteArray got = child.process->readLine().trimmed();
        if (got.startsWith("state "))
            child.lastState = got.mid(6).toInt();
    }
}

QString TestCrashRecovery::State(const Child& child, int n)
{
    QFile file(QStringLiteral("%1/states/%2").arg(child.home->path()).arg(n));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList TestCrashRecovery::RecoveryFiles(const Child& child)
{
    return QDir(Folders(child.home->path(), "state") + QStringLiteral("/tarvel/recovery"))
        .entryList(QDir::Files | QDir::Hidden);
}

CTarvelDoc* TestCrashRecovery::Restart(CTarvelApp& tarvel, const QString& button, int* listed)
{
    // A start that offered nothing leaves its watch behind: it must neither
    // answer a later start's dialog nor touch what this one has gone with.
    struct Seen {
        bool answered = false;
        int listed = -1;
    };
    auto seen = std::make_shared<Seen>();
    const int start = ++m_nStarts;
    WhenModal([this, seen, button, start](QWidget* modal) {
        if (start != m_nStarts)
            return;
        auto* dialog = qobject_cast<CRecoveryDlg*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        seen->answered = dialog->windowTitle() == QStringLiteral("Восстановление");
        seen->listed = dialog->GetList()->topLevelItemCount();
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->text().remove(QLatin1Char('&')) == button)
                b->click();
        // A kill inside a write leaves a cut journal, which the program
        // reports in a message box once the windows are up.
        WhenMessageBox([](QMessageBox* box) {
            qInfo("recovery report: %s", qPrintable(box->text()));
            if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
        }, 20000);
    }, 10000);
    if (!tarvel.InitInstance({}))
        return nullptr;
    // The offer comes once the window is up; its dialog is answered inside.
    QTest::qWait(200);
    if (listed)
        *listed = seen->answered ? seen->listed : -1;
    return tarvel.GetDocuments().empty() ? nullptr : tarvel.GetDocuments().front().get();
}

void TestCrashRecovery::recoversWhatWasShown()
{
    auto child = StartChild(25, 7);
    QVERIFY(ReadUntil(*child, "synced", 60000));
    UseFolders(child->home->path());
    // The owner is alive: no other instance takes its data.
    {
        RecoverySession other;
        QVERIFY(RecoveryLeftovers::Find(other.Folder(), other.Id()).empty());
    }
    Kill(*child);
    QVERIFY(child->lastState > 5);
    const QString shown = State(*child, child->lastState);
    QVERIFY(shown != State(*child, 0));

    {
        // "Позже" keeps it for the next start.
        CTarvelApp later;
        int listed = 0;
        QCOMPARE(Restart(later, QStringLiteral("Позже"), &listed), nullptr);
        QCOMPARE(listed, 1);
    }
    CTarvelApp tarvel;
    CTarvelDoc* doc = Restart(tarvel, QStringLiteral("Восстановить"));
    QVERIFY(doc);
    QCOMPARE(Dump(doc->m_books), shown);
    QVERIFY(doc->IsModified());
    QCOMPARE(doc->GetPathName(), child->file);

    // Saving writes the original file and leaves no recovery data behind.
    QVERIFY(tarvel.DoFileSave(doc));
    RcpBookList saved;
    ReadCollectionFile(child->file, saved);
    QCOMPARE(Dump(saved), shown);
    tarvel.GetRecoverySession()->Wait();
    for (const QString& name : RecoveryFiles(*child))
        QVERIFY2(!name.endsWith(QLatin1String(".tvj")), qPrintable(name));
}

void TestCrashRecovery::fileOverwrittenInPlace()
{
    // Another program writes into the open file (cp over it keeps the file
    // and replaces its bytes), then the window is killed: its changes are
    // made again on the version it read, never on the new bytes.
    auto child = StartChild(25, 7);
    QVERIFY(ReadUntil(*child, "synced", 60000));
    const QString shown = State(*child, child->lastState);
    RcpBookList other;
    BuildBase(other);
    for (RcpBookNode* book = other.m_pHead; book; book = book->m_pNext) {
        RecipeNode* first = book->m_recipes.m_pHead;
        book->m_recipes.Unlink(first);
        delete first;
    }
    const QString otherFile = child->home->path() + QStringLiteral("/other.tvl");
    WriteCollectionFile(otherFile, other);
    QCOMPARE(QProcess::execute(QStringLiteral("cp"), {otherFile, child->file}), 0);
    QTest::qWait(300);
    Kill(*child);
    UseFolders(child->home->path());

    CTarvelApp tarvel;
    CTarvelDoc* doc = Restart(tarvel, QStringLiteral("Восстановить"));
    QVERIFY(doc);
    QCOMPARE(Dump(doc->m_books), shown);
    RcpBookList onDisk;
    ReadCollectionFile(child->file, onDisk);
    QCOMPARE(Dump(onDisk), Dump(other));
}

void TestCrashRecovery::actsOnChosenRows_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("restore") << "Восстановить";
    QTest::newRow("discard") << "Удалить";
}

void TestCrashRecovery::actsOnChosenRows()
{
    // Of two collections left, only the one selected is recovered or
    // discarded; the other is offered again at the next start.
    QFETCH(QString, button);
    QTemporaryDir home;
    UseFolders(home.path());
    const QString folder = RecoverySession::DefaultFolder();
    QVERIFY(RecoverySession::OpenFolder(folder, true));
    QStringList files;
    for (const QString& name : {QStringLiteral("Первая"), QStringLiteral("Вторая")}) {
        files << QStringLiteral("%1/%2.tvl").arg(home.path(), name);
        RcpBookList books;
        BuildBase(books);
        WriteCollectionFile(files.back(), books);
        LeaveEntry(folder, files.back(), name, int(files.size()));
    }

    CTarvelApp tarvel;
    int asked = 0;
    WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<CRecoveryDlg*>(modal);
        QVERIFY(dialog);
        QTreeWidget* list = dialog->GetList();
        QCOMPARE(list->selectedItems().size(), 2);
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            list->topLevelItem(row)->setSelected(list->topLevelItem(row)->text(0) == files[1]);
        WhenMessageBox([&](QMessageBox* box) {
            ++asked;
            box->button(QMessageBox::Yes)->click();
        });
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->text().remove(QLatin1Char('&')) == button)
                b->click();
    }, 10000);
    QVERIFY(tarvel.InitInstance({}));
    QTest::qWait(200);
    if (button == QStringLiteral("Восстановить")) {
        QCOMPARE(tarvel.GetDocuments().size(), size_t(1));
        CTarvelDoc* doc = tarvel.GetDocuments().front().get();
        QCOMPARE(doc->GetPathName(), files[1]);
        QCOMPARE(doc->m_books.m_pHead->m_strName.ToString(), QStringLiteral("Вторая"));
    } else {
        QCOMPARE(asked, 1);
        QVERIFY(tarvel.GetDocuments().empty());
    }
    const std::vector<RecoveryLeftovers::Entry> left =
        RecoveryLeftovers::Find(folder, tarvel.GetRecoverySession()->Id());
    QCOMPARE(left.size(), size_t(1));
    QCOMPARE(left.front().scan.header.path, files[0]);
}

void TestCrashRecovery::killedAtRandomMoments()
{
    // Killed anywhere, also while the journal is being written, the
    // recovery is a state the window showed, never a mix.
    QRandomGenerator random(2026);
    int recoveredRounds = 0;
    for (int round = 0; round < 6; ++round) {
        auto child = StartChild(-1, 100 + quint32(round));
        QVERIFY(ReadUntil(*child, "state 0", 30000));
        QTest::qWait(700 + int(random.bounded(2500)));
        Kill(*child);
        UseFolders(child->home->path());
        QStringList states;
        for (int n = 0; n <= child->lastState + 1; ++n)
            states << State(*child, n);
        {
            CTarvelApp tarvel;
            CTarvelDoc* doc = Restart(tarvel, QStringLiteral("Восстановить"));
            // Killed before anything was written: nothing to offer, the
            // file as it was is what the user has.
            const QString recovered = doc ? Dump(doc->m_books) : State(*child, 0);
            recoveredRounds += doc ? 1 : 0;
            QVERIFY2(states.contains(recovered),
                     qPrintable(QStringLiteral("round %1: %2 states, recovered %3 lines").arg(round).arg(states.size())
                                    .arg(recovered.count(QLatin1Char('\n')))));
        }
        // A clean exit leaves nothing behind but the lock of nobody.
        for (const QString& name : RecoveryFiles(*child))
            QVERIFY2(!name.endsWith(QLatin1String(".tvj")) && !name.endsWith(QLatin1String(".tvl")), qPrintable(name));
    }
    QVERIFY(recoveredRounds > 0);
}

// A recovered window is saved under the name in its journal's header only
// when that file is still the saved version the base was made from: a
// header says whatever its bytes say.
void TestCrashRecovery::fileNameOnlyFromItsBase_data()
{
    QTest::addColumn<QString>("named");
    QTest::addColumn<bool>("kept");
    QTest::newRow("the base's file") << "c.tvl" << true;
    QTest::newRow("another file") << "notes.txt" << false;
    QTest::newRow("a file changed since") << "changed.tvl" << false;
}

void TestCrashRecovery::fileNameOnlyFromItsBase()
{
    QFETCH(QString, named);
    QFETCH(bool, kept);
    QTemporaryDir home;
    UseFolders(home.path());
    const QString folder = Folders(home.path(), "state") + QStringLiteral("/tarvel/recovery");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    RcpBookList books;
    BuildBase(books);
    const QString file = home.filePath(QStringLiteral("c.tvl"));
    WriteCollectionFile(file, books);
    WriteCollectionFile(home.filePath(QStringLiteral("changed.tvl")), books);
    const QString base = folder + QStringLiteral("/sdead-1.tvl");
    QVERIFY(QFile::copy(named == QLatin1String("c.tvl") ? file : home.filePath(QStringLiteral("changed.tvl")), base));
    {
        RcpBookList other;
        other.InsertNew(nullptr, false)->m_strName = QStringLiteral("другая");
        WriteCollectionFile(home.filePath(QStringLiteral("changed.tvl")), other);
        QFile notes(home.filePath(QStringLiteral("notes.txt")));
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("not a collection");
    }
    JournalEncoder::Header header;
    header.path = home.filePath(named);
    header.title = named;
    header.baseName = QStringLiteral("sdead-1.tvl");
    header.baseSize = QFileInfo(base).size();
    header.baseModified = QFileInfo(base).lastModified().toMSecsSinceEpoch();
    QFile journal(folder + QStringLiteral("/sdead-1.tvj"));
    QVERIFY(journal.open(QIODevice::WriteOnly));
    journal.write(LeftoverJournal(header));
    journal.close();

    CTarvelApp tarvel;
    CTarvelDoc* doc = Restart(tarvel, QStringLiteral("Восстановить"));
    QVERIFY(doc);
    QVERIFY(doc->IsModified());
    QCOMPARE(doc->GetPathName(), kept ? header.path : QString());
}

// A recovery file that is a pipe is set aside, and the start says so once
// in the status bar.
void TestCrashRecovery::oddFileIsSaidOnce()
{
    QTemporaryDir home;
    UseFolders(home.path());
    const QString folder = Folders(home.path(), "state") + QStringLiteral("/tarvel/recovery");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QString journal = folder + QStringLiteral("/sdead-1.tvj");
    QCOMPARE(::mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
    {
        CTarvelApp tarvel;
        QVERIFY(tarvel.InitInstance({}));
        QTest::qWait(100);
        const QString message = tarvel.GetMainFrame()->statusBar()->currentMessage();
        QVERIFY2(message.contains(journal) && message.contains(QLatin1String("set aside")), qPrintable(message));
        tarvel.OnAppExit();
    }
    CTarvelApp again;
    QVERIFY(again.InitInstance({}));
    QTest::qWait(100);
    QVERIFY(!again.GetMainFrame()->statusBar()->currentMessage().contains(QLatin1String("set aside")));
    again.OnAppExit();
}

// A recovered collection takes the place of a window of its file that has
// nothing unsaved, the file named on the command line too; beside one with
// changes of its own it opens untitled. Open then finds the one window.
void TestCrashRecovery::oneWindowPerFile_data()
{
    QTest::addColumn<bool>("onCommandLine");
    QTest::addColumn<bool>("modified");
    QTest::newRow("named on the command line") << true << false;
    QTest::newRow("open, unmodified") << false << false;
    QTest::newRow("open, with changes") << false << true;
}

void TestCrashRecovery::oneWindowPerFile()
{
    QFETCH(bool, onCommandLine);
    QFETCH(bool, modified);
    QTemporaryDir home;
    UseFolders(home.path());
    const QString folder = RecoverySession::DefaultFolder();
    QVERIFY(RecoverySession::OpenFolder(folder, true));
    const QString file = home.filePath(QStringLiteral("x.tvl"));
    RcpBookList books;
    BuildBase(books);
    WriteCollectionFile(file, books);
    const QString onDisk = books.m_pHead->m_strName.ToString();
    LeaveEntry(folder, file, QStringLiteral("Восстановленная"), 1);

    const auto answer = [](const QString& button) {
        WhenModal([button](QWidget* modal) {
            for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
                if (b->text().remove(QLatin1Char('&')) == button)
                    b->click();
        }, 10000);
    };
    CTarvelApp tarvel;
    CTarvelDoc* first = nullptr;
    if (onCommandLine) {
        answer(QStringLiteral("Восстановить"));
        QVERIFY(tarvel.InitInstance({file}));
        QTest::qWait(200);
    } else {
        answer(QStringLiteral("Позже"));
        QVERIFY(tarvel.InitInstance({}));
        QTest::qWait(200);
        QVERIFY(tarvel.GetDocuments().empty());
        first = tarvel.OpenDocumentFile(file);
        QVERIFY(first);
        first->SetModifiedFlag(modified);
        answer(QStringLiteral("Восстановить"));
        tarvel.OfferRecovery();
    }

    const auto& docs = tarvel.GetDocuments();
    QCOMPARE(docs.size(), size_t(modified ? 2 : 1));
    CTarvelDoc* recovered = docs.back().get();
    QCOMPARE(recovered->m_books.m_pHead->m_strName.ToString(), QStringLiteral("Восстановленная"));
    QVERIFY(recovered->IsModified());
    QCOMPARE(tarvel.GetMainFrame()->FramesOf(recovered).size(), size_t(1));
    QCOMPARE(recovered->GetPathName(), modified ? QString() : file);
    if (modified) {
        QCOMPARE(docs.front().get(), first);
        QCOMPARE(first->GetPathName(), file);
        QCOMPARE(first->m_books.m_pHead->m_strName.ToString(), onDisk);
    }
    CTarvelDoc* owner = modified ? first : recovered;
    QCOMPARE(tarvel.OpenDocumentFile(file), owner);
    QCOMPARE(docs.size(), size_t(modified ? 2 : 1));
    for (const auto& doc : docs)
        doc->SetModifiedFlag(false);
    tarvel.OnAppExit();
}

int main(int argc, char** argv)
{
    if (argc > 5 && QByteArray(argv[1]) == "child")
        return RunChild(argc, argv);
    QApplication app(argc, argv);
    TestCrashRecovery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_crashrecovery.moc"
