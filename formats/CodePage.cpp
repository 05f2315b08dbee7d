/*
 * Builds a code page from ICU's converter once and then converts text from its own tables. Named
 * fills one table by byte and a second, sorted by character; decoding reads the first, while
 * Encode and CanEncode go through ByteFor, which tries the first and then searches the second.
 * UTF-8 leaves both tables zeroed and uses Qt's conversion instead.
 */
#include "formats/CodePage.h"

#include <QStringDecoder>

#include <algorithm>
#include <unicode/ucnv.h>

std::shared_ptr<const CodePage> CodePage::Named(const QString& name)
{
    const QByteArray latin = name.trimmed().toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(latin.constData(), &status);
    if (U_FAILURE(status) || !converter)
        return nullptr;
    std::shared_ptr<CodePage> page(new CodePage);
    page->m_strName = name.trimmed().toLower();
    const char* canonical = ucnv_getName(converter, &status);
    // ICU's own name is compared, so every alias of UTF-8 ends up here.
    if (qstrcmp(canonical, "UTF-8") == 0) {
        page->m_bUtf8 = true;
    } else if (ucnv_getMaxCharSize(converter) != 1 || ucnv_getMinCharSize(converter) != 1) {
        // Only single-byte converters fit a 256-entry table. The function goes on with a null page
        // so that the converter is still closed below.
        page = nullptr;
    } else {
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            UChar ch = 0xFFFD;
            // ICU functions return at once when handed a failed status, so each byte gets a fresh
            // one.
            UErrorCode one = U_ZERO_ERROR;
            ucnv_reset(converter);
            const int n = ucnv_toUChars(converter, &ch, 1, &byte, 1, &one);
            // Bytes the code page leaves unassigned stand for themselves,
            // the way a table-driven decoder keeps every byte.
            if (U_FAILURE(one) || n != 1 || ch == 0xFFFD || (ch == 0x1A && b != 0x1A))
                ch = UChar(b);
            page->m_toUnicode[b] = char16_t(ch);
        }
        for (int b = 0; b < 256; ++b) {
            const char16_t ch = page->m_toUnicode[b];
            if (ch >= 0x80 && page->m_nFromUnicode < 128)
                page->m_fromUnicode[page->m_nFromUnicode++] = {ch, (unsigned char)b};
        }
        std::sort(page->m_fromUnicode.begin(), page->m_fromUnicode.begin() + page->m_nFromUnicode);
    }
    ucnv_close(converter);
    return page;
}

QString CodePage::Decode(const char* data, qsizetype size) const
{
    if (m_bUtf8)
        return QString::fromUtf8(data, size);
    QString text(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    // Where char is signed, byte 0xC0 would index entry -64 without the cast.
    for (qsizetype i = 0; i < size; ++i)
        out[i] = m_toUnicode[(unsigned char)data[i]];
    return text;
}

void CodePage::DecodeInto(const char* data, qsizetype size, QString& out) const
{
    if (m_bUtf8) {
        out = QString::fromUtf8(data, size);
        return;
    }
    out.resize(size);
    auto* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < size; ++i)
        to[i] = m_toUnicode[(unsigned char)data[i]];
}

bool CodePage::ByteFor(char16_t ch, unsigned char* byte) const
{
    if (ch < 0x80 && m_toUnicode[ch] == ch) {
        *byte = (unsigned char)ch;
        return true;
    }
    const auto* begin = m_fromUnicode.data();
    const auto* end = begin + m_nFromUnicode;
    // Pairs sort by character, then byte, so searching with byte 0 lands on the first pair for ch;
    // of two bytes with the same character the smaller wins.
    const auto* it = std::lower_bound(begin, end, std::pair<char16_t, unsigned char>{ch, 0});
    if (it == end || it->first != ch)
        return false;
    *byte = it->second;
    return true;
}

QByteArray CodePage::Encode(QStringView text) const
{
    if (m_bUtf8)
        return text.toUtf8();
    // Each UTF-16 unit yields at most one byte, so this size suffices; the truncation drops what
    // surrogate pairs leave over.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        unsigned char byte;
        if (!ByteFor(ch, &byte)) {
            byte = '?';
            // A pair of surrogates is one character, so one '?'.
            if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                ++i;
        }
        bytes[n++] = char(byte);
    }
    bytes.truncate(n);
    return bytes;
}

bool CodePage::CanEncode(QStringView text) const
{
    if (m_bUtf8)
        return true;
    unsigned char byte;
    for (const QChar ch : text)
        if (!ByteFor(ch.unicode(), &byte))
            return false;
    return true;
}
