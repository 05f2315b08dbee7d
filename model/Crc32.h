#pragma once

#include <QtGlobal>

// The CRC-32 of ISO 3309 and PNG (zlib's), continued from crc.
quint32 Crc32(const char* data, qint64 size, quint32 crc = 0);
// The CRC-32 of A followed by B, from A's, B's and B's length.
quint32 Crc32Combine(quint32 crcA, quint32 crcB, qint64 lengthB);
