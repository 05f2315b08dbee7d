/*
 * Folds each "\r\n" pair into one paragraph break in a single pass, and notes where the pair's
 * "\n" stood. Position queries then subtract the number of pairs folded so far, found by binary
 * search in that list.
 */
#include "recipeview/TextPositionMap.h"

#include <algorithm>

TextPositionMap::TextPositionMap(const QString& text)
    : m_nLength(text.size())
{
    m_strDocText.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // The increment steps over the "\n" too, or the next round would add a second break
            // for it.
            m_pairEnds.push_back(++i);
            m_strDocText += QChar::ParagraphSeparator;
        } else if (c == u'\r' || c == u'\n') {
            m_strDocText += QChar::ParagraphSeparator;
        } else {
            m_strDocText += c;
        }
    }
}

qsizetype TextPositionMap::ToDocument(qsizetype pos) const
{
    pos = std::clamp<qsizetype>(pos, 0, m_nLength);
    // Every pair whose "\n" lies at or before pos has been folded into its "\r".
    const auto folded = std::upper_bound(m_pairEnds.begin(), m_pairEnds.end(), pos) - m_pairEnds.begin();
    // In "a\r\nb" the list holds 2: positions 1 and 2 both give 1, and 3 gives 2.
    return pos - folded;
}

TextPositionMap::Span TextPositionMap::ToDocumentSpan(qsizetype first, qsizetype end) const
{
    if (first < 0)
        return {};
    if (end < 0 || end > m_nLength)
        end = m_nLength;
    first = std::min(first, m_nLength);
    if (first > end)
        std::swap(first, end);
    // An empty range has no last character, so end - 1 below would look before it.
    if (first == end)
        return {ToDocument(first), ToDocument(first)};
    // A span ending inside a pair still takes the pair's paragraph break.
    return {ToDocument(first), ToDocument(end - 1) + 1};
}

QString TextPositionMap::PlainText(const QString& documentText)
{
    QString plain = documentText;
    plain.replace(QChar::ParagraphSeparator, u'\n');
    return plain;
}
