/*
 * Forwards each operation to the system call behind it and leaves errno for the caller to read.
 * Only Lock, which retries, and LinkOpenFile, which has a second way, do more. System picks
 * between the built-in object and a replacement on each call.
 */
#include "storage/FileSystemCalls.h"

#include <atomic>
#include <cstdio>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

FileSystemCalls::~FileSystemCalls() = default;

int FileSystemCalls::Open(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

// May write fewer bytes than asked, as the system call does; the caller has to loop.
ssize_t FileSystemCalls::Write(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

int FileSystemCalls::DataSync(int fd)
{
    return ::fdatasync(fd);
}

int FileSystemCalls::SyncFolder(int fd)
{
    return ::fsync(fd);
}

int FileSystemCalls::Close(int fd)
{
    return ::close(fd);
}

int FileSystemCalls::Rename(const char* from, const char* to)
{
    return ::rename(from, to);
}

int FileSystemCalls::Unlink(const char* path)
{
    return ::unlink(path);
}

int FileSystemCalls::Lock(int fd)
{
    int result;
    // A signal can interrupt the wait without the lock being had, so only EINTR starts it again;
    // other failures go back to the caller.
    do
        result = ::flock(fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    return result;
}

ssize_t FileSystemCalls::PWrite(int fd, const void* data, size_t size, off_t offset)
{
    return ::pwrite(fd, data, size, offset);
}

int FileSystemCalls::Truncate(int fd, off_t size)
{
    return ::ftruncate(fd, size);
}

int FileSystemCalls::ChangeMode(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int FileSystemCalls::LinkOpenFile(int fd, const char* path)
{
    // Through /proc, which needs no privilege, unlike AT_EMPTY_PATH.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // The /proc entry is a symbolic link; without AT_SYMLINK_FOLLOW the link itself would be the
    // thing linked, not the open file.
    const int linked = ::linkat(AT_FDCWD, link, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
    // ENOENT can mean that /proc is not there, so only then is the descriptor tried directly; its
    // result and errno then stand.
    if (linked == 0 || errno != ENOENT)
        return linked;
    return ::linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH);
}

static std::atomic<FileSystemCalls*> s_pReplacement{nullptr};

FileSystemCalls& FileSystemCalls::System()
{
    static FileSystemCalls calls;
    // Loaded anew on each call, so a replacement reaches the next caller, while references handed
    // out earlier stay as they were.
    FileSystemCalls* replacement = s_pReplacement.load();
    return replacement ? *replacement : calls;
}

void FileSystemCalls::SetSystem(FileSystemCalls* calls)
{
    s_pReplacement.store(calls);
}
