/*
 * Finds, walks and checks the chunks of an extension through a read window over the source. Open
 * must succeed before Next gives anything; Next then steps from header to header, and Payload
 * fetches and checks the bytes of a chunk it gave. IndexPictures makes a separate walk to build
 * the table that Locate searches to turn a place in the joined picture bytes into a source offset.
 */
#include "storage/ExtensionReader.h"

#include "model/Crc32.h"
#include "storage/Archive.h"

#include <algorithm>
#include <cstring>

using namespace CollectionExtension;

namespace {

// Record chunks lie together: each read takes many of them.
constexpr qint64 kWindow = 64 * 1024;

// Numbers are stored low byte first: the bytes 10 02 00 00 (hex) read as 0x210, which is 528.
quint32 DWordAt(const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
}

// Types are stored high byte first, unlike the numbers.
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
    // The end chunk is type, length, CRC and 8 payload bytes; all three header fields must fit
    // before the payload is believed.
    if (TypeAt(end) != kEnd || DWordAt(end + 4) != 8 || DWordAt(end + 8) != ChunkCrcOf(kEnd, end + 12, 8))
        return -1;
    // The start is stored as a low and a high half: 5 and 1 give 4294967301. A set top bit makes
    // it negative, which the next check refuses, as it does a start that leaves no room for the
    // header and the end chunk.
    const qint64 start = qint64(quint64(DWordAt(end + 12)) | quint64(DWordAt(end + 16)) << 32);
    if (start < 0 || start > size - kEndChunkSize - kHeaderSize)
        return -1;
    return start;
}

bool ExtensionReader::Bytes(qint64 offset, qint64 size, char* out)
{
    // Larger reads go straight to the source and leave the window as it was.
    if (size > kWindow)
        return m_pSource->ReadAt(offset, out, size);
    if (m_nWindowAt < 0 || offset < m_nWindowAt || offset + size > m_nWindowAt + m_window.size()) {
        // Near the end the window is shorter: at offset 99000 of 100000 bytes it holds 1000, so 12
        // bytes can be had but 2000 cannot.
        const qint64 n = std::min(kWindow, m_pSource->Size() - offset);
        if (n < size)
            return false;
        m_window.resize(qsizetype(n));
        if (!m_pSource->ReadAt(offset, m_window.data(), n)) {
            // The failed read may have overwritten part of the old window, so it no longer counts
            // as filled.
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
    // Set only once magic and version fit; while it is -1, Next gives nothing.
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
    // The header stays in chunk although false is returned: IndexPictures uses it to reach the
    // part of a cut picture chunk that is there.
    if (qint64(chunk.length) > m_pSource->Size() - chunk.offset) {
        m_bBroken = true;
        m_bCutPicture = chunk.type == kPicture;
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
    // Checked before resizing, so a damaged length cannot ask for a huge buffer.
    if (chunk.length > kMaxRecordChunk) {
        out.clear();
        return false;
    }
    // Kept at its size for the next payload, so small chunks cost no allocation each.
    out.resize(qsizetype(chunk.length));
    if (!Bytes(chunk.offset, chunk.length, out.data()) || ChunkCrcOf(chunk.type, out.constData(), out.size()) != chunk.crc) {
        out.clear();
        return false;
    }
    return true;
}

void ExtensionReader::IndexPictures(Archive* memory)
{
    m_pictureChunks.clear();
    m_nWholePictureBytes = 0;
    if (m_nStart < 0)
        return;
    // A reader of its own, so that this one's position and state stay where they are.
    ExtensionReader walk(m_pSource, m_nStart);
    if (!walk.Open())
        return;
    qint64 from = 0;
    Chunk chunk;
    for (;;) {
        const bool next = walk.Next(chunk);
        // A picture chunk cut off by the end of the file still holds the
        // pictures before the cut.
        const bool cut = !next && walk.Broken() && walk.m_bCutPicture;
        if (!next && !cut)
            break;
        if (chunk.type != kPicture)
            continue;
        // What is past the limits is lost, and told as the pictures placed there.
        if (qsizetype(m_pictureChunks.size()) >= kMaxPictureChunks
            || (memory && !memory->TryChargeMemory(qint64(sizeof(PictureChunk)))))
            break;
        const qint64 length = cut ? m_pSource->Size() - chunk.offset : qint64(chunk.length);
        m_pictureChunks.push_back({from, chunk.offset, length, !cut});
        if (!cut)
            m_nWholePictureBytes += length;
        // Places count as if the payloads were joined: whole chunks of 100 and 50 bytes start at 0
        // and 100.
        from += chunk.length;
        if (cut)
            break;
    }
}

qint64 ExtensionReader::Locate(qint64 offset, qint64 size, bool* whole) const
{
    if (offset < 0 || size < 0 || size > qint64(kMaxPicture))
        return -1;
    // The last chunk that starts at or before offset.
    auto it = std::upper_bound(m_pictureChunks.begin(), m_pictureChunks.end(), offset,
                               [](qint64 at, const PictureChunk& c) { return at < c.from; });
    if (it == m_pictureChunks.begin())
        return -1;
    --it;
    const qint64 within = offset - it->from;
    // With chunks of 100 and 50 bytes, offset 120 lies 20 into the second: 20 bytes fit, 40 do
    // not, as only 30 are left. A picture is not pieced together from two chunks.
    if (within > it->length || size > it->length - within)
        return -1;
    if (whole)
        *whole = it->whole;
    return it->offset + within;
}
