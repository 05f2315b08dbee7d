#include "model/ModelFixtures.h"

#include "storage/BackupRotation.h"
#include "storage/CollectionLock.h"
#include "storage/FileException.h"
#include "storage/FileStamp.h"
#include "storage/FileSystemCalls.h"
#include "storage/OutputFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>

namespace {

// The system's calls, but for those made to fail: links, and files made
// under a folder.
class ScriptedCalls : public FileSystemCalls
{
public:
    int linkError = 0;  // for links made under the backups folder
    QByteArray createUnder;
    int createError = 0;
    std::atomic<bool> waitingForLock{false};

    int Open(const char* path, int flags, mode_t mode) override
    {
        const bool creates = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
        if (creates && createError != 0 && QByteArray(path).startsWith(createUnder)) {
            errno = createError;
            return -1;
        }
        return FileSystemCalls::Open(path, flags, mode);
    }
    int LinkOpenFile(int fd, const char* path) override
    {
        if (linkError != 0 && QFile::decodeName(path).startsWith(BackupRotation::Root())) {
            errno = linkError;
            return -1;
        }
        return FileSystemCalls::LinkOpenFile(fd, path);
    }
    int Lock(int fd) override
    {
        waitingForLock = true;
        return FileSystemCalls::Lock(fd);
    }
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}


QString Save(const QString& path, const QString& name, BackupRotation* backups, FileSystemCalls* calls = nullptr)
{
    RcpBookList books;
    AddBook(books, name);
    CollectionWriteOptions options;
    options.backups = backups;
    options.calls = calls;
    try {
        WriteCollectionFile(path, books, options);
    } catch (const FileException& e) {
        return DescribeFileError(e);
    }
    return QString();
}

QString BookOf(const QString& path)
{
    RcpBookList books;
    try {
        ReadCollectionFile(path, books);
    } catch (...) {
        return DescribeOpenFailure(std::current_exception());
    }
    return Dump(books);
}

ino_t InodeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

mode_t ModeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

class TestBackups : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QTemporaryDir m_dir;

private slots:
    void init()
    {
        QVERIFY(m_home.isValid() && m_dir.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.path() + "/data"));
        QDir(m_home.path()).removeRecursively();
        QDir().mkpath(m_home.path());
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // Saves one after another keep the versions they replaced, newest first,
    // at most as many as asked.
    void keepsNewest_data()
    {
        QTest::addColumn<int>("keep");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("off") << 0 << QStringList();
        QTest::newRow("one") << 1 << QStringList{"v4[|]"};
        QTest::newRow("three") << 3 << QStringList{"v4[|]", "v3[|]", "v2[|]"};
        QTest::newRow("more than saved") << 9 << QStringList{"v4[|]", "v3[|]", "v2[|]", "v1[|]"};
    }
    void keepsNewest()
    {
        QFETCH(int, keep);
        QFETCH(QStringList, kept);
        const QString path = m_dir.filePath("c.tvl");
        BackupRotation backups(keep);
        // The first save replaces nothing.
        for (int v = 1; v <= 5; ++v) {
            QCOMPARE(Save(path, QString("v%1").arg(v), &backups), QString());
            QCOMPARE(backups.Failure(), QString());
        }
        QStringList found;
        for (const QString& backup : BackupRotation::List(path))
            found << BookOf(backup);
        QCOMPARE(found, kept);
        QCOMPARE(BookOf(path), QString("v5[|]"));
        if (keep > 0) {
            QCOMPARE(ModeOf(m_home.path() + "/data/tarvel"), mode_t(0700));
            QCOMPARE(ModeOf(BackupRotation::FolderFor(path)), mode_t(0700));
            QVERIFY(BackupRotation::TimeOf(BackupRotation::List(path).first()).isValid());
        } else {
            QVERIFY(!QFileInfo::exists(m_home.path() + "/data"));
        }
    }

