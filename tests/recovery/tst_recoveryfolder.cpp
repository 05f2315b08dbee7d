#include "RecoveryFixtures.h"

#include "recovery/RecoveryLeftovers.h"
#include "recovery/RecoverySession.h"
#include "recovery/SessionLock.h"
#include "storage/CollectionFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QtEndian>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The recovery folder is the program's own: what is odd there is refused,
// never followed or waited on, and listing what dead sessions left reads
// little and changes nothing.

namespace {

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

mode_t ModeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool Exists(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

ino_t InodeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

JournalEncoder::Header Untitled()
{
    JournalEncoder::Header header;
    header.title = QStringLiteral("Без имени");
    return header;
}

// A process id nobody has now: one of a process that ended.
qint64 DeadPid()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    process.waitForFinished();
    return process.processId() > 0 ? process.processId() : 999999;
}

} // namespace

class TestRecoveryFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_strFolder;

    QString In(const QString& name) const { return m_strFolder + QLatin1Char('/') + name; }

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        QDir(m_root.path()).removeRecursively();
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_root.path() + "/state"));
        m_strFolder = RecoverySession::DefaultFolder();
        QVERIFY(QDir().mkpath(m_strFolder));
        QCOMPARE(::chmod(QFile::encodeName(m_strFolder).constData(), 0700), 0);
    }

    // A lock or journal that is a pipe, or a link, is set aside with one
    // note, and its session is not offered; what a link leads to stays as it
    // was.
    void oddFilesAreSetAside_data()
    {
        QTest::addColumn<QString>("odd");
        QTest::addColumn<QString>("kind");
        QTest::newRow("journal is a pipe") << "sdead-1.tvj" << "pipe";
        QTest::newRow("journal links to a pipe") << "sdead-1.tvj" << "link to pipe";
        QTest::newRow("journal links to a journal elsewhere") << "sdead-1.tvj" << "link to journal";
        QTest::newRow("lock is a pipe") << "sdead.lock" << "pipe";
        QTest::newRow("lock links to a pipe") << "sdead.lock" << "link to pipe";
    }
    void oddFilesAreSetAside()
    {
        QFETCH(QString, odd);
        QFETCH(QString, kind);
        const QByteArray journal = LeftoverJournal(Untitled());
        if (odd.endsWith(".lock"))
            WriteAll(In("sdead-1.tvj"), journal);
        const QString elsewhere = m_root.filePath("elsewhere");
        if (kind == "pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(In(odd)).constData(), 0600), 0);
        } else if (kind == "link to pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(elsewhere).constData(), 0600), 0);
            QVERIFY(QFile::link(elsewhere, In(odd)));
        } else {
            WriteAll(elsewhere, journal);
            QVERIFY(QFile::link(elsewhere, In(odd)));
        }
        QStringList notes;
        const std::vector<RecoveryLeftovers::Entry> entries = RecoveryLeftovers::Find(m_strFolder, "sown", &notes);
        QCOMPARE(entries.size(), size_t(0));
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().contains(In(odd)), qPrintable(notes.first()));
        QVERIFY(!Exists(In(odd)));
        QVERIFY(Exists(In(odd + ".set-aside")));
        if (kind == "link to journal") {
            QFile file(elsewhere);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), journal);
        }
        // Said once: the next start finds nothing odd.
        notes.clear();
        RecoveryLeftovers::Find(m_strFolder, "sown", &notes);
        QCOMPARE(notes, QStringList());
    }

    // A base that is a pipe is not waited on: the changes are made on an
    // empty collection and the window gets no file name.
    void pipeBaseIsNotWaitedOn()
    {
        const QString file = m_root.filePath("c.tvl");
        RcpBookList books;
        BuildBase(books);
        WriteCollectionFile(file, books);
        JournalEncoder::Header header;
        header.path = file;
        header.title = QStringLiteral("c.tvl");
        header.baseName = QStringLiteral("sdead-1.tvl");
        WriteAll(In("sdead-1.tvj"), LeftoverJournal(header));
        QCOMPARE(::mkfifo(QFile::encodeName(In("sdead-1.tvl")).constData(), 0600), 0);
        const std::vector<RecoveryLeftovers::Entry> entries = RecoveryLeftovers::Find(m_strFolder, "sown");
        QCOMPARE(entries.size(), size_t(1));
        RcpBookList recovered;
        bool baseMissing = false;
        const JournalReader::Result result = RecoveryLeftovers::Recover(entries.front(), recovered, &baseMissing);
        QVERIFY(baseMissing);
        QVERIFY2(result.damage.contains("missing or damaged"), qPrintable(result.damage));
        QVERIFY(!RecoveryLeftovers::FileMatchesBase(entries.front()));
    }

    // A recovery folder, or the program's folder above it, that is a link
    // or that others may write in is neither changed nor written in: no
    // recovery data is kept, and the session says why.
    void oddFolderIsRefused_data()
    {
        QTest::addColumn<QString>("odd");
        QTest::newRow("recovery is a link") << "recovery link";
        QTest::newRow("tarvel is a link") << "tarvel link";
        QTest::newRow("others may write in it") << "shared";
    }
    void oddFolderIsRefused()
    {
        QFETCH(QString, odd);
        QString shared = m_root.filePath("shared");
        QDir(m_strFolder).removeRecursively();
        if (odd == "recovery link") {
            QVERIFY(QDir().mkpath(shared));
            QVERIFY(QFile::link(shared, m_strFolder));
        } else if (odd == "tarvel link") {
            QVERIFY(QDir().mkpath(shared + "/recovery"));
            QDir(m_root.path() + "/state/tarvel").removeRecursively();
            QVERIFY(QFile::link(shared, m_root.path() + "/state/tarvel"));
            QCOMPARE(::chmod(QFile::encodeName(shared + "/recovery").constData(), 0700), 0);
        } else {
            QVERIFY(QDir().mkpath(m_strFolder));
            shared = m_strFolder;
        }
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        {
            RecoverySession session;
            QVERIFY(!session.IsReady());
            QVERIFY2(session.Failure().startsWith("No recovery data is kept: "), qPrintable(session.Failure()));
            session.StartJournal(session.NewJournalPath(), Untitled());
            session.Wait();
            QStringList notes;
            QCOMPARE(RecoveryLeftovers::Find(m_strFolder, session.Id(), &notes).size(), size_t(0));
        }
        QCOMPARE(ModeOf(shared), mode_t(01777));
        QCOMPARE(QDir(shared).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
    }

    // Only a journal's ends are read to list it: one of a terabyte (sparse)
    // is listed with its last change; restoring it would need more memory
    // than there is, so it is set aside and said, not tried again.
    void hugeJournalIsReadOnlyAtItsEnds()
    {
        const QByteArray journal = LeftoverJournal(Untitled(), true, 123456);
        // The last record, the commit, goes a terabyte on.
        qsizetype lastAt = 8;
        for (qsizetype at = 8; at < journal.size();) {
            lastAt = at;
            at += 8 + qsizetype(qFromLittleEndian<quint32>(journal.constData() + at));
        }
        const QByteArray last = journal.mid(lastAt);
        {
            QFile file(In("sdead-1.tvj"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(journal.left(journal.size() - last.size()));
            QVERIFY(file.seek((qint64(1) << 40) - last.size()));
            file.write(last);
        }
        std::vector<RecoveryLeftovers::Entry> entries = RecoveryLeftovers::Find(m_strFolder, "sown");
        QCOMPARE(entries.size(), size_t(1));
        QVERIFY(entries.front().scan.headerRead);
        QCOMPARE(entries.front().scan.header.title, Untitled().title);
        QCOMPARE(entries.front().scan.lastChange, qint64(123456));
        QCOMPARE(entries.front().size, qint64(1) << 40);

        RcpBookList books;
        const JournalReader::Result result = RecoveryLeftovers::Recover(entries.front(), books);
        QVERIFY(!result.headerRead);
        QVERIFY2(result.damage.contains("set aside"), qPrintable(result.damage));
        entries.clear();
        QVERIFY(!Exists(In("sdead-1.tvj")));
        QCOMPARE(RecoveryLeftovers::Find(m_strFolder, "sown").size(), size_t(0));
    }

    // Listing what many dead sessions left takes each one's lock without
    // writing anything: their lock files stay the files they were while the
    // entries are held, and go with them. A live session is passed over.
    void listingChangesNothing()
    {
        const QByteArray dead = QByteArray::number(DeadPid()) + "\ntarvel\n" + QSysInfo::machineHostName().toUtf8() + '\n';
        std::vector<ino_t> inodes;
        const int sessions = 200;
        for (int i = 0; i < sessions; ++i) {
            const QString session = QStringLiteral("s%1").arg(i, 4, 10, QLatin1Char('0'));
            WriteAll(In(session + ".lock"), dead);
            WriteAll(In(session + "-1.tvj"), LeftoverJournal(Untitled(), true, 1000 + i));
            inodes.push_back(InodeOf(In(session + ".lock")));
        }
        RecoverySession live;
        QVERIFY(live.IsReady());
        const QString liveJournal = live.NewJournalPath();
        WriteAll(liveJournal, LeftoverJournal(Untitled()));
        {
            const std::vector<RecoveryLeftovers::Entry> entries = RecoveryLeftovers::Find(m_strFolder, "sown");
            QCOMPARE(entries.size(), size_t(sessions));
            for (int i = 0; i < sessions; ++i) {
                const QString lock = In(QStringLiteral("s%1.lock").arg(i, 4, 10, QLatin1Char('0')));
                QCOMPARE(InodeOf(lock), inodes[size_t(i)]);
                QFile file(lock);
                QVERIFY(file.open(QIODevice::ReadOnly));
                QCOMPARE(file.readAll(), dead);
                QCOMPARE(entries[size_t(i)].scan.lastChange, qint64(1000 + i));
            }
            // Taken: a second look, as another start makes, finds none free.
            QCOMPARE(RecoveryLeftovers::Find(m_strFolder, "sother").size(), size_t(0));
        }
        QVERIFY(!Exists(In("s0000.lock")));
        QVERIFY(Exists(liveJournal));
    }
};

QTEST_GUILESS_MAIN(TestRecoveryFolder)
#include "tst_recoveryfolder.moc"
