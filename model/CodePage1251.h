#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit code page of collection files and text exports. Every one of the
// 256 byte values has a character (the unassigned 0x98 is U+0098), so decoding
// and encoding again gives back the same bytes. Conversion is by table, whole
// strings at a time, with a fast path for runs of ASCII.
class CodePage1251
{
public:
    static QString Decode(const char* data, qsizetype size);
    static QString Decode(const QByteArray& bytes) { return Decode(bytes.constData(), bytes.size()); }
    // Decodes size bytes into out, which has room for size characters.
    static void DecodeInto(const char* data, qsizetype size, char16_t* out);

    // A character the code page lacks becomes '?'.
    static QByteArray Encode(const QString& text);
    static bool CanEncode(const QString& text);
    // Encodes text when every character has a byte; false (out unspecified) otherwise.
    static bool TryEncode(const QString& text, QByteArray* out);
    // Encodes size characters into out, which has room for size bytes, and
    // returns how many were encoded: less than size at the first character
    // the code page lacks.
    static qsizetype EncodeInto(const char16_t* text, qsizetype size, char* out);
    // The same, but every character the code page lacks (a surrogate pair
    // counting as one) becomes '?'; returns the number of bytes written.
    static qsizetype EncodeLossyInto(const char16_t* text, qsizetype size, char* out);

    static char16_t ToUnicode(unsigned char byte);
    // Returns false when the code page has no byte for ch.
    static bool FromUnicode(char16_t ch, unsigned char* byte);
};
