#include "storage/CollectionLock.h"

#include "storage/FileSystemCalls.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool LocksUnsupported(int err)
{
    return err == ENOLCK || err == EOPNOTSUPP || err == ENOSYS || err == EINVAL;
}

} // namespace

CollectionLock::CollectionLock(const QByteArray& path, FileSystemCalls& calls, bool makeMissing)
    : m_path(path), m_calls(calls)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        int fd = m_calls.Open(m_path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
        if (fd < 0 && errno != ENOENT)
            fd = m_calls.Open(m_path.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK, 0);
        bool made = false;
        if (fd < 0 && errno == ENOENT && makeMissing) {
            // The usual mode of a new file: a save replacing this one keeps it.
            fd = m_calls.Open(m_path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NONBLOCK, 0666);
            if (fd < 0 && errno == EEXIST)
                continue; // made by another meanwhile: wait for that one
            made = fd >= 0;
        }
        if (fd < 0)
            return; // no file, or none may be made: the save itself tells
        if (m_calls.Lock(fd) != 0) {
            const int err = errno;
            if (made)
                m_calls.Unlink(m_path.constData());
            m_calls.Close(fd);
            if (!LocksUnsupported(err))
                m_error = err;
            return;
        }
        if (StillAtPath(fd)) {
            m_fd = fd;
            m_bMade = made;
            return;
        }
        m_calls.Close(fd);
    }
}

CollectionLock::~CollectionLock()
{
    if (m_fd < 0)
        return;
    struct stat st;
    // Nothing was written in place of the file made for the lock.
    if (m_bMade && StillAtPath(m_fd) && ::fstat(m_fd, &st) == 0 && st.st_size == 0)
        m_calls.Unlink(m_path.constData());
    m_calls.Close(m_fd);
}

bool CollectionLock::StillAtPath(int fd) const
{
    struct stat locked;
    struct stat now;
    return ::fstat(fd, &locked) == 0 && ::stat(m_path.constData(), &now) == 0 && locked.st_dev == now.st_dev
        && locked.st_ino == now.st_ino;
}
