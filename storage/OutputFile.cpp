#include "storage/OutputFile.h"

#include "storage/FileByteSource.h"

#include "storage/BackupRotation.h"
#include "storage/CollectionLock.h"
#include "storage/FileException.h"
#include "storage/FileNames.h"
#include "storage/FileSystemCalls.h"
#include "storage/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The file a save really writes: the path with the symbolic links of its last
// component followed. Returns an empty array for a loop.
QByteArray FollowLinks(const QByteArray& path)
{
    QByteArray current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.constData(), target, sizeof target);
        if (n <= 0 || n == ssize_t(sizeof target))
            return current; // opening it reports what is wrong
        QByteArray next(target, qsizetype(n));
        if (!next.startsWith('/'))
            next.prepend(current.left(current.lastIndexOf('/') + 1));
        current = next;
    }
    return QByteArray();
}

QByteArray FolderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

QByteArray NameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

// ".NAME.pPID-TAG.tarvel-save", within NAME_MAX whatever the name's length.
QByteArray TemporaryName(const QByteArray& name)
{
    const QByteArray tag = 'p' + QByteArray::number(qint64(::getpid())) + '-'
        + QByteArray::number(QRandomGenerator::global()->generate() % 0x1000000, 36);
    const qsizetype room = NAME_MAX - 2 - tag.size() - qsizetype(std::strlen(OutputFile::kTempSuffix));
    return '.' + FileNames::Shortened(name, room) + '.' + tag + OutputFile::kTempSuffix;
}

// The process that made a temporary name of ours, or 0 for any other name.
pid_t SaverOf(const char* entry)
{
    QByteArray name(entry);
    const qsizetype suffix = qsizetype(std::strlen(OutputFile::kTempSuffix));
    if (!name.startsWith('.') || !name.endsWith(OutputFile::kTempSuffix))
        return 0;
    name.chop(suffix);
    const QByteArray tag = name.mid(name.lastIndexOf('.') + 1);
    const qsizetype dash = tag.indexOf('-');
    if (!tag.startsWith('p') || dash < 2 || dash == tag.size() - 1)
        return 0;
    bool pidOk = false;
    bool tagOk = false;
    const qint64 pid = tag.mid(1, dash - 1).toLongLong(&pidOk);
    tag.mid(dash + 1).toLongLong(&tagOk, 36);
    return pidOk && tagOk && pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

// Whether the user may write the file by its mode bits. The superuser may
// write any file, but a file without its owner's write bit is one its owner
// protected, so the owner's bits count for the superuser too.
bool ModeLetsUserWrite(const struct stat& st)
{
    const uid_t uid = ::geteuid();
    if (uid == 0 || uid == st.st_uid)
        return st.st_mode & S_IWUSR;
    bool inGroup = ::getegid() == st.st_gid;
    const int count = ::getgroups(0, nullptr);
    if (!inGroup && count > 0) {
        std::vector<gid_t> groups(size_t(count), 0);
        const int got = ::getgroups(count, groups.data());
        for (int i = 0; i < got && !inGroup; ++i)
            inGroup = groups[size_t(i)] == st.st_gid;
    }
    return st.st_mode & (inGroup ? S_IWGRP : S_IWOTH);
}

// Temporary names the signal handler removes: a fixed table, so the handler
// reads it without taking a lock or touching the heap.
constexpr int kSlots = 16;
char g_tempPaths[kSlots][PATH_MAX];
std::atomic<int> g_slotState[kSlots]; // 0 free, 1 being filled, 2 named file may exist
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RemoveTemporariesAndStop(int sig)
{
    for (int i = 0; i < kSlots; ++i) {
        if (g_slotState[i].load() == 2)
            ::unlink(g_tempPaths[i]);
    }
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(sig, &action, nullptr);
    // Delivered with the default action once the handler returns.
    ::raise(sig);
}

// Looked at on every save, not once: the program may change its handlers.
void InstallSignalHandlers()
{
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old;
        // A signal the program ignores or handles itself is left to it.
        if (::sigaction(sig, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL)
            continue;
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = RemoveTemporariesAndStop;
        sigemptyset(&action.sa_mask);
        sigaddset(&action.sa_mask, SIGINT);
        sigaddset(&action.sa_mask, SIGTERM);
        sigaddset(&action.sa_mask, SIGHUP);
        ::sigaction(sig, &action, nullptr);
    }
}

// Puts path where the signal handler finds it; the slot, or -1 when the
// table is full (the file is then only removed by the next save).
int Arm(const QByteArray& path)
{
    InstallSignalHandlers();
    if (path.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        int expected = 0;
        if (g_slotState[i].compare_exchange_strong(expected, 1)) {
            std::memcpy(g_tempPaths[i], path.constData(), size_t(path.size()) + 1);
            g_slotState[i].store(2);
            return i;
        }
    }
    return -1;
}

} // namespace

