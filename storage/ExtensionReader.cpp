#include "storage/ExtensionReader.h"

#include "model/Crc32.h"

#include <algorithm>
#include <cstring>

using namespace CollectionExtension;

namespace {

// Enough for a header and the record chunk after it; a picture is jumped over.
constexpr qint64 kWindow = 512;

quint32 DWordAt(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

quint32 TypeAt(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
}

} // namespace

bool ExtensionReader::StartsAt(const RcpByteSource& source, qint64 offset)
{
    char magic[4];
    return source.ReadAt(offset, magic, 4) && std::memcmp(magic, kMagic, 4) == 0;
}

qint64 ExtensionReader::FindStart(const RcpByteSource& source)
{
    const qint64 size = source.Size();
    if (size < kHeaderSize + kEndChunkSize)
        return -1;
    char end[kEndChunkSize];
    if (!source.ReadAt(size - kEndChunkSize, end, kEndChunkSize))
        return -1;
    if (TypeAt(end) != kEnd || DWordAt(end + 4) != 8 || DWordAt(end + 8) != ChunkCrc(kEnd, Crc32(end + 12, 8), 8))
        return -1;
    const qint64 start = qint64(quint64(DWordAt(end + 12)) | quint64(DWordAt(end + 16)) << 32);
    if (start < 0 || start > size - kEndChunkSize - kHeaderSize)
        return -1;
    return start;
}

bool ExtensionReader::Bytes(qint64 offset, qint64 size, char* out)
{
    if (size > kWindow)
        return m_pSource->ReadAt(offset, out, size);
    if (m_nWindowAt < 0 || offset < m_nWindowAt || offset + size > m_nWindowAt + m_window.size()) {
        const qint64 n = std::min(kWindow, m_pSource->Size() - offset);
        if (n < size)
            return false;
        m_window.resize(qsizetype(n));
        if (!m_pSource->ReadAt(offset, m_window.data(), n)) {
            m_nWindowAt = -1;
            return false;
        }
        m_nWindowAt = offset;
    }
    std::memcpy(out, m_window.constData() + (offset - m_nWindowAt), size_t(size));
    return true;
}

bool ExtensionReader::Open()
{
    char header[kHeaderSize];
    if (!Bytes(m_nAt, kHeaderSize, header) || std::memcmp(header, kMagic, 4) != 0) {
        m_bBroken = true;
        return false;
    }
    const quint16 version = quint16(quint8(header[4]) | quint8(header[5]) << 8);
    if (version != kVersion) {
        m_bBroken = true;
        return false;
    }
    m_nStart = m_nAt;
    m_nAt += kHeaderSize;
    return true;
}

bool ExtensionReader::Next(Chunk& chunk)
{
    if (m_bEnded || m_bBroken || m_nStart < 0)
        return false;
    char header[kChunkHeaderSize];
    if (!Bytes(m_nAt, kChunkHeaderSize, header)) {
        m_bBroken = true;
        return false;
    }
    chunk.type = TypeAt(header);
    chunk.length = DWordAt(header + 4);
    chunk.crc = DWordAt(header + 8);
    chunk.offset = m_nAt + kChunkHeaderSize;
    if (qint64(chunk.length) > m_pSource->Size() - chunk.offset) {
        m_bBroken = true;
        return false;
    }
    m_nAt = chunk.offset + chunk.length;
    if (chunk.type == kEnd) {
        m_bEnded = true;
        return false;
    }
    return true;
}

bool ExtensionReader::Payload(const Chunk& chunk, QByteArray& out)
{
    out.clear();
    if (chunk.length > kMaxRecordChunk)
        return false;
    out.resize(qsizetype(chunk.length));
    if (!Bytes(chunk.offset, chunk.length, out.data())
        || ChunkCrc(chunk.type, Crc32(out.constData(), out.size()), out.size()) != chunk.crc) {
        out.clear();
        return false;
    }
    return true;
}
