#include "recovery/RecoverySession.h"

#include "model/Crc32.h"
#include "recovery/SessionLock.h"
#include "storage/FileSystemCalls.h"
#include "storage/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Write may take only part of the data: of 10 bytes it may accept 6, and the next turn offers the
// other 4. An interrupted call is repeated, and a result of 0 counts as failure, since repeating
// it could loop for ever.
bool WriteAll(FileSystemCalls& calls, int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = calls.Write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// A picture's bytes from where they lie, a piece at a time. Bytes that
// cannot be read go as zeros, so the records after them stay in place (the
// one that holds them then fails its CRC and its group is not made again).
bool WritePicture(FileSystemCalls& calls, int fd, const RcpPicture& picture);

// The system's own calls. The writer thread never takes the process-wide
// ones: a test may put its own in their place for a save, and take them away
// again, while the writer is busy.
FileSystemCalls& WriterCalls()
{
    static FileSystemCalls calls;
    return calls;
}

// A new name made by a rename or a link is an entry in the folder, so syncing the file alone would
// not make it last through a crash. A bare file name has the current folder synced.
bool SyncFolderOf(const QByteArray& path)
{
    const int slash = path.lastIndexOf('/');
    const QByteArray folder = slash > 0 ? path.left(slash) : QByteArray(".");
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    FileSystemCalls& calls = WriterCalls();
    const bool synced = calls.SyncFolder(fd) == 0;
    calls.Close(fd);
    return synced;
}

// Writes target as a new file, 0600: fill writes the bytes into a temporary
// beside it, which is synced and renamed over target, and the folder synced;
// nothing of a failed write stays behind.
bool WriteSynced(const QByteArray& target, const std::function<bool(int fd)>& fill)
{
    FileSystemCalls& calls = WriterCalls();
    const QByteArray temp = target + ".new";
    // Made anew: whatever had the name is not written through.
    calls.Unlink(temp.constData());
    const int fd = calls.Open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = fill(fd) && calls.DataSync(fd) == 0;
    ok = calls.Close(fd) == 0 && ok;
    ok = ok && calls.Rename(temp.constData(), target.constData()) == 0 && SyncFolderOf(target);
    if (!ok)
        calls.Unlink(temp.constData());
    return ok;
}

bool WritePicture(FileSystemCalls& calls, int fd, const RcpPicture& picture)
{
    if (!picture.IsInSource())
        return WriteAll(calls, fd, picture.BytesInMemory().constData(), picture.BytesInMemory().size());
    constexpr qint64 kPiece = qint64(1) << 20;
    std::vector<char> piece(size_t(std::min(kPiece, std::max<qint64>(picture.Size(), 1))));
    quint32 crc = 0;
    for (qint64 done = 0; done < picture.Size();) {
        const qint64 n = std::min<qint64>(qint64(piece.size()), picture.Size() - done);
        if (!picture.Source()->ReadAt(picture.Offset() + done, piece.data(), n))
            std::fill(piece.begin(), piece.end(), '\0');
        crc = Crc32(piece.data(), n, crc);
        if (!WriteAll(calls, fd, piece.data(), n))
            return false;
        done += n;
    }
    if (crc != picture.Crc())
        qWarning("A picture kept for recovery could not be read");
    return true;
}

} // namespace

namespace {

QString StateHome()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state;
}

} // namespace

std::unique_ptr<PrivateFolder> RecoverySession::OpenFolder(const QString& folder, bool make)
{
    const QString state = QDir::cleanPath(StateHome());
    const QString clean = QDir::cleanPath(folder);
    if (clean.startsWith(state + QLatin1Char('/')))
        return std::make_unique<PrivateFolder>(state, clean.mid(state.size() + 1).split(QLatin1Char('/')), make);
    const int slash = int(clean.lastIndexOf(QLatin1Char('/')));
    return std::make_unique<PrivateFolder>(slash > 0 ? clean.left(slash) : QStringLiteral("/"),
                                           QStringList{clean.mid(slash + 1)}, make);
}

QString RecoverySession::DefaultFolder()
{
    return StateHome() + QStringLiteral("/tarvel/recovery");
}

QString RecoverySession::SessionOf(const QString& fileName)
{
    // "<session>-<entry>.tvj": the session is everything before the last dash.
    const int dash = int(fileName.lastIndexOf(QLatin1Char('-')));
    // "s4211x00beef-3.tvj" gives "s4211x00beef", and its base gives the same. A lock's name has no
    // dash and gives an empty string.
    return dash > 0 ? fileName.left(dash) : QString();
}

RecoverySession::RecoverySession(const QString& folder)
    : m_strFolder(folder)
{
    m_strId = QStringLiteral("s%1x%2")
                  .arg(::getpid())
                  .arg(QRandomGenerator::global()->generate() % 0x1000000, 6, 16, QLatin1Char('0'));
    m_pFolder = OpenFolder(folder, true);
    QString why = m_pFolder->Failure();
    if (m_pFolder->IsOpen())
        m_pLock = SessionLock::Make(m_pFolder->Fd(), LockName(m_strId), &why);
    m_bReady = m_pLock != nullptr;
    if (!m_bReady)
        m_strFailure = QStringLiteral("No recovery data is kept: %1.").arg(why);
    m_thread = std::thread([this] { Run(); });
}

RecoverySession::~RecoverySession()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    m_pLock.reset();
}

