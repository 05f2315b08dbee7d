/*
 * Turns search criteria into a list of field tests once, then runs each recipe through them. A
 * field goes to the narrow or the wide comparison by how its text is stored; both lower it into a
 * buffer of the matcher when case does not count, and both leave the decision to the same mode
 * logic. The criterion must be folded in the same way as the fields, or equal words would not
 * meet.
 */
#include "search/RecipeMatcher.h"

#include "model/CodePage1251.h"
#include "model/Recipe.h"
#include "search/CaseFolding.h"
#include "search/TextFinder.h"

#include <cstring>

RecipeMatcher::RecipeMatcher(const SearchCriteria& crit)
    : m_nMinRating(crit.m_nMinRating)
    , m_bMatchAll(crit.m_bMatchAll)
    , m_bMatchCase(crit.m_bMatchCase)
{
    const struct {
        bool bGiven;
        // Refers into crit, which is needed only during construction: the tests keep copies.
        const QString& text;
        qint32 nMode;
        RcpText Recipe::*pField;
    } fields[] = {
        {crit.m_bNameGiven, crit.m_strNameText, crit.m_nNameMode, &Recipe::m_strName},
        {crit.m_bIngredientsGiven, crit.m_strIngredientsText, crit.m_nIngredientsMode, &Recipe::m_strIngredients},
        {crit.m_bMethodGiven, crit.m_strMethodText, crit.m_nMethodMode, &Recipe::m_strMethod},
        {crit.m_bNotesGiven, crit.m_strNotesText, crit.m_nNotesMode, &Recipe::m_strNotes},
    };
    for (const auto& field : fields) {
        if (!field.bGiven)
            continue;
        FieldTest test;
        test.pField = field.pField;
        test.nMode = field.nMode;
        test.strText = m_bMatchCase ? field.text : CaseFolding::Lower(field.text);
        test.words = Words(test.strText);
        const auto narrow = [](const QString& text) {
            QByteArray bytes;
            // No value here means that the page cannot hold the text, which is different from an
            // empty text.
            return CodePage1251::TryEncode(text, &bytes) ? std::optional<QByteArray>(bytes) : std::nullopt;
        };
        test.narrowText = narrow(test.strText);
        for (const QString& word : test.words)
            test.narrowWords.push_back(narrow(word));
        m_tests.push_back(std::move(test));
    }
}

QStringList RecipeMatcher::Words(const QString& text)
{
    QStringList words;
    qsizetype start = 0;
    // With "a  b" the passes start at 0, 2 and 3: they give "a", an empty piece that is dropped,
    // and "b". The next start, 5, is past the size 4 and ends the loop.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QLatin1Char(' '), start);
        if (end < 0)
            end = text.size();
        qsizetype begin = start;
        while (begin < end && SearchCriteria::IsBlank(text.at(begin)))
            ++begin;
        if (begin < end)
            words << text.mid(begin, end - begin);
        start = end + 1;
    }
    return words;
}

// One template serves both forms of text: the words are QStrings or optional bytes, and contains
// knows how to look for them. Without words, modeAnyWord fails and modeAllWords holds.
template <class WordList, class WholeText, class Contains>
bool RecipeMatcher::ModeMatches(qint32 mode, const WordList& words, const WholeText& whole, Contains contains) const
{
    switch (mode) {
    case SearchCriteria::modeAnyWord:
        for (const auto& word : words)
            if (contains(word))
                return true;
        return false;
    case SearchCriteria::modeAllWords:
        for (const auto& word : words)
            if (!contains(word))
                return false;
        return true;
    case SearchCriteria::modeExact:
        return contains(whole);
    // The result is the one that does not decide in Passes: true under match-all, false otherwise.
    default:
        // A mode nobody knows leaves the field as if it were not given.
        return m_bMatchAll;
    }
}

bool RecipeMatcher::FieldMatches(const FieldTest& test, const RcpText& field)
{
    if (field.IsWide())
        return WideFieldMatches(test, QStringView(field.Wide(), field.size()));
    return NarrowFieldMatches(test, field.Data(), field.size());
}

bool RecipeMatcher::NarrowFieldMatches(const FieldTest& test, const char* data, qsizetype size)
{
    if (!m_bMatchCase && size > 0) {
        // Grows to half more than needed and does not shrink: a field of 1000 bytes makes room for
        // 1500, so later fields up to that size allocate nothing.
        if (m_bytes.size() < size_t(size))
            m_bytes.resize(size_t(size) + size_t(size) / 2);
        CaseFolding::LowerBytesInto(data, size, m_bytes.data());
        data = m_bytes.data();
    }
    // A needle without a value matches nothing, an empty one matches even an empty field, and
    // memmem is called only when there are bytes to search.
    const auto contains = [data, size](const std::optional<QByteArray>& needle) {
        return needle && (needle->isEmpty() || (size > 0 && ::memmem(data, size_t(size), needle->constData(), size_t(needle->size()))));
    };
    return ModeMatches(test.nMode, test.narrowWords, test.narrowText, contains);
}

bool RecipeMatcher::WideFieldMatches(const FieldTest& test, QStringView text)
{
    if (!m_bMatchCase) {
        if (m_buffer.size() < size_t(text.size()))
            m_buffer.resize(size_t(text.size()) + size_t(text.size()) / 2);
        CaseFolding::LowerInto(text.utf16(), text.size(), m_buffer.data());
        // The view now points into m_buffer and holds only until the next wide field is lowered.
        text = QStringView(m_buffer.data(), text.size());
    }
    return ModeMatches(test.nMode, test.words, test.strText,
                       [text](const QString& needle) { return TextFinder::Contains(text, needle); });
}

bool RecipeMatcher::Passes(const Recipe& recipe)
{
    // A failed rating test fails the recipe whatever its texts say.
    if (m_nMinRating > -2 && recipe.m_nRating < m_nMinRating)
        return false;
    // With match-all every given field must match; otherwise one is enough,
    // and a search that gives no text at all finds every recipe.
    for (const FieldTest& test : m_tests) {
        const bool matches = FieldMatches(test, recipe.*test.pField);
        // Stops at the first field that settles the answer: a miss under match-all returns false,
        // a hit without it returns true.
        if (m_bMatchAll != matches)
            return matches;
    }
    // Reached when no field settled it: under match-all all of them matched, otherwise none did.
    return m_bMatchAll || m_tests.empty();
}
