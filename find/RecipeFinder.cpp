/*
 * Matches folded words of a recipe against the parts of a query and grades the answer. Match goes
 * through tags, then free words, then wanted and unwanted ingredients, and gives up at the first
 * part that fails. Each of these comes down to TermMatches, which tries equality or prefix first,
 * then stems, then typos, so the costlier tests run only when the cheaper ones fail. The stemmer
 * is shared by reference with the caller and must outlive the finder, as must the query.
 */
#include "find/RecipeFinder.h"

#include "model/Recipe.h"
#include "find/RecipeTags.h"
#include "find/TextFolding.h"
#include "find/WordStemmer.h"

namespace {

// Measured on the query's word, not the recipe's: "cream" may match the four-letter "ream", but
// "ream" as a query gets no typo.
constexpr qsizetype kTypoMinLetters = 5;

// Keeps the words of each line apart, so that an ingredient of several words can be looked for
// within one line; lines without words are left out.
std::vector<QStringList> LineWords(const RcpText& text)
{
    std::vector<QStringList> lines;
    const QString whole = text.ToString();
    for (QStringView line : QStringView(whole).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QStringList words = TextFolding::Words(line);
        if (!words.isEmpty())
            lines.push_back(std::move(words));
    }
    return lines;
}

} // namespace

RecipeFinder::RecipeFinder(const FindQuery& query, Scope scope, WordStemmer& stemmer)
    : m_query(query), m_scope(scope), m_stemmer(stemmer)
{
}

RecipeFinder::Hit RecipeFinder::Match(const Recipe& recipe, bool typos)
{
    // Tags are read unless the find looks at names only and asks for no tag, the one case where
    // they cannot change the answer.
    return Match(recipe.m_strName, recipe.m_strIngredients, recipe.m_strMethod, recipe.m_strNotes,
                 m_query.tags.empty() && m_scope == Scope::Name ? QStringList() : RecipeTags(recipe), typos);
}

RecipeFinder::Hit RecipeFinder::Match(const RcpText& name, const RcpText& ingredients, const RcpText& method,
                                      const RcpText& notes, const QStringList& tags, bool typos)
{
    QStringList foldedTags;
    for (const QString& tag : tags)
        foldedTags << TextFolding::Fold(tag);
    for (const FindQuery::Term& tag : m_query.tags) {
        if (!AnyWordMatches(tag, foldedTags, typos))
            return NoHit;
    }

    // Starts at the best grade and is only lowered, so a query of tags or ingredients alone gives
    // NameHit.
    Hit hit = NameHit;
    if (!m_query.words.empty()) {
        const QStringList nameWords = TextFolding::Words(name.ToString());
        QStringList otherWords;
        bool othersRead = false;
        for (const FindQuery::Term& term : m_query.words) {
            if (AnyWordMatches(term, nameWords, typos))
                continue;
            if (m_scope == Scope::Name)
                return NoHit;
            // The longer texts are split once, and only when some word is missing from the name.
            if (!othersRead) {
                for (const RcpText* text : {&ingredients, &method, &notes})
                    otherWords += TextFolding::Words(text->ToString());
                otherWords += foldedTags;
                othersRead = true;
            }
            if (!AnyWordMatches(term, otherWords, typos))
                return NoHit;
            // One word found outside the name is enough to lower the whole recipe, even if the
            // others are in the name.
            hit = TextHit;
        }
    }

    if (!m_query.has.empty() || !m_query.without.empty()) {
        const std::vector<QStringList> lines = LineWords(ingredients);
        for (const FindQuery::Item& item : m_query.has) {
            if (!ItemInLines(item, lines, typos))
                return NoHit;
        }
        // A typo never takes a recipe away: only what is there keeps one out.
        for (const FindQuery::Item& item : m_query.without) {
            if (ItemInLines(item, lines, false))
                return NoHit;
        }
    }
    return hit;
}

bool RecipeFinder::TermMatches(const FindQuery::Term& term, const QString& word, bool typos)
{
    if (word == term.word || (term.prefix && word.startsWith(term.word)))
        return true;
    // A stem is the word less its ending, so a word of another first letter
    // has another stem; only a likely one is stemmed.
    const bool stemLikely = !term.stem.isEmpty() && word.size() + 1 >= term.stem.size()
        && word.at(0) == term.stem.at(0);
    if (stemLikely && m_stemmer.Stem(word) == term.stem)
        return true;
    if (!typos || term.word.size() < kTypoMinLetters)
        return false;
    if (AtMostOneEdit(word, term.word))
        return true;
    // The stems are compared too, as a typo may sit beside a different ending; a length gap above
    // 3 rules the word out before the stemmer is called.
    return qAbs(word.size() - term.word.size()) <= 3 && AtMostOneEdit(m_stemmer.Stem(word), term.stem);
}

bool RecipeFinder::AnyWordMatches(const FindQuery::Term& term, const QStringList& words, bool typos)
{
    for (const QString& word : words) {
        if (TermMatches(term, word, typos))
            return true;
    }
    return false;
}

// All terms of the item must be met in the same line: "sour cream" is not found in "sour milk" and
// "ice cream" on separate lines.
bool RecipeFinder::ItemInLines(const FindQuery::Item& item, const std::vector<QStringList>& lines, bool typos)
{
    for (const QStringList& line : lines) {
        bool all = true;
        for (const FindQuery::Term& term : item) {
            if (!AnyWordMatches(term, line, typos)) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

bool RecipeFinder::AtMostOneEdit(QStringView a, QStringView b)
{
    return AtMostOneEdit(reinterpret_cast<const char16_t*>(a.data()), a.size(),
                         reinterpret_cast<const char16_t*>(b.data()), b.size());
}

bool RecipeFinder::AtMostOneEdit(const char16_t* a, qsizetype la, const char16_t* b, qsizetype lb)
{
    const auto same = [](const char16_t* x, const char16_t* y, qsizetype size) {
        for (qsizetype i = 0; i < size; ++i)
            if (x[i] != y[i])
                return false;
        return true;
    };
    // From here a is the longer or equal one, so a single extra letter can only be in a.
    if (la < lb) {
        std::swap(a, b);
        std::swap(la, lb);
    }
    if (la - lb > 1)
        return false;
    qsizetype i = 0;
    while (i < lb && a[i] == b[i])
        ++i;
    if (i == lb)
        return true; // equal, or a has one letter more at the end
    if (la == lb) {
        // One letter changed, or two neighbours swapped.
        if (same(a + i + 1, b + i + 1, la - i - 1))
            return true;
        // For "salt" and "slat" i is 1: the letters at 1 and 2 match crosswise and the remaining
        // "t" is equal. The bound on i keeps both reads inside the words.
        return i + 1 < la && a[i] == b[i + 1] && a[i + 1] == b[i] && same(a + i + 2, b + i + 2, la - i - 2);
    }
    // For "tomatto" and "tomato" i is 5; skipping that letter of a leaves "o" against "o".
    return same(a + i + 1, b + i, la - i - 1); // a has one letter more at i
}
