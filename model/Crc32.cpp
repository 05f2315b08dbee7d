/*
 * Computes CRC-32 checksums with zlib, for a buffer or for two joined parts.
 */
#include "model/Crc32.h"

#include <zlib.h>

#include <algorithm>

quint32 Crc32(const char* data, qint64 size, quint32 crc)
{
    uLong value = crc;
    const auto* bytes = reinterpret_cast<const Bytef*>(data);
    while (size > 0) {
        // zlib takes a 32-bit length, so 3 GiB goes in as three chunks.
        const uInt chunk = uInt(std::min<qint64>(size, qint64(1) << 30));
        value = crc32(value, bytes, chunk);
        bytes += chunk;
        size -= chunk;
    }
    return quint32(value);
}

quint32 Crc32Combine(quint32 crcA, quint32 crcB, qint64 lengthB)
{
    return quint32(crc32_combine64(crcA, crcB, z_off64_t(lengthB)));
}
