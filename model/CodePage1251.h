#pragma once

#include <QByteArray>
#include <QString>

// The 8-bit code page of collection files and text exports. Every one of the
// 256 byte values has a character (the unassigned 0x98 is U+0098), so decoding
// and encoding again gives back the same bytes.
class CodePage1251
{
public:
    static QString Decode(const char* data, qsizetype size);
    static QString Decode(const QByteArray& bytes) { return Decode(bytes.constData(), bytes.size()); }

    // A character the code page lacks becomes '?'.
    static QByteArray Encode(const QString& text);
    static bool CanEncode(const QString& text);
    // Encodes text when every character has a byte; false (out unspecified) otherwise.
    static bool TryEncode(const QString& text, QByteArray* out);

    static char16_t ToUnicode(unsigned char byte);
    // Returns false when the code page has no byte for ch.
    static bool FromUnicode(char16_t ch, unsigned char* byte);
};
