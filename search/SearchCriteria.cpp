/*
 * Cuts the white space off the four search texts and derives from what is left whether each field
 * takes part in the search.
 */
#include "search/SearchCriteria.h"

bool SearchCriteria::IsBlank(QChar ch)
{
    const char16_t u = ch.unicode();
    // Tab to carriage return are codes 9 to 13 without a gap; other Unicode spaces, such as the
    // no-break space, are not blank here.
    return u == ' ' || (u >= '\t' && u <= '\r');
}

QString SearchCriteria::Trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text.at(begin)))
        ++begin;
    // In an all-blank text begin has already reached end, so nothing is cut here and the result is
    // empty.
    while (end > begin && IsBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

void SearchCriteria::SetTexts(const QString& name, const QString& ingredients, const QString& method,
                              const QString& notes)
{
    m_strNameText = Trimmed(name);
    m_bNameGiven = !m_strNameText.isEmpty();
    m_strIngredientsText = Trimmed(ingredients);
    m_bIngredientsGiven = !m_strIngredientsText.isEmpty();
    m_strMethodText = Trimmed(method);
    m_bMethodGiven = !m_strMethodText.isEmpty();
    m_strNotesText = Trimmed(notes);
    m_bNotesGiven = !m_strNotesText.isEmpty();
}