OutputFile::OutputFile(const QString& path) : OutputFile(path, FileSystemCalls::System())
{
}

OutputFile::OutputFile(const QString& path, FileSystemCalls& calls) : m_strPath(path), m_calls(calls)
{
    m_file.m_strName = path;
}

OutputFile::~OutputFile()
{
    m_file.close();
    if (m_fd >= 0)
        m_calls.Close(m_fd);
    if (!m_temp.isEmpty())
        m_calls.Unlink(m_temp.constData());
    Disarm();
    m_pLock.reset();
}

void OutputFile::Disarm()
{
    if (m_slot >= 0)
        g_slotState[m_slot].store(0);
    m_slot = -1;
}

void OutputFile::Fail(int errnoValue) const
{
    throw FileException(FileException::CauseFromErrno(errnoValue), m_strPath);
}

namespace {

QString StateHome()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state;
}

} // namespace

QString OutputFile::BackupFolder()
{
    return StateHome() + QStringLiteral("/tarvel/backups");
}

QIODevice& OutputFile::Open()
{
    if (m_strPath.isEmpty())
        throw FileException(FileException::badPath, m_strPath);
    m_target = FollowLinks(QFile::encodeName(m_strPath));
    if (m_target.isEmpty())
        throw FileException(FileException::badPath, m_strPath);
    m_folder = FolderOf(m_target);

    struct stat st;
    bool exists = ::stat(m_target.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        throw FileException(FileException::accessDenied, m_strPath);
    if (exists && !S_ISREG(st.st_mode)) {
        m_way = Way::stream;
        m_file.setFileName(QFile::decodeName(m_target));
        errno = 0;
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            const int err = errno;
            if (err != 0)
                throw FileException::FromOpenErrno(err, m_strPath);
            throw FileException(FileException::CauseFromDevice(m_file.error(), 0), m_strPath);
        }
        return m_file;
    }
    if (exists && !ModeLetsUserWrite(st))
        throw FileException(FileException::accessDenied, m_strPath);
    if (m_heldLockFd < 0)
        LockTarget(st, exists);
    if (m_bExpect) {
        struct stat now;
        const int fd = OldFileFd();
        const bool seen = fd >= 0 ? ::fstat(fd, &now) == 0 : ::stat(m_target.constData(), &now) == 0;
        // The file the lock made stands for none.
        if ((seen && !m_bMadeFile ? FileStamp::Of(now) : FileStamp()) != m_expected)
            throw FileException(FileException::changedOnDisk, m_strPath);
    }
    m_bReplacesOld = exists;

    try {
        CreateTemporary(exists ? 0600 : 0666);
    } catch (const FileException& e) {
        // A folder that takes no new file, with a file that may be written.
        if (!exists || e.GetCause() != FileException::accessDenied)
            throw;
        m_fd = m_calls.Open(m_target.constData(), O_RDWR | O_CLOEXEC, 0);
        if (m_fd < 0)
            throw;
        m_way = Way::inPlace;
        m_memory.open(QIODevice::WriteOnly);
        return m_memory;
    }
    RemoveStaleTemporaries();
    if (exists) {
        // Owner first: changing it may clear the set-id bits that the mode restores.
        if (::fchown(m_fd, st.st_uid, st.st_gid) != 0 && ::fchown(m_fd, uid_t(-1), st.st_gid) != 0) {
            // Not the user's to give; the file becomes the user's own.
        }
        KeepMode(st.st_mode & 07777);
    }
    m_file.open(m_fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    return m_file;
}

void OutputFile::LockTarget(struct stat& st, bool& exists)
{
    // A missing file is made for the lock: another save or an import of the
    // same name then waits for this one.
    m_pLock = std::make_unique<CollectionLock>(m_target, m_calls, true);
    if (m_pLock->Error() != 0)
        Fail(m_pLock->Error());
    if (m_pLock->Fd() < 0) {
        m_pLock.reset();
        return; // gone meanwhile, no file may be made, or no locks: the save itself tells
    }
    m_lockFd = m_pLock->Fd();
    m_bMadeFile = m_pLock->MadeFile();
    if (m_bMadeFile)
        return;
    // Perhaps another file by now, made while this save waited.
    if (::fstat(m_lockFd, &st) != 0)
        Fail(errno);
    if (!S_ISREG(st.st_mode) || !ModeLetsUserWrite(st))
        throw FileException(FileException::accessDenied, m_strPath);
    exists = true;
}

void OutputFile::CreateTemporary(mode_t mode)
{
    // An unnamed file leaves nothing behind whatever stops the save; naming
    // it through /proc needs no privilege.
    static const bool canName = ::access("/proc/self/fd", X_OK) == 0;
    if (canName) {
        m_fd = m_calls.Open(m_folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_bUnnamed = true;
            return;
        }
        const int err = errno;
        if (err != EOPNOTSUPP && err != EISDIR && err != EINVAL)
            throw FileException(err == ENOENT ? FileException::badPath : FileException::CauseFromErrno(err), m_strPath);
    }
    const QByteArray name = NameOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temp = m_folder + '/' + TemporaryName(name);
        m_slot = Arm(temp);
        m_fd = m_calls.Open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (m_fd >= 0) {
            m_temp = temp;
            return;
        }
        const int err = errno;
        Disarm();
        errno = err;
        if (err != EEXIST)
            break;
    }
    // The file is created, so a missing entry is a missing folder.
    const int err = errno;
    throw FileException(err == ENOENT ? FileException::badPath : FileException::CauseFromErrno(err), m_strPath);
}

