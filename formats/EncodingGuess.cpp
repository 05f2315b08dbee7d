#include "formats/EncodingGuess.h"

#include "formats/CodePage.h"

#include <QStringView>

#include <vector>

namespace {

const char* const kCandidates[] = {"cp1251", "cp866", "koi8-r", "cp1252", "cp437"};

// Letters by how common they are in Russian and Western European text.
const QStringView kRussianCommon = u"оеаинтсрвлкмдпуяыь";
const QStringView kWesternCommon = u"éèàüöäñçáíóúâêôßãõëïîûåøæ";

int Score(char16_t ch)
{
    const QChar c(ch);
    if (kRussianCommon.contains(c) || kWesternCommon.contains(c))
        return 4;
    if (ch >= 0x0430 && ch <= 0x044F)
        return 2;
    if (ch == u'ё' || (ch >= 0x0410 && ch <= 0x042F) || ch == u'Ё')
        return 1;
    if (c.isLetter() && ch < 0x0250)
        return c.isLower() ? 2 : 1;
    // Box drawing, Greek and mathematical signs, controls: what a wrong guess shows.
    if ((ch >= 0x2500 && ch <= 0x25FF) || (ch >= 0x0370 && ch <= 0x03FF) || c.category() == QChar::Other_Control
        || (ch >= 0x2200 && ch <= 0x22FF))
        return -3;
    return -1;
}

enum class Script { none, latin, cyrillic };

Script ScriptOf(char16_t ch)
{
    if (!QChar(ch).isLetter())
        return Script::none;
    if (ch >= 0x0400 && ch <= 0x04FF)
        return Script::cyrillic;
    return ch < 0x0250 ? Script::latin : Script::none;
}

// Two neighbours, at least one of them above ASCII.
int PairScore(char16_t a, char16_t b)
{
    const Script sa = ScriptOf(a);
    const Script sb = ScriptOf(b);
    if (sa == Script::none || sb == Script::none)
        return 0;
    if (sa != sb)
        return -3;
    if (sa == Script::cyrillic)
        return 3;
    // Two accented Latin letters side by side are rare in real words.
    return a >= 0x80 && b >= 0x80 ? -2 : 3;
}

} // namespace

bool EncodingGuess::IsUtf8(const QByteArray& sample)
{
    const auto* p = reinterpret_cast<const unsigned char*>(sample.constData());
    const qsizetype size = sample.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra;
        char32_t min;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
        } else {
            return false;
        }
        char32_t c = b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if (i + k >= size)
                return true;
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

QString EncodingGuess::Guess(const QByteArray& sample)
{
    if (IsUtf8(sample))
        return QStringLiteral("utf-8");
    // Single bytes above ASCII, and pairs of neighbours with at least one of
    // them, are all the guess needs: in a word of the right encoding a letter
    // above ASCII stands beside letters of its own script.
    std::vector<quint32> pairs(256 * 256);
    qint64 counts[128] = {};
    unsigned char prev = ' ';
    for (const char byte : sample) {
        const auto b = (unsigned char)byte;
        if (b >= 0x80)
            ++counts[b - 0x80];
        if (b >= 0x80 || prev >= 0x80)
            ++pairs[prev * 256 + b];
        prev = b;
    }
    QString best = QString::fromLatin1(kCandidates[0]);
    qint64 bestScore = 0;
    bool first = true;
    for (const char* name : kCandidates) {
        const auto page = CodePage::Named(QString::fromLatin1(name));
        if (!page)
            continue;
        qint64 score = 0;
        for (int b = 0; b < 128; ++b)
            if (counts[b])
                score += counts[b] * Score(page->ToUnicode((unsigned char)(b + 0x80)));
        for (int i = 0; i < 256 * 256; ++i)
            if (pairs[i])
                score += qint64(pairs[i]) * PairScore(page->ToUnicode((unsigned char)(i >> 8)),
                                                      page->ToUnicode((unsigned char)(i & 0xFF)));
        if (first || score > bestScore) {
            best = QString::fromLatin1(name);
            bestScore = score;
            first = false;
        }
    }
    return best;
}
