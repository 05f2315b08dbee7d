#pragma once

#include <QByteArray>

class FileSystemCalls;

// The exclusive lock (flock) that saves and imports of one collection file
// take turns by, in this process or another; it ends with this object. The
// lock is waited for, and a file replaced meanwhile is locked anew. A file
// that does not exist yet is first made, empty (which reads as an empty
// collection), so that another save or import of the same name waits for
// this one instead of deciding too that the file is missing; it is removed
// again when the lock ends with the empty file still in place.
class CollectionLock
{
public:
    // makeMissing: make the file when there is none, as above.
    CollectionLock(const QByteArray& path, FileSystemCalls& calls, bool makeMissing);
    ~CollectionLock();
    CollectionLock(const CollectionLock&) = delete;
    CollectionLock& operator=(const CollectionLock&) = delete;

    // The locked file, or -1: no file (and none to be made), no way to lock
    // it on this file system, or Error().
    int Fd() const { return m_fd; }
    // The locked file is the empty one this lock made.
    bool MadeFile() const { return m_bMade; }
    // The errno of a lock that failed for another reason than the file
    // system having none; 0 otherwise.
    int Error() const { return m_error; }

private:
    bool StillAtPath(int fd) const;

    QByteArray m_path;
    FileSystemCalls& m_calls;
    int m_fd = -1;
    bool m_bMade = false;
    int m_error = 0;
};