    // A save that replaces the file by a rename links the old one; where
    // links fail, or the file is rewritten in place, the bytes are copied.
    void linkOrCopy_data()
    {
        QTest::addColumn<int>("linkError");
        QTest::addColumn<bool>("inPlace");
        QTest::addColumn<bool>("linked");
        QTest::newRow("link") << 0 << false << true;
        QTest::newRow("other file system") << int(EXDEV) << false << false;
        QTest::newRow("links refused") << int(EPERM) << false << false;
        QTest::newRow("in place") << 0 << true << false;
    }
    void linkOrCopy()
    {
        QFETCH(int, linkError);
        QFETCH(bool, inPlace);
        QFETCH(bool, linked);
        const QString path = m_dir.filePath("c.tvl");
        QCOMPARE(Save(path, "old", nullptr), QString());
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        const ino_t oldInode = InodeOf(path);
        ScriptedCalls calls;
        calls.linkError = linkError;
        if (inPlace) {
            calls.createUnder = QFile::encodeName(m_dir.path());
            calls.createError = EACCES;
        }
        BackupRotation backups(5);
        QCOMPARE(Save(path, "new", &backups, &calls), QString());
        QCOMPARE(backups.Failure(), QString());
        QCOMPARE(BookOf(path), QString("new[|]"));
        QCOMPARE(InodeOf(path) == oldInode, inPlace);
        const QStringList list = BackupRotation::List(path);
        QCOMPARE(list, QStringList{backups.Made()});
        QCOMPARE(backups.MadeByLink(), linked);
        QCOMPARE(BookOf(list.first()), QString("old[|]"));
        QCOMPARE(InodeOf(list.first()) == oldInode, linked);
        QCOMPARE(ModeOf(list.first()), linked ? mode_t(0640) : mode_t(0600));
        // No temporary copy is left behind.
        QCOMPARE(QDir(BackupRotation::FolderFor(path)).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // A backups folder that takes no file still lets the save happen, and
    // says why once.
    void unwritableFolderStillSaves()
    {
        const QString path = m_dir.filePath("c.tvl");
        BackupRotation backups(5);
        QCOMPARE(Save(path, "v1", &backups), QString());
        QCOMPARE(Save(path, "v2", &backups), QString());
        const QString folder = BackupRotation::FolderFor(path);
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        // The superuser writes there all the same: the calls refuse for it.
        ScriptedCalls calls;
        calls.linkError = EACCES;
        calls.createUnder = QFile::encodeName(folder);
        calls.createError = EACCES;
        QCOMPARE(Save(path, "v3", &backups, &calls), QString());
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(BookOf(path), QString("v3[|]"));
        QCOMPARE(backups.Failure(), QString("No backup of %1 was kept: Permission denied.").arg(path));
        QCOMPARE(BackupRotation::List(path).size(), 1);
        QCOMPARE(Save(path, "v4", &backups), QString());
        QCOMPARE(backups.Failure(), QString());
        QCOMPARE(BackupRotation::List(path).size(), 2);
    }

    // Files of one name in two folders keep their backups apart; a link to
    // the file shares the file's.
    void folderPerFile()
    {
        QVERIFY(QDir(m_dir.path()).mkpath("a") && QDir(m_dir.path()).mkpath("b"));
        const QString a = m_dir.filePath("a/c.tvl");
        const QString b = m_dir.filePath("b/c.tvl");
        QCOMPARE(Save(a, "a", nullptr), QString());
        QCOMPARE(Save(b, "b", nullptr), QString());
        QVERIFY(QFile::link(a, m_dir.filePath("link.tvl")));
        QVERIFY(BackupRotation::FolderFor(a) != BackupRotation::FolderFor(b));
        QVERIFY(QFileInfo(BackupRotation::FolderFor(a)).fileName().startsWith("c.tvl-"));
        QCOMPARE(BackupRotation::FolderFor(m_dir.filePath("link.tvl")), BackupRotation::FolderFor(a));
    }

    // The backups folders are the program's own: a link there, or a folder
    // others may write in, is neither followed nor changed; the save goes
    // on without a backup and says so.
    void oddFolderIsRefused_data()
    {
        QTest::addColumn<QString>("odd");
        QTest::newRow("file's folder is a link") << "folder link";
        QTest::newRow("backups is a link") << "backups link";
        QTest::newRow("others may write in it") << "shared";
    }
    void oddFolderIsRefused()
    {
        QFETCH(QString, odd);
        const QString path = m_dir.filePath("c.tvl");
        QCOMPARE(Save(path, "v1", nullptr), QString());
        const QString folder = BackupRotation::FolderFor(path);
        QVERIFY(QDir().mkpath(m_home.path() + "/data/tarvel"));
        QString outside = m_dir.filePath("outside");
        if (odd == "folder link") {
            QVERIFY(QDir().mkpath(BackupRotation::Root()));
            QVERIFY(QFile::link(outside, folder));
        } else if (odd == "backups link") {
            QVERIFY(QFile::link(m_dir.path(), BackupRotation::Root()));
            outside = m_dir.filePath(QFileInfo(folder).fileName());
        } else {
            outside = folder;
        }
        QVERIFY(QDir().mkpath(outside));
        QCOMPARE(::chmod(QFile::encodeName(outside).constData(), 01777), 0);
        const QStringList theirs{"2020-01-01_00-00-00Z.tvl", "2020-01-02_00-00-00Z.tvl", "2020-01-03_00-00-00Z.tvl"};
        for (const QString& name : theirs) {
            QFile file(outside + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("theirs");
        }

        BackupRotation backups(1);
        QCOMPARE(Save(path, "v2", &backups), QString());
        QCOMPARE(BookOf(path), QString("v2[|]"));
        QVERIFY2(backups.Failure().startsWith(QString("No backup of %1 was kept: ").arg(path)), qPrintable(backups.Failure()));
        QCOMPARE(backups.Made(), QString());
        QCOMPARE(QDir(outside).entryList(QDir::Files | QDir::Hidden), theirs);
        QCOMPARE(ModeOf(outside), mode_t(01777));
        QCOMPARE(BackupRotation::List(path), QStringList());
    }

    // Backups go by when they were made: names from the future (a clock set
    // wrong, files put there) neither push out the backup just made nor are
    // removed, and names that do not parse are no backups.
    void rotationGoesByWhenMade()
    {
        const QString path = m_dir.filePath("c.tvl");
        BackupRotation backups(2);
        QCOMPARE(Save(path, "v1", &backups), QString());
        QCOMPARE(Save(path, "v2", &backups), QString());
        const QString folder = BackupRotation::FolderFor(path);
        const QStringList future{"2099-01-01_00-00-00Z.tvl", "2099-01-01_00-00-00Z_01.tvl"};
        const QStringList unparsed{"2024-13-45_99-99-99Z.tvl", "2001-01-01_00-00-00Z.tvl\n"};
        for (const QString& name : future + unparsed) {
            QFile file(folder + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("planted");
        }
        for (int v = 3; v <= 5; ++v) {
            QCOMPARE(Save(path, QString("v%1").arg(v), &backups), QString());
            QVERIFY2(QFileInfo::exists(backups.Made()), qPrintable(backups.Made()));
        }
        QStringList found;
        for (const QString& backup : BackupRotation::List(path))
            if (!future.contains(QFileInfo(backup).fileName()))
                found << BookOf(backup);
        QCOMPARE(found, QStringList({"v4[|]", "v3[|]"}));
        for (const QString& name : future + unparsed)
            QVERIFY2(QFileInfo::exists(folder + "/" + name), qPrintable(name));
    }

    // A save that expects the version it last saw leaves another one alone.
    void changedFileIsLeftAlone()
    {
        const QString path = m_dir.filePath("c.tvl");
        QCOMPARE(Save(path, "mine", nullptr), QString());
        const FileStamp seen = FileStamp::Of(path);
        RcpBookList other;
        AddBook(other, "theirs");
        QVERIFY(QFile::remove(path));
        WriteCollectionFile(path, other);
        const QByteArray theirs = ReadAll(path);
        QVERIFY(FileStamp::Of(path) != seen);

        RcpBookList books;
        AddBook(books, "again");
        CollectionWriteOptions options;
        options.expected = &seen;
        QVERIFY_THROWS_EXCEPTION(FileException, WriteCollectionFile(path, books, options));
        QCOMPARE(ReadAll(path), theirs);

        const FileStamp now = FileStamp::Of(path);
        FileStamp written;
        options.expected = &now;
        options.written = &written;
        WriteCollectionFile(path, books, options);
        QCOMPARE(BookOf(path), QString("again[|]"));
        QCOMPARE(written, FileStamp::Of(path));
    }

    // A lock held on the file keeps a save waiting until it goes; a save
    // handed that lock does not wait for it.
    void heldLock()
    {
        const QString path = m_dir.filePath("c.tvl");
        QCOMPARE(Save(path, "old", nullptr), QString());
        const int held = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);

        RcpBookList mine;
        AddBook(mine, "mine");
        CollectionWriteOptions options;
        options.heldLockFd = held;
        WriteCollectionFile(path, mine, options);
        QCOMPARE(BookOf(path), QString("mine[|]"));
        ::close(held);

        const int again = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        QCOMPARE(::flock(again, LOCK_EX), 0);
        ScriptedCalls calls;
        QString otherMessage = "<not saved>";
        std::thread other([&] { otherMessage = Save(path, "other", nullptr, &calls); });
        while (!calls.waitingForLock)
            std::this_thread::yield();
        QCOMPARE(BookOf(path), QString("mine[|]"));
        ::close(again);
        other.join();
        QCOMPARE(otherMessage, QString());
        QCOMPARE(BookOf(path), QString("other[|]"));
    }

    // A file that does not exist yet is made for the save's lock, so that
    // another save or import of the name waits and then finds what the first
    // wrote; a save that ends unwritten takes the file away again.
    void newFileTakesTurns()
    {
        const QString source = m_dir.filePath("source.tvl");
        QCOMPARE(Save(source, "first", nullptr), QString());
        const QByteArray bytes = ReadAll(source);
        const QString path = m_dir.filePath("new.tvl");
        ScriptedCalls calls;
        QString seen = "<not locked>";
        std::unique_ptr<std::thread> other;
        {
            OutputFile file(path);
            QIODevice& device = file.Open();
            other = std::make_unique<std::thread>([&] {
                const CollectionLock lock(QFile::encodeName(path), calls, true);
                seen = lock.Fd() >= 0 && !lock.MadeFile() ? BookOf(path) : "<made anew>";
            });
            while (!calls.waitingForLock)
                std::this_thread::yield();
            QCOMPARE(device.write(bytes), bytes.size());
            file.Commit();
        }
        other->join();
        QCOMPARE(seen, QString("first[|]"));

        const QString unwritten = m_dir.filePath("unwritten.tvl");
        {
            OutputFile file(unwritten);
            file.Open();
            QVERIFY(QFileInfo::exists(unwritten));
        }
        QVERIFY(!QFileInfo::exists(unwritten));
    }
};

QTEST_GUILESS_MAIN(TestBackups)
#include "tst_backups.moc"