void OutputFile::NameTemporary()
{
    const QByteArray name = NameOf(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray temp = m_folder + '/' + TemporaryName(name);
        m_slot = Arm(temp);
        if (m_calls.LinkOpenFile(m_fd, temp.constData()) == 0) {
            m_temp = temp;
            return;
        }
        const int err = errno;
        Disarm();
        if (err != EEXIST)
            Fail(err);
    }
    Fail(EEXIST);
}

void OutputFile::KeepMode(mode_t wanted)
{
    if (m_calls.ChangeMode(m_fd, wanted) == 0)
        return;
    const int err = errno;
    // Made with mode 0600: a narrower mode than the old one only keeps
    // others out, a wider one would let them in.
    struct stat now;
    if (::fstat(m_fd, &now) != 0 || (now.st_mode & 07777 & ~wanted) != 0)
        Fail(err);
}

void OutputFile::RemoveStaleTemporaries()
{
    DIR* dir = ::opendir(m_folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t pid = SaverOf(entry->d_name);
        if (pid == 0 || pid == ::getpid())
            continue;
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            m_calls.Unlink((m_folder + '/' + entry->d_name).constData());
    }
    ::closedir(dir);
}

void OutputFile::Commit()
{
    if (m_way == Way::stream) {
        m_file.close();
        return;
    }
    if (m_way == Way::inPlace) {
        WriteInPlace();
    } else {
        m_file.close();
        if (m_calls.DataSync(m_fd) != 0)
            Fail(errno);
        if (m_bUnnamed)
            NameTemporary();
    }
    struct stat written;
    if (::fstat(m_fd, &written) == 0) {
        m_written = FileStamp::Of(written);
        m_pWrittenBytes = FileByteSource::Duplicate(m_fd, qint64(written.st_size));
    }
    if (m_way == Way::replace && m_bReplacesOld)
        KeepOld(true);
    const int fd = m_fd;
    m_fd = -1;
    if (m_calls.Close(fd) != 0)
        Fail(errno);
    if (m_way == Way::replace) {
        if (m_calls.Rename(m_temp.constData(), m_target.constData()) != 0)
            Fail(errno);
        m_temp.clear();
        Disarm();
        SyncFolder();
    }
    m_pLock.reset();
    m_lockFd = -1;
}

void OutputFile::KeepOld(bool mayLink)
{
    if (!m_pBackups || m_pBackups->KeepCount() <= 0)
        return;
    // Where no lock could be taken the old file is opened only for this.
    int fd = mayLink ? OldFileFd() : m_fd;
    const bool own = fd < 0;
    if (own)
        fd = ::open(m_target.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        m_pBackups->Keep(m_target, -1, false, m_calls);
        return;
    }
    // An empty file holds no recipes (the one a lock made for a new
    // collection is one): there is nothing to keep.
    struct stat st;
    if (::fstat(fd, &st) != 0 || st.st_size > 0)
        m_pBackups->Keep(m_target, fd, mayLink, m_calls);
    if (own)
        ::close(fd);
}

