#include "search/TextFinder.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The characters between the first and the last agree.
inline bool InnerEqual(const char16_t* at, const char16_t* needle, qsizetype m)
{
    return m <= 2 || std::memcmp(at + 1, needle + 1, size_t(m - 2) * sizeof(char16_t)) == 0;
}

} // namespace

bool TextFinder::Contains(QStringView text, QStringView needle)
{
    const qsizetype m = needle.size();
    const qsizetype n = text.size();
    if (m == 0)
        return true;
    if (m > n)
        return false;
    const char16_t* hay = text.utf16();
    const char16_t* pattern = needle.utf16();
    const char16_t first = pattern[0];
    const char16_t last = pattern[m - 1];
    const qsizetype starts = n - m + 1; // places where the needle may begin
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight places at a time: only places whose first and last characters both
    // agree are compared in full.
    const __m128i vFirst = _mm_set1_epi16(short(first));
    const __m128i vLast = _mm_set1_epi16(short(last));
    for (; i + 8 <= starts; i += 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + m - 1));
        unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(a, vFirst),
                                                                 _mm_cmpeq_epi16(b, vLast))));
        while (mask) {
            const int bit = __builtin_ctz(mask);
            if (InnerEqual(hay + i + bit / 2, pattern, m))
                return true;
            mask &= mask - 1;
            mask &= mask - 1; // each character sets two mask bits
        }
    }
#endif
    for (; i < starts; ++i) {
        if (hay[i] == first && hay[i + m - 1] == last && InnerEqual(hay + i, pattern, m))
            return true;
    }
    return false;
}
