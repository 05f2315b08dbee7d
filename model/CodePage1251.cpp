#include "model/CodePage1251.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Characters of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kHighChars = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

using ReverseTable = std::array<std::pair<char16_t, unsigned char>, 64>;

ReverseTable MakeReverseTable()
{
    ReverseTable table{};
    for (int i = 0; i < 64; ++i)
        table[i] = {kHighChars[i], static_cast<unsigned char>(0x80 + i)};
    std::sort(table.begin(), table.end());
    return table;
}

const ReverseTable& Reverse()
{
    static const ReverseTable table = MakeReverseTable();
    return table;
}

} // namespace

char16_t CodePage1251::ToUnicode(unsigned char byte)
{
    if (byte < 0x80)
        return byte;
    if (byte >= 0xC0)
        return char16_t(0x0410 + (byte - 0xC0));
    return kHighChars[byte - 0x80];
}

bool CodePage1251::FromUnicode(char16_t ch, unsigned char* byte)
{
    if (ch < 0x80) {
        *byte = static_cast<unsigned char>(ch);
        return true;
    }
    if (ch >= 0x0410 && ch <= 0x044F) {
        *byte = static_cast<unsigned char>(0xC0 + (ch - 0x0410));
        return true;
    }
    const ReverseTable& table = Reverse();
    const auto it = std::lower_bound(table.begin(), table.end(), std::make_pair(ch, static_cast<unsigned char>(0)));
    if (it == table.end() || it->first != ch)
        return false;
    *byte = it->second;
    return true;
}

QString CodePage1251::Decode(const char* data, qsizetype size)
{
    QString text(size, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i)
        out[i] = QChar(ToUnicode(static_cast<unsigned char>(data[i])));
    return text;
}

QByteArray CodePage1251::Encode(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    const QChar* in = text.constData();
    const qsizetype size = text.size();
    qsizetype n = 0;
    for (qsizetype i = 0; i < size; ++i) {
        unsigned char byte;
        if (FromUnicode(in[i].unicode(), &byte)) {
            out[n++] = static_cast<char>(byte);
            continue;
        }
        // One character outside the code page is one '?', even when it takes two units.
        if (in[i].isHighSurrogate() && i + 1 < size && in[i + 1].isLowSurrogate())
            ++i;
        out[n++] = '?';
    }
    bytes.truncate(n);
    return bytes;
}

bool CodePage1251::CanEncode(const QString& text)
{
    unsigned char byte;
    for (const QChar ch : text)
        if (!FromUnicode(ch.unicode(), &byte))
            return false;
    return true;
}

bool CodePage1251::TryEncode(const QString& text, QByteArray* out)
{
    out->resize(text.size());
    char* bytes = out->data();
    const QChar* in = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        unsigned char byte;
        if (!FromUnicode(in[i].unicode(), &byte))
            return false;
        bytes[i] = static_cast<char>(byte);
    }
    return true;
}