int OutputFile::Overwrite(const char* data, qint64 size)
{
    // Reserving the room first means a full disk is found before any old byte is gone.
    const int reserved = size > 0 ? ::posix_fallocate(m_fd, 0, off_t(size)) : 0;
    if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
        return reserved;
    for (qint64 done = 0; done < size;) {
        const ssize_t n = m_calls.PWrite(m_fd, data + done, size_t(size - done), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    if (m_calls.Truncate(m_fd, off_t(size)) != 0 || m_calls.DataSync(m_fd) != 0)
        return errno;
    return 0;
}

int OutputFile::OverwriteFrom(int fd, qint64 size)
{
    QByteArray chunk(qsizetype(1) << 20, Qt::Uninitialized);
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::pread(fd, chunk.data(), size_t(qMin<qint64>(chunk.size(), size - done)), off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        for (ssize_t put = 0; put < n;) {
            const ssize_t w = m_calls.PWrite(m_fd, chunk.constData() + put, size_t(n - put), off_t(done + put));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return w < 0 ? errno : ENOSPC;
            put += w;
        }
        done += n;
    }
    if (m_calls.Truncate(m_fd, off_t(size)) != 0 || m_calls.DataSync(m_fd) != 0)
        return errno;
    return 0;
}

// A copy of the old contents in the backups folder, read from fromFd or taken
// from bytes, synced when mustSync; its path, or empty when it could not be made.
QByteArray OutputFile::CopyToBackup(int fromFd, const QByteArray& bytes, qint64 size, bool mustSync)
{
    const PrivateFolder opened(StateHome(), {QStringLiteral("tarvel"), QStringLiteral("backups")}, true);
    if (!opened.IsOpen())
        return QByteArray();
    const QString folder = opened.Path();
    const QByteArray stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toLatin1();
    const QByteArray suffix = '.' + stamp + '-' + QByteArray::number(qint64(::getpid())) + '-'
        + QByteArray::number(QRandomGenerator::global()->generate() % 0x1000000, 36);
    const QByteArray path = QFile::encodeName(folder) + '/'
        + FileNames::Shortened(NameOf(m_target), NAME_MAX - suffix.size()) + suffix;
    const int fd = m_calls.Open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return QByteArray();
    bool ok = true;
    QByteArray chunk(fromFd >= 0 ? qsizetype(1) << 20 : 0, Qt::Uninitialized);
    for (qint64 done = 0; ok && done < size;) {
        const char* data = bytes.constData() + done;
        qint64 n = size - done;
        if (fromFd >= 0) {
            n = ::pread(fromFd, chunk.data(), size_t(qMin<qint64>(chunk.size(), n)), off_t(done));
            data = chunk.constData();
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
        }
        for (qint64 put = 0; ok && put < n;) {
            const ssize_t w = m_calls.Write(fd, data + put, size_t(n - put));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            put += ok ? w : 0;
        }
        done += ok ? n : 0;
    }
    // A rescue copy unsynced is still better than none.
    ok = ok && (m_calls.DataSync(fd) == 0 || !mustSync);
    ok = m_calls.Close(fd) == 0 && ok;
    if (!ok) {
        m_calls.Unlink(path.constData());
        return QByteArray();
    }
    return path;
}

void OutputFile::WriteInPlace()
{
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        Fail(errno);
    const qint64 oldSize = qint64(st.st_size);
    // Copied: a link would share the bytes about to be overwritten.
    KeepOld(false);
    // The old contents are kept until the new ones are complete and synced.
    QByteArray oldBytes;
    QByteArray backup;
    if (oldSize <= kMemoryCopyLimit) {
        oldBytes.resize(qsizetype(oldSize));
        for (qint64 done = 0; done < oldSize;) {
            const ssize_t n = ::pread(m_fd, oldBytes.data() + done, size_t(oldSize - done), off_t(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                Fail(n < 0 ? errno : EIO);
            done += n;
        }
    } else {
        backup = CopyToBackup(m_fd, QByteArray(), oldSize, true);
        if (backup.isEmpty())
            Fail(errno != 0 ? errno : EIO);
    }

    const QByteArray& bytes = m_memory.data();
    const int err = Overwrite(bytes.constData(), bytes.size());
    if (err == 0 && ::fstat(m_fd, &st) == 0)
        m_written = FileStamp::Of(st);
    int restoreErr = 0;
    if (err != 0) {
        if (backup.isEmpty()) {
            restoreErr = Overwrite(oldBytes.constData(), oldSize);
        } else {
            const int fd = ::open(backup.constData(), O_RDONLY | O_CLOEXEC);
            restoreErr = fd < 0 ? errno : OverwriteFrom(fd, oldSize);
            if (fd >= 0)
                ::close(fd);
        }
    }
    if (err == 0 || restoreErr == 0) {
        if (!backup.isEmpty())
            m_calls.Unlink(backup.constData());
        if (err != 0)
            Fail(err);
        return;
    }
    FileException error(FileException::CauseFromErrno(err), m_strPath);
    if (backup.isEmpty())
        backup = CopyToBackup(-1, oldBytes, oldSize, false);
    if (!backup.isEmpty())
        error.SetBackupPath(QFile::decodeName(backup));
    throw error;
}

void OutputFile::SyncFolder()
{
    const int fd = m_calls.Open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        Fail(errno);
    const int synced = m_calls.SyncFolder(fd);
    const int err = errno;
    m_calls.Close(fd);
    // Some file systems cannot sync a folder at all; there is nothing to wait for.
    if (synced != 0 && err != EINVAL && err != EROFS)
        Fail(err);
}
