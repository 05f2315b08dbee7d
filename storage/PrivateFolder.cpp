/*
 * Opens a chain of the user's own folders, and files inside a folder, through descriptors instead
 * of whole paths. The constructor walks from the base through the names, opening each relative to
 * the folder before it and checking the open descriptor, so what was checked is what gets used
 * even if a path is changed meanwhile. The last descriptor is held until the destructor closes it,
 * while one returned by OpenOwnFile is the caller's to close.
 */
#include "storage/PrivateFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SystemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Why a folder the program opened is not one it may use, or empty.
QString Refusal(const struct stat& st, const QString& path)
{
    if (!S_ISDIR(st.st_mode))
        return QStringLiteral("%1 is not a folder").arg(path);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(path);
    // Only write bits refuse a folder: 0775 fails here, while 0755 passes and the constructor
    // narrows it to 0700.
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("%1 may be written by other users").arg(path);
    return QString();
}

} // namespace

PrivateFolder::PrivateFolder(const QString& base, const QStringList& names, bool make)
{
    m_strPath = base;
    if (make)
        QDir().mkpath(base);
    // Links are followed in the base; O_NOFOLLOW and the checks in Refusal apply to the names
    // below it.
    int fd = ::open(QFile::encodeName(base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // Without make, a folder that does not exist sets no failure text.
        if (errno != ENOENT || make)
            m_strFailure = SystemError(errno);
        return;
    }
    for (const QString& name : names) {
        m_strPath += QLatin1Char('/') + name;
        const QByteArray local = QFile::encodeName(name);
        if (make && ::mkdirat(fd, local.constData(), 0700) != 0 && errno != EEXIST) {
            m_strFailure = SystemError(errno);
            ::close(fd);
            return;
        }
        const int next = ::openat(fd, local.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Kept before close, which may overwrite errno.
        const int err = errno;
        ::close(fd);
        if (next < 0) {
            if (err == ELOOP || err == ENOTDIR)
                m_strFailure = QStringLiteral("%1 is a link or no folder").arg(m_strPath);
            else if (err != ENOENT || make)
                m_strFailure = SystemError(err);
            return;
        }
        fd = next;
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            m_strFailure = SystemError(errno);
            ::close(fd);
            return;
        }
        m_strFailure = Refusal(st, m_strPath);
        if (m_strFailure.isEmpty() && (st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
            m_strFailure = SystemError(errno);
        if (!m_strFailure.isEmpty()) {
            ::close(fd);
            return;
        }
    }
    m_fd = fd;
}

PrivateFolder::~PrivateFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int PrivateFolder::OpenOwnFile(int folderFd, const QByteArray& name, QString* why)
{
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer; the type check below
    // then refuses it.
    const int fd = ::openat(folderFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (why)
            *why = errno == ELOOP ? QStringLiteral("it is a link") : SystemError(errno);
        return -1;
    }
    struct stat st;
    QString refusal;
    if (::fstat(fd, &st) != 0)
        refusal = SystemError(errno);
    else if (!S_ISREG(st.st_mode))
        refusal = QStringLiteral("it is not a regular file");
    else if (st.st_uid != ::geteuid())
        refusal = QStringLiteral("it belongs to another user");
    if (refusal.isEmpty())
        return fd;
    ::close(fd);
    if (why)
        *why = refusal;
    return -1;
}
