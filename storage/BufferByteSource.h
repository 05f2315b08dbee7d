#pragma once

#include "model/RcpByteSource.h"

#include <QByteArray>

// Bytes in memory as a source: a collection read from a buffer.
class BufferByteSource : public RcpByteSource
{
public:
    // The bytes of data from offset from on.
    BufferByteSource(const QByteArray& data, qint64 from) : m_data(data), m_nFrom(from) {}

    qint64 Size() const override { return m_data.size() - m_nFrom; }
    bool ReadAt(qint64 offset, char* data, qint64 size) const override;

private:
    QByteArray m_data;
    qint64 m_nFrom;
};
