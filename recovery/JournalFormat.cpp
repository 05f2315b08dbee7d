#include "recovery/JournalFormat.h"

#include <zlib.h>

#include <algorithm>

namespace JournalFormat {

namespace {

void PutDWord(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.append(bytes, 4);
}

} // namespace

quint32 Crc32(const char* data, qsizetype size)
{
    // zlib's: the same CRC-32, several times faster than a byte table, which
    // counts when a large paste is journalled on the window thread.
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* bytes = reinterpret_cast<const Bytef*>(data);
    while (size > 0) {
        const uInt chunk = uInt(std::min<qsizetype>(size, qsizetype(1) << 30));
        crc = crc32(crc, bytes, chunk);
        bytes += chunk;
        size -= chunk;
    }
    return quint32(crc);
}

void AppendRecord(QByteArray& out, const QByteArray& payload)
{
    PutDWord(out, quint32(payload.size()));
    PutDWord(out, Crc32(payload.constData(), payload.size()));
    out.append(payload);
}

} // namespace JournalFormat
