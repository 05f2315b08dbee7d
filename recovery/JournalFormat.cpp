#include "recovery/JournalFormat.h"

#include <array>

namespace JournalFormat {

namespace {

std::array<quint32, 256> MakeTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        quint32 c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

void PutDWord(QByteArray& out, quint32 value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.append(bytes, 4);
}

} // namespace

quint32 Crc32(const char* data, qsizetype size)
{
    static const std::array<quint32, 256> table = MakeTable();
    quint32 crc = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < size; ++i)
        crc = table[(crc ^ quint8(data[i])) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

void AppendRecord(QByteArray& out, const QByteArray& payload)
{
    PutDWord(out, quint32(payload.size()));
    PutDWord(out, Crc32(payload.constData(), payload.size()));
    out.append(payload);
}

} // namespace JournalFormat
