#pragma once

#include <sys/types.h>

// The system calls that put a saved file in place, one virtual function each,
// returning what the system call returns with errno set on failure. The
// writer uses the system's; a test hands it its own to make one call fail.
class FileSystemCalls
{
public:
    virtual ~FileSystemCalls();

    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    // fdatasync: the file's bytes are on the device.
    virtual int DataSync(int fd);
    // fsync of a folder: a rename in it is on the device.
    virtual int SyncFolder(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);

    // An exclusive lock on the whole open file (flock), waited for; it ends
    // when the descriptor is closed.
    virtual int Lock(int fd);
    virtual ssize_t PWrite(int fd, const void* data, size_t size, off_t offset);
    virtual int Truncate(int fd, off_t size);
    virtual int ChangeMode(int fd, mode_t mode);
    // Gives a file opened unnamed (O_TMPFILE) the name path.
    virtual int LinkOpenFile(int fd, const char* path);

    // The calls every writer uses unless handed others: the system's, or
    // what SetSystem put in their place.
    static FileSystemCalls& System();
    // Puts calls in place of the system's for the whole process, so a test
    // reaches writes made deep inside the program (null: the system's again).
    // The calls must outlive every write that started meanwhile.
    static void SetSystem(FileSystemCalls* calls);
};
