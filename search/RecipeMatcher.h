#pragma once

#include "search/SearchCriteria.h"

#include <QString>
#include <QStringList>

#include <vector>

class Recipe;

// Decides which recipes a search finds. The criterion texts are prepared once
// (cut into words, lowered when case does not count); each recipe field is
// lowered at most once, into a buffer the matcher keeps, so a matcher serves
// one thread at a time.
class RecipeMatcher
{
public:
    explicit RecipeMatcher(const SearchCriteria& crit);

    bool Passes(const Recipe& recipe);

    // The words of a criterion text: cut at every space and nowhere else,
    // each without the tabs and line breaks at its start. Empty words, as
    // two spaces in a row make, are left out: they would be found in every
    // text and make an "any word" field match every recipe.
    static QStringList Words(const QString& text);

private:
    struct FieldTest {
        QString Recipe::*pField = nullptr;
        qint32 nMode = SearchCriteria::modeAnyWord;
        QString strText; // the whole text, for modeExact
        QStringList words;
    };

    bool FieldMatches(const FieldTest& test, const QString& fieldText);

    std::vector<FieldTest> m_tests; // the given fields only, in order
    qint16 m_nMinRating;
    bool m_bMatchAll;
    bool m_bMatchCase;
    std::vector<char16_t> m_buffer;
};
