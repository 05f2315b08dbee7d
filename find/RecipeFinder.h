#pragma once

#include "find/FindQuery.h"

#include <QString>
#include <QStringList>

#include <vector>

class RcpText;
class Recipe;
class WordStemmer;

// Decides whether a recipe answers a find query, and how well. A word
// matches a word of the recipe of the same stem ("капусту" finds "капуста"),
// one it begins when it is still being typed, and, with typos allowed, one a
// single letter away (one changed, added, dropped, or two neighbours
// swapped) when it has five letters or more. A finder serves one thread at a
// time.
class RecipeFinder
{
public:
    enum class Scope { Name, AllTexts };
    // How a recipe answers: every word found in its name ranks above words
    // found in its other texts or tags.
    enum Hit { NoHit = 0, TextHit = 1, NameHit = 2 };

    RecipeFinder(const FindQuery& query, Scope scope, WordStemmer& stemmer);

    Hit Match(const Recipe& recipe, bool typos);
    Hit Match(const RcpText& name, const RcpText& ingredients, const RcpText& method, const RcpText& notes,
              const QStringList& tags, bool typos);

    // True when a and b are at most one letter apart as above.
    static bool AtMostOneEdit(QStringView a, QStringView b);
    // The same over the characters themselves, for the many pairs the
    // near-duplicates try.
    static bool AtMostOneEdit(const char16_t* a, qsizetype la, const char16_t* b, qsizetype lb);

private:
    bool TermMatches(const FindQuery::Term& term, const QString& word, bool typos);
    bool AnyWordMatches(const FindQuery::Term& term, const QStringList& words, bool typos);
    bool ItemInLines(const FindQuery::Item& item, const std::vector<QStringList>& lines, bool typos);

    const FindQuery& m_query;
    Scope m_scope;
    WordStemmer& m_stemmer;
};
