/*
 * Reads stretches of a file by absolute offset, leaving alone the file position that a duplicated
 * descriptor shares with its original.
 */
#include "storage/FileByteSource.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

FileByteSource::~FileByteSource()
{
    ::close(m_fd);
}

RcpByteSourcePtr FileByteSource::Duplicate(int fd, qint64 size)
{
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return nullptr;
    return std::make_shared<FileByteSource>(copy, size);
}

bool FileByteSource::ReadAt(qint64 offset, char* data, qint64 size) const
{
    // Subtracting instead of adding offset and size keeps the check from overflowing.
    if (offset < 0 || size < 0 || offset > m_nSize || size > m_nSize - offset)
        return false;
    while (size > 0) {
        const ssize_t n = ::pread(m_fd, data, size_t(size), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero means the file has become shorter than m_nSize; data may be partly filled by then.
        if (n <= 0)
            return false;
        data += n;
        offset += n;
        size -= n;
    }
    return true;
}
