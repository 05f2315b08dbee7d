/*
 * Tells live sessions from dead ones by an flock on a named file in an already open folder. The
 * kernel drops the lock when the process ends, even by a crash, while the file stays behind. Make
 * creates a session's own file and locks it; Take locks one that may be left over, and gets it
 * only if no one holds it. Both hand over an object whose destruction removes the file and
 * releases the lock.
 */
#include "recovery/SessionLock.h"

#include <QByteArray>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether fd is still the file of that name in the folder: a lock of a file
// another process removed meanwhile counts for nothing.
bool StillNamed(int folderFd, const QByteArray& name, int fd)
{
    // Device and inode together identify a file; a link now under the name is compared as itself,
    // not as its target.
    struct stat held;
    struct stat now;
    return ::fstat(fd, &held) == 0 && ::fstatat(folderFd, name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
        && held.st_dev == now.st_dev && held.st_ino == now.st_ino;
}

QString Refusal(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file");
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    return QString();
}

} // namespace

// Keeps its own duplicate of the folder descriptor, so the destructor can still unlink after the
// caller closes the original.
SessionLock::SessionLock(int folderFd, const QString& name, int fd)
    : m_folderFd(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0)), m_name(QFile::encodeName(name)), m_fd(fd)
{
}

SessionLock::~SessionLock()
{
    // Unlinked while the lock is still held, and only if the name still means this file; a newer
    // file under that name stays.
    if (m_folderFd >= 0 && StillNamed(m_folderFd, m_name, m_fd))
        ::unlinkat(m_folderFd, m_name.constData(), 0);
    ::close(m_fd);
    if (m_folderFd >= 0)
        ::close(m_folderFd);
}

std::unique_ptr<SessionLock> SessionLock::Make(int folderFd, const QString& name, QString* why)
{
    const QByteArray local = QFile::encodeName(name);
    const int fd =
        ::openat(folderFd, local.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    // The reason is read from errno before the cleanup calls below can change it.
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0) {
            ::unlinkat(folderFd, local.constData(), 0);
            ::close(fd);
        }
        return nullptr;
    }
    const QByteArray owner = QByteArray::number(qint64(::getpid())) + "\ntarvel\n"
        + QSysInfo::machineHostName().toUtf8() + '\n';
    if (::write(fd, owner.constData(), size_t(owner.size())) != owner.size()) {
        // The lock holds without the words; they only tell people who owns it.
    }
    return std::unique_ptr<SessionLock>(new SessionLock(folderFd, name, fd));
}

SessionLock::Outcome SessionLock::Take(int folderFd, const QString& name, std::unique_ptr<SessionLock>* lock,
                                       QString* why)
{
    const QByteArray local = QFile::encodeName(name);
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = ::openat(folderFd, local.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        // A missing lock file is made here. If another process makes it first, O_EXCL gives EEXIST
        // and the next attempt opens that one.
        if (fd < 0 && errno == ENOENT)
            fd = ::openat(folderFd, local.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                          0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            if (why)
                *why = errno == ELOOP ? QStringLiteral("it is a link") : QString::fromLocal8Bit(std::strerror(errno));
            return Outcome::refused;
        }
        const QString refusal = Refusal(fd);
        if (!refusal.isEmpty()) {
            ::close(fd);
            if (why)
                *why = refusal;
            return Outcome::refused;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return Outcome::held;
        }
        // The owner may unlink the file between the open and the flock here; the lock then guards
        // a nameless file, so the loop starts over.
        if (StillNamed(folderFd, local, fd)) {
            lock->reset(new SessionLock(folderFd, name, fd));
            return Outcome::taken;
        }
        ::close(fd);
    }
    // Ten lost races count as held, so the caller gets no lock.
    return Outcome::held;
}
