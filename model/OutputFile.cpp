#include "model/OutputFile.h"

#include "model/FileException.h"
#include "model/FileSystemCalls.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

} // namespace

OutputFile::OutputFile(const QString& path) : OutputFile(path, FileSystemCalls::System())
{
}

OutputFile::OutputFile(const QString& path, FileSystemCalls& calls) : m_strPath(path), m_calls(calls)
{
}

OutputFile::~OutputFile()
{
    m_file.close();
    if (m_fd >= 0)
        m_calls.Close(m_fd);
    if (!m_temp.isEmpty())
        m_calls.Unlink(m_temp.constData());
}

void OutputFile::Fail(int errnoValue) const
{
    throw FileException(FileException::CauseFromErrno(errnoValue), m_strPath);
}

QIODevice& OutputFile::Open()
{
    if (m_strPath.isEmpty())
        throw FileException(FileException::badPath, m_strPath);
    m_target = FollowLinks(QFile::encodeName(m_strPath));
    if (m_target.isEmpty())
        throw FileException(FileException::badPath, m_strPath);

    struct stat st;
    const bool exists = ::stat(m_target.constData(), &st) == 0;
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

    try {
        OpenTemporary(m_target);
    } catch (const FileException& e) {
        // A folder that takes no new file, with a file that may be written.
        if (!exists || e.GetCause() != FileException::accessDenied)
            throw;
        m_fd = m_calls.Open(m_target.constData(), O_WRONLY | O_CLOEXEC, 0);
        if (m_fd < 0)
            throw;
        m_way = Way::inPlace;
        m_memory.open(QIODevice::WriteOnly);
        return m_memory;
    }
    if (exists) {
        // Owner first: changing it may clear the set-id bits that the mode restores.
        if (::fchown(m_fd, st.st_uid, st.st_gid) != 0 && ::fchown(m_fd, uid_t(-1), st.st_gid) != 0) {
            // Not the user's to give; the file becomes the user's own.
        }
        ::fchmod(m_fd, st.st_mode & 07777);
    }
    m_file.open(m_fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
    return m_file;
}

void OutputFile::OpenTemporary(const QByteArray& target)
{
    const QByteArray folder = FolderOf(target);
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray tag = QByteArray::number(QRandomGenerator::global()->generate() % 0x1000000, 36);
        const QByteArray temp = folder + "/." + name + '.' + tag + kTempSuffix;
        m_fd = m_calls.Open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            m_temp = temp;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    // The file is created, so a missing entry is a missing folder.
    const int err = errno;
    throw FileException(err == ENOENT ? FileException::badPath : FileException::CauseFromErrno(err), m_strPath);
}

void OutputFile::Commit()
{
    if (m_way == Way::stream) {
        m_file.close();
        return;
    }
    if (m_way == Way::inPlace) {
        const QByteArray& bytes = m_memory.data();
        const off_t size = off_t(bytes.size());
        // Reserving the room first means a full disk is found before any old byte is gone.
        const int reserved = size > 0 ? ::posix_fallocate(m_fd, 0, size) : 0;
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
            Fail(reserved);
        for (off_t done = 0; done < size;) {
            const ssize_t n = ::pwrite(m_fd, bytes.constData() + done, size_t(size - done), done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                Fail(n < 0 ? errno : ENOSPC);
            done += n;
        }
        if (::ftruncate(m_fd, size) != 0 || m_calls.DataSync(m_fd) != 0)
            Fail(errno);
    } else {
        m_file.close();
        if (m_calls.DataSync(m_fd) != 0)
            Fail(errno);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (m_calls.Close(fd) != 0)
        Fail(errno);
    if (m_way == Way::inPlace)
        return;
    if (m_calls.Rename(m_temp.constData(), m_target.constData()) != 0)
        Fail(errno);
    m_temp.clear();
    SyncFolder();
}

void OutputFile::SyncFolder()
{
    const int fd = m_calls.Open(FolderOf(m_target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        Fail(errno);
    const int synced = m_calls.SyncFolder(fd);
    const int err = errno;
    m_calls.Close(fd);
    // Some file systems cannot sync a folder at all; there is nothing to wait for.
    if (synced != 0 && err != EINVAL && err != EROFS)
        Fail(err);
}
