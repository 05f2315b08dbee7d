#pragma once

#include "search/SearchCriteria.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Recipe;
class RcpText;

// Decides which recipes a search finds. The criterion texts are prepared once
// (cut into words, lowered when case does not count); each recipe field is
// lowered at most once, into a buffer the matcher keeps, so a matcher serves
// one thread at a time. A text kept 8-bit is searched in its code page bytes,
// lowered by table, for the criterion's bytes; only a wide text is searched
// character by character.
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
        RcpText Recipe::*pField = nullptr;
        qint32 nMode = SearchCriteria::modeAnyWord;
        QString strText; // the whole text, for modeExact
        QStringList words;
        // The same in the code page; none for one the page cannot hold,
        // which no 8-bit text contains.
        std::optional<QByteArray> narrowText;
        std::vector<std::optional<QByteArray>> narrowWords;
    };

    // Whether the field matches in the criterion's mode, contains telling
    // whether a word, or the whole text, occurs in it.
    template <class WordList, class WholeText, class Contains>
    bool ModeMatches(qint32 mode, const WordList& words, const WholeText& whole, Contains contains) const;
    bool FieldMatches(const FieldTest& test, const RcpText& field);
    bool WideFieldMatches(const FieldTest& test, QStringView text);
    bool NarrowFieldMatches(const FieldTest& test, const char* data, qsizetype size);

    std::vector<FieldTest> m_tests; // the given fields only, in order
    qint16 m_nMinRating;
    bool m_bMatchAll;
    bool m_bMatchCase;
    std::vector<char16_t> m_buffer;
    std::vector<char> m_bytes;
};
