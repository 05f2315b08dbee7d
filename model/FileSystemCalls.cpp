/*
 * Forwards file operations to the POSIX calls, results and errno unchanged; System() picks the
 * object that callers go through.
 */
#include "model/FileSystemCalls.h"

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

FileSystemCalls::~FileSystemCalls() = default;

int FileSystemCalls::Open(const char* path, int flags, mode_t mode)
{
    return ::open(path, flags, mode);
}

ssize_t FileSystemCalls::Write(int fd, const void* data, size_t size)
{
    return ::write(fd, data, size);
}

int FileSystemCalls::DataSync(int fd)
{
    // Skips metadata that reading the data back does not need, such as timestamps.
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

static std::atomic<FileSystemCalls*> s_pReplacement{nullptr};

FileSystemCalls& FileSystemCalls::System()
{
    static FileSystemCalls calls;
    FileSystemCalls* replacement = s_pReplacement.load();
    return replacement ? *replacement : calls;
}

// Only the pointer is kept, so the object must outlive its use; null brings back the built-in
// calls.
void FileSystemCalls::SetSystem(FileSystemCalls* calls)
{
    s_pReplacement.store(calls);
}
