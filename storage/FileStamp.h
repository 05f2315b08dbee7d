#pragma once

#include <QString>

#include <sys/types.h>

struct stat;

// What tells one version of a file from another without reading it: its
// size, modification time to the nanosecond and inode. A program that
// rewrites the file in place changes the time, one that replaces it changes
// the inode.
struct FileStamp {
    bool exists = false;
    qint64 size = 0;
    qint64 mtimeNs = 0;
    quint64 device = 0;
    quint64 inode = 0;

    static FileStamp Of(const struct stat& st);
    // The file at path, links followed; exists is false when there is none.
    static FileStamp Of(const QString& path);

    bool operator==(const FileStamp& other) const;
    bool operator!=(const FileStamp& other) const { return !(*this == other); }
};
