#pragma once

#include "model/RcpByteSource.h"

// The bytes of one version of a file, through a descriptor of its own that
// stays open as long as the source lives: a file replaced meanwhile by
// another program (or by a save) is still the version read.
class FileByteSource : public RcpByteSource
{
public:
    // Takes fd over; size: the bytes the file held when it was opened.
    FileByteSource(int fd, qint64 size) : m_fd(fd), m_nSize(size) {}
    ~FileByteSource() override;
    FileByteSource(const FileByteSource&) = delete;
    FileByteSource& operator=(const FileByteSource&) = delete;

    // A source over a duplicate of fd, or null when none can be had.
    static RcpByteSourcePtr Duplicate(int fd, qint64 size);

    qint64 Size() const override { return m_nSize; }
    bool ReadAt(qint64 offset, char* data, qint64 size) const override;
    int Descriptor() const override { return m_fd; }

private:
    int m_fd;
    qint64 m_nSize;
};