QString RecoverySession::NewJournalPath()
{
    // The counter is raised first, so the first journal ends in "-1.tvj". It is not guarded by the
    // mutex, so paths must be asked for from one thread at a time.
    return m_strFolder + QLatin1Char('/') + m_strId + QLatin1Char('-') + QString::number(++m_nEntries)
        + QLatin1String(kJournalSuffix);
}

QString RecoverySession::BasePath(const QString& journalPath)
{
    // "s4211x00beef-3.tvj" becomes "s4211x00beef-3.tvl".
    QString base = journalPath;
    if (base.endsWith(QLatin1String(kJournalSuffix)))
        base.chop(int(qstrlen(kJournalSuffix)));
    return base + QLatin1String(kBaseSuffix);
}

void RecoverySession::Post(std::function<void()> job)
{
    // Without the session's lock, jobs are dropped silently and nothing is written.
    if (!m_bReady)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_all();
}

void RecoverySession::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || !m_jobs.empty(); });
        // Stopping is considered only once the queue is empty, so jobs posted before the
        // destructor still run.
        if (m_jobs.empty()) {
            if (m_bStop)
                return;
            continue;
        }
        std::function<void()> job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The job has left the queue by now, so this flag is what keeps Wait from returning while
        // it runs. A job must not call Wait itself, or it would wait for its own end.
        m_bBusy = true;
        // The mutex is free during the job, so Post never waits for the disk.
        lock.unlock();
        job();
        lock.lock();
        m_bBusy = false;
        if (m_jobs.empty())
            m_idle.notify_all();
    }
}

void RecoverySession::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_bBusy; });
}

void RecoverySession::KeepBase(const QString& source, const QString& base)
{
    Post([source, base] {
        QFile::remove(base);
        if (!source.isEmpty() && !CloneOrCopy(source, base))
            qWarning("Could not keep %s for recovery", qPrintable(source));
    });
}

void RecoverySession::StartJournal(const QString& journal, const JournalEncoder::Header& header)
{
    Post([journal, header] {
        JournalEncoder::Header h = header;
        if (!h.baseName.isEmpty()) {
            // Read inside the job, after an earlier KeepBase has run. Recover compares these
            // values with the base it finds, and a copied base has a time of its own, so the
            // source would not do. A missing base is noted as -1.
            const QFileInfo base(BasePath(journal));
            h.baseSize = base.exists() ? base.size() : -1;
            h.baseModified = base.exists() ? base.lastModified().toMSecsSinceEpoch() : -1;
        }
        if (!WriteNewFile(journal, JournalEncoder::EncodeHeader(h)))
            qWarning("Could not write %s", qPrintable(journal));
    });
}

void RecoverySession::Append(const QString& journal, JournalEncoder::Committed groups)
{
    auto shared = std::make_shared<const JournalEncoder::Committed>(std::move(groups));
    Post([journal, shared] {
        if (!AppendSynced(journal, *shared))
            qWarning("Could not write %s", qPrintable(journal));
    });
}

void RecoverySession::Remove(const QStringList& paths)
{
    // Queued like the writes, so a removal cannot overtake an append asked for before it.
    Post([paths] {
        for (const QString& path : paths)
            QFile::remove(path);
    });
}

bool RecoverySession::WriteNewFile(const QString& path, const QByteArray& bytes)
{
    return WriteSynced(QFile::encodeName(path), [&bytes](int fd) {
        return WriteAll(WriterCalls(), fd, bytes.constData(), bytes.size());
    });
}

bool RecoverySession::AppendSynced(const QString& path, const JournalEncoder::Committed& groups)
{
    FileSystemCalls& calls = WriterCalls();
    const int fd =
        calls.Open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray& bytes = groups.bytes;
    bool ok = true;
    qsizetype at = 0;
    for (const auto& entry : groups.pictures.entries) {
        ok = ok && WriteAll(calls, fd, bytes.constData() + at, entry.at - at) && WritePicture(calls, fd, entry.picture);
        at = entry.at;
    }
    ok = ok && WriteAll(calls, fd, bytes.constData() + at, bytes.size() - at) && calls.DataSync(fd) == 0;
    return calls.Close(fd) == 0 && ok;
}

bool RecoverySession::CloneOrCopy(const QString& source, const QString& target)
{
    FileSystemCalls& calls = WriterCalls();
    // Non-blocking, so that a pipe put in the collection's place cannot hold
    // the writer; only a regular file is copied.
    const int from = calls.Open(QFile::encodeName(source).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (from < 0)
        return false;
    struct stat st;
    bool ok = ::fstat(from, &st) == 0 && S_ISREG(st.st_mode);
    // Never a link to the file: another program writing into it (cp over
    // it, rsync --inplace) would change the base under the journal.
    ok = ok && WriteSynced(QFile::encodeName(target), [from](int fd) {
        // Where the file system shares blocks (btrfs, XFS), the clone costs
        // no copying, and a later write into the file gets blocks of its own.
        if (::ioctl(fd, FICLONE, from) == 0)
            return true;
        std::vector<char> block(size_t(1) << 20);
        for (;;) {
            const ssize_t n = ::read(from, block.data(), block.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n == 0;
            if (!WriteAll(WriterCalls(), fd, block.data(), n))
                return false;
        }
    });
    calls.Close(from);
    return ok;
}
