#include "find/WordStemmer.h"

#include <libstemmer.h>

namespace {

// Enough for the words of a large collection's names and ingredients; a
// cache past it starts again rather than growing without end.
constexpr qsizetype kMaxCached = 200000;
// Longer "words" (a run of letters pasted without spaces) are left whole.
constexpr qsizetype kMaxStemmed = 64;

bool IsCyrillic(QChar ch)
{
    return ch.unicode() >= 0x0400 && ch.unicode() <= 0x04FF;
}

bool IsLatin(QChar ch)
{
    return ch.unicode() < 0x0250 && ch.isLetter();
}

} // namespace

WordStemmer::WordStemmer()
    : m_pRussian(sb_stemmer_new("russian", "UTF_8")), m_pEnglish(sb_stemmer_new("english", "UTF_8"))
{
}

WordStemmer::~WordStemmer()
{
    if (m_pRussian)
        sb_stemmer_delete(m_pRussian);
    if (m_pEnglish)
        sb_stemmer_delete(m_pEnglish);
}

QString WordStemmer::Stem(const QString& folded)
{
    if (folded.size() < 3 || folded.size() > kMaxStemmed)
        return folded;
    const auto found = m_cache.constFind(folded);
    if (found != m_cache.constEnd())
        return *found;
    sb_stemmer* stemmer = nullptr;
    for (const QChar ch : folded) {
        if (IsCyrillic(ch)) {
            stemmer = m_pRussian;
            break;
        }
        if (IsLatin(ch))
            stemmer = m_pEnglish;
    }
    const QString stem = stemmer ? Run(stemmer, folded) : folded;
    if (m_cache.size() >= kMaxCached)
        m_cache.clear();
    m_cache.insert(folded, stem);
    return stem;
}

QString WordStemmer::Run(sb_stemmer* stemmer, const QString& word)
{
    m_utf8 = word.toUtf8();
    const sb_symbol* stem = sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(m_utf8.constData()),
                                            int(m_utf8.size()));
    if (!stem)
        return word;
    return QString::fromUtf8(reinterpret_cast<const char*>(stem), sb_stemmer_length(stemmer));
}
