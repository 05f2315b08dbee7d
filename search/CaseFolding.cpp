/*
 * Lowers text through tables built once, on first use, from the code page's own characters. The
 * wide table is the single source of the mapping: the byte table is derived from it, so 8-bit and
 * wide texts fold alike. Where SSE2 is there, long wide texts go eight characters at a time, and
 * that path must give the same result as the table.
 */
#include "search/CaseFolding.h"

#include "model/CodePage1251.h"

#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Every capital of the page lies below this character.
constexpr char16_t kTableEnd = 0x500;

using LowerTable = std::array<char16_t, kTableEnd>;

// A capital is lowered when its small letter is on the page too, as the
// page's own case mapping does.
LowerTable MakeLowerTable()
{
    LowerTable table{};
    for (char16_t ch = 0; ch < kTableEnd; ++ch)
        table[ch] = ch;
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t ch = CodePage1251::ToUnicode(static_cast<unsigned char>(byte));
        const char16_t lower = QChar(ch).toLower().unicode();
        unsigned char lowerByte;
        // A capital whose small letter the page lacks keeps its identity entry.
        if (lower != ch && CodePage1251::FromUnicode(lower, &lowerByte))
            table[ch] = lower;
    }
    return table;
}

const LowerTable& Table()
{
    // A function-local static is initialized once, even when several threads come here first
    // together.
    static const LowerTable table = MakeLowerTable();
    return table;
}

inline char16_t LowerWith(const LowerTable& table, char16_t ch)
{
    return ch < kTableEnd ? table[ch] : ch;
}

using LowerByteTable = std::array<unsigned char, 256>;

LowerByteTable MakeLowerByteTable()
{
    LowerByteTable table{};
    for (int byte = 0; byte < 256; ++byte) {
        const char16_t lower = LowerWith(Table(), CodePage1251::ToUnicode(static_cast<unsigned char>(byte)));
        unsigned char lowerByte = static_cast<unsigned char>(byte);
        CodePage1251::FromUnicode(lower, &lowerByte);
        table[size_t(byte)] = lowerByte;
    }
    return table;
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
    return LowerWith(Table(), ch);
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
    // Eight characters at a time: A-Z and А-Я move up by 0x20 at once; a block
    // with Ё, Ђ..Џ or Ґ (which move by other steps) goes through the table.
    const auto inRange = [](__m128i v, short lo, short span) {
        // Values below lo wrap round to large unsigned ones, so one saturating subtraction tests
        // both bounds. For lo 0x410 and span 0x1F, 0x42F leaves 0 and is in; 0x430 leaves 1 and
        // 0x40F a large number, so both are out.
        const __m128i offset = _mm_sub_epi16(v, _mm_set1_epi16(lo));
        return _mm_cmpeq_epi16(_mm_subs_epu16(offset, _mm_set1_epi16(span)), _mm_setzero_si128());
    };
    for (; i + 8 <= n; i += 8) {
        // The block is loaded whole before its result is stored, so out may be in.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        const __m128i odd = _mm_or_si128(inRange(v, 0x400, 0x0F), _mm_cmpeq_epi16(v, _mm_set1_epi16(0x490)));
        if (_mm_movemask_epi8(odd)) {
            for (qsizetype j = i; j < i + 8; ++j)
                out[j] = LowerWith(table, in[j]);
            continue;
        }
        const __m128i capital = _mm_or_si128(inRange(v, 'A', 'Z' - 'A'), inRange(v, 0x410, 0x1F));
        const __m128i lowered = _mm_add_epi16(v, _mm_and_si128(capital, _mm_set1_epi16(0x20)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), lowered);
    }
#endif
    // Takes the last n % 8 characters, or the whole text without SSE2.
    for (; i < n; ++i)
        out[i] = LowerWith(table, in[i]);
}
