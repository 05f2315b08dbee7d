#include "search/CaseFolding.h"

#include "model/CodePage1251.h"

#include <array>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char32_t kMicroSign = 0x00B5;
constexpr char32_t kCapitalIWithDot = 0x0130;

// The small letter of the character's capital: "ς" and "σ" both become "σ",
// as both show as "Σ"; "ı" becomes "i", as "I" does.
char32_t Fold(char32_t ch)
{
    if (ch == kMicroSign)
        return ch;
    // QChar keeps "İ", whose full small form is two characters; its one
    // small letter is "i".
    if (ch == kCapitalIWithDot)
        return U'i';
    return QChar::toLower(QChar::toUpper(ch));
}

using LowerTable = std::array<char16_t, 0x10000>;

std::unique_ptr<LowerTable> MakeLowerTable()
{
    auto table = std::make_unique<LowerTable>();
    for (char32_t ch = 0; ch < 0x10000; ++ch) {
        const char32_t lower = Fold(ch);
        // A letter of the basic plane has its small letter there too; the
        // check only keeps the table honest.
        (*table)[ch] = char16_t(QChar::requiresSurrogates(lower) ? ch : lower);
    }
    return table;
}

const LowerTable& Table()
{
    static const std::unique_ptr<LowerTable> table = MakeLowerTable();
    return *table;
}

using LowerByteTable = std::array<unsigned char, 256>;

// Every capital of the page has its small letter on the page; a byte whose
// small letter were not there would stay as it is.
LowerByteTable MakeLowerByteTable()
{
    const LowerTable& wide = Table();
    LowerByteTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t lower = wide[CodePage1251::ToUnicode(static_cast<unsigned char>(byte))];
        unsigned char lowerByte = static_cast<unsigned char>(byte);
        CodePage1251::FromUnicode(lower, &lowerByte);
        table[size_t(byte)] = lowerByte;
    }
    return table;
}

// Lowers from in[i] until end is reached, a pair of surrogates as one
// letter (so the last pair may run one past end); returns where it stopped.
qsizetype LowerRun(const LowerTable& table, const char16_t* in, qsizetype i, qsizetype end, qsizetype n,
                   char16_t* out)
{
    while (i < end) {
        const char16_t ch = in[i];
        if (QChar::isHighSurrogate(ch) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t lower = Fold(QChar::surrogateToUcs4(ch, in[i + 1]));
            if (QChar::requiresSurrogates(lower)) {
                out[i] = QChar::highSurrogate(lower);
                out[i + 1] = QChar::lowSurrogate(lower);
            } else {
                out[i + 1] = in[i + 1];
                out[i] = ch;
            }
            i += 2;
            continue;
        }
        out[i] = table[ch];
        ++i;
    }
    return i;
}

} // namespace

void CaseFolding::LowerBytesInto(const char* in, qsizetype n, char* out)
{
    static const LowerByteTable table = MakeLowerByteTable();
    // Bytes from 0x80 up would be negative indexes where char is signed.
    const auto* from = reinterpret_cast<const unsigned char*>(in);
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(table[from[i]]);
}

char16_t CaseFolding::Lower(char16_t ch)
{
    return Table()[ch];
}

QString CaseFolding::Lower(QStringView text)
{
    // The characters may start uninitialized because LowerInto writes all of them.
    QString lower(text.size(), Qt::Uninitialized);
    LowerInto(text.utf16(), text.size(), reinterpret_cast<char16_t*>(lower.data()));
    return lower;
}

void CaseFolding::LowerInto(const char16_t* in, qsizetype n, char16_t* out)
{
    const LowerTable& table = Table();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight characters at a time while they are all ASCII or the Cyrillic
    // letters А..я and ѐ..џ, where only A-Z and А-Я change, by 0x20; a block
    // with anything else goes through the table.
    const auto inRange = [](__m128i v, short lo, short span) {
        const __m128i offset = _mm_sub_epi16(v, _mm_set1_epi16(lo));
        return _mm_cmpeq_epi16(_mm_subs_epu16(offset, _mm_set1_epi16(span)), _mm_setzero_si128());
    };
    while (i + 8 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i plain = _mm_or_si128(inRange(v, 0, 0x7F), inRange(v, 0x410, 0x4F));
        if (_mm_movemask_epi8(plain) != 0xFFFF) {
            i = LowerRun(table, in, i, i + 8, n, out);
            continue;
        }
        const __m128i capital = _mm_or_si128(inRange(v, 'A', 'Z' - 'A'), inRange(v, 0x410, 0x1F));
        const __m128i lowered = _mm_add_epi16(v, _mm_and_si128(capital, _mm_set1_epi16(0x20)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), lowered);
        i += 8;
    }
#endif
    LowerRun(table, in, i, n, n, out);
}
