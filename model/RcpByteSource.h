#pragma once

#include <QtGlobal>

#include <memory>

// Bytes that stay where they are until someone wants them: the version of a
// collection file a collection was read from, kept open so that a picture's
// bytes are read only when it is shown or saved. Shared by every record that
// has bytes there (and by copies of them in other windows), so the file
// stays readable as long as one of them lives. Reads may come from any
// thread at once.
class RcpByteSource
{
public:
    virtual ~RcpByteSource() = default;

    // Bytes the source holds.
    virtual qint64 Size() const = 0;
    // Reads size bytes at offset into data; false when they cannot all be had.
    virtual bool ReadAt(qint64 offset, char* data, qint64 size) const = 0;
    // The open file the bytes are read from, for a copy made by the system
    // without passing through memory; -1 when there is none.
    virtual int Descriptor() const { return -1; }
};

using RcpByteSourcePtr = std::shared_ptr<const RcpByteSource>;
