/*
 * Converts between UTF-16 and a one-byte code page through two tables computed at compile time,
 * the second being the inverse of the first. Decoding cannot fail, since every byte has an entry.
 * Encoding goes through one checked lookup, which the strict and the lossy conversions share. The
 * bulk loops test eight bytes or four characters at once for ASCII and use the tables only for
 * short stretches around other characters and for the tail.
 */
#include "model/CodePage1251.h"

#include <array>
#include <cstdint>
#include <cstring>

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

constexpr std::array<char16_t, 256> MakeToUnicode()
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 0x80; ++b)
        table[b] = char16_t(b);
    for (int b = 0x80; b < 0xC0; ++b)
        table[b] = kHighChars[b - 0x80];
    // Byte 0xE0, for example, becomes 0x0410 + 0x20 = U+0430.
    for (int b = 0xC0; b < 0x100; ++b)
        table[b] = char16_t(0x0410 + (b - 0xC0));
    return table;
}

constexpr std::array<char16_t, 256> kToUnicode = MakeToUnicode();

// Every character the code page has lies below U+2123. The table holds the
// byte of each, and 0 for characters it lacks (U+0000 itself is byte 0).
constexpr char16_t kFromUnicodeEnd = 0x2123;

// Inverts kToUnicode: byte 0x80 stands for U+0402, so bytes[0x0402] is 0x80. The highest index
// used is 0x2122; a character at or above kFromUnicodeEnd would index past the array, which
// constant evaluation rejects.
struct FromUnicodeTable {
    std::array<unsigned char, kFromUnicodeEnd> bytes{};
    constexpr FromUnicodeTable()
    {
        for (int b = 1; b < 256; ++b)
            bytes[kToUnicode[b]] = static_cast<unsigned char>(b);
    }
};

constexpr FromUnicodeTable kFromUnicode;

inline bool Encode1(char16_t ch, unsigned char* byte)
{
    if (ch >= kFromUnicodeEnd)
        return false;
    *byte = kFromUnicode.bytes[ch];
    // A zero entry means no byte, except for U+0000, whose byte really is 0.
    return *byte != 0 || ch == 0;
}

constexpr std::uint64_t kHighBits8 = 0x8080808080808080ull;
// In each 16-bit unit the mask covers the bits that only values from 0x80 up have: 0x007F gives 0,
// 0x0410 gives 0x0400.
constexpr std::uint64_t kHighBits4x16 = 0xFF80FF80FF80FF80ull;

} // namespace

char16_t CodePage1251::ToUnicode(unsigned char byte)
{
    return kToUnicode[byte];
}

bool CodePage1251::FromUnicode(char16_t ch, unsigned char* byte)
{
    return Encode1(ch, byte);
}

void CodePage1251::DecodeInto(const char* data, qsizetype size, char16_t* out)
{
    const auto* in = reinterpret_cast<const unsigned char*>(data);
    qsizetype i = 0;
    while (i < size) {
        // Eight ASCII bytes at a time widen without the table.
        while (i + 8 <= size) {
            std::uint64_t word;
            std::memcpy(&word, in + i, 8);
            if (word & kHighBits8)
                break;
            for (int k = 0; k < 8; ++k)
                out[i + k] = in[i + k];
            i += 8;
        }
        // The block that stopped the fast loop goes through the table whole, so i moves on by up
        // to 8 before ASCII is tried again. A short tail takes this path too: of 11 ASCII bytes
        // the last 3 do.
        const qsizetype runEnd = i + 8 <= size ? i + 8 : size;
        for (; i < runEnd; ++i)
            out[i] = kToUnicode[in[i]];
    }
}

QString CodePage1251::Decode(const char* data, qsizetype size)
{
    if (size == 0)
        return QString();
    QString text(size, Qt::Uninitialized);
    DecodeInto(data, size, reinterpret_cast<char16_t*>(text.data()));
    return text;
}

qsizetype CodePage1251::EncodeInto(const char16_t* text, qsizetype size, char* out)
{
    qsizetype i = 0;
    while (i < size) {
        while (i + 4 <= size) {
            std::uint64_t word;
            std::memcpy(&word, text + i, 8);
            if (word & kHighBits4x16)
                break;
            for (int k = 0; k < 4; ++k)
                out[i + k] = char(text[i + k]);
            i += 4;
        }
        const qsizetype runEnd = i + 4 <= size ? i + 4 : size;
        for (; i < runEnd; ++i) {
            unsigned char byte;
            // Everything before i has been written to out by now, and EncodeLossyInto relies on
            // that to resume behind the character.
            if (!Encode1(text[i], &byte))
                return i;
            out[i] = char(byte);
        }
    }
    return size;
}

qsizetype CodePage1251::EncodeLossyInto(const char16_t* text, qsizetype size, char* out)
{
    qsizetype n = 0;
    qsizetype i = 0;
    while (i < size) {
        // Each round encodes up to the next character without a byte. Since a surrogate pair takes
        // two units but gives one '?', n can fall behind i but never pass it, so size bytes are
        // enough: 'A', a pair and 'B' are 4 units and 3 bytes.
        const qsizetype done = EncodeInto(text + i, size - i, out + n);
        i += done;
        n += done;
        if (i == size)
            break;
        // One character outside the code page is one '?', even when it takes two units.
        if (QChar::isHighSurrogate(text[i]) && i + 1 < size && QChar::isLowSurrogate(text[i + 1]))
            ++i;
        ++i;
        out[n++] = '?';
    }
    return n;
}

QByteArray CodePage1251::Encode(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    // The buffer has one byte per unit; truncate drops what surrogate pairs left unused.
    bytes.truncate(EncodeLossyInto(reinterpret_cast<const char16_t*>(text.constData()), text.size(), bytes.data()));
    return bytes;
}

bool CodePage1251::CanEncode(const QString& text)
{
    unsigned char byte;
    for (const QChar ch : text)
        if (!Encode1(ch.unicode(), &byte))
            return false;
    return true;
}

bool CodePage1251::TryEncode(const QString& text, QByteArray* out)
{
    out->resize(text.size());
    return EncodeInto(reinterpret_cast<const char16_t*>(text.constData()), text.size(), out->data()) == text.size();
}
