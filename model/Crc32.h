#pragma once

#include <QtGlobal>

// The CRC-32 of ISO 3309 and PNG (zlib's), continued from crc.
quint32 Crc32(const char* data, qint64 size, quint32 crc = 0);
