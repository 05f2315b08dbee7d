#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>

// A text encoding for files that declare none: UTF-8, or an 8-bit code page
// whose 256 characters are taken from ICU's converter once, so that decoding
// and encoding are table look-ups.
class CodePage
{
public:
    // The code page ICU knows by name (cp1251, cp866, koi8-r, cp1252, cp437,
    // utf-8 and their aliases); null when there is none or it is not 8-bit.
    static std::shared_ptr<const CodePage> Named(const QString& name);

    QString Name() const { return m_strName; }
    bool IsUtf8() const { return m_bUtf8; }

    QString Decode(const char* data, qsizetype size) const;
    QString Decode(const QByteArray& bytes) const { return Decode(bytes.constData(), bytes.size()); }
    // The same into out, reusing its memory where it can.
    void DecodeInto(const char* data, qsizetype size, QString& out) const;
    // A character the code page lacks becomes '?'.
    QByteArray Encode(QStringView text) const;
    bool CanEncode(QStringView text) const;
    char16_t ToUnicode(unsigned char byte) const { return m_toUnicode[byte]; }

private:
    CodePage() = default;
    bool ByteFor(char16_t ch, unsigned char* byte) const;

    QString m_strName;
    bool m_bUtf8 = false;
    std::array<char16_t, 256> m_toUnicode{};
    // Sorted (character, byte) pairs for the characters above ASCII.
    std::array<std::pair<char16_t, unsigned char>, 128> m_fromUnicode{};
    int m_nFromUnicode = 0;
};
