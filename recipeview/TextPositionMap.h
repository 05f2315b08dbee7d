#pragma once

#include <QString>

#include <vector>

// Character positions of a text whose line breaks are "\r\n" pairs, as they
// fall in a QTextDocument holding the same text: there each pair is a single
// paragraph break, and so is a lone "\r" or "\n". Both characters of a pair
// map to its paragraph break.
class TextPositionMap
{
public:
    // A stretch of document positions, up to but not including end.
    struct Span {
        qsizetype first = 0;
        qsizetype end = 0;
        bool isEmpty() const { return first >= end; }
        bool operator==(const Span& o) const { return first == o.first && end == o.end; }
    };

    explicit TextPositionMap(const QString& text);

    // The text for the document, every line break a paragraph separator.
    const QString& DocumentText() const { return m_strDocText; }
    qsizetype Length() const { return m_nLength; }
    // Document position of the character at pos (0 <= pos <= Length()).
    qsizetype ToDocument(qsizetype pos) const;
    // The characters a range (first, end) selects, as the recipe pane selects
    // them (first -1: nothing; end -1: to the end of the text), in the document.
    Span ToDocumentSpan(qsizetype first, qsizetype end) const;

    // What a copy of document text puts on the clipboard as plain text: each
    // paragraph break a line feed, every other character as it is shown, a
    // no-break space included.
    static QString PlainText(const QString& documentText);

private:
    QString m_strDocText;
    qsizetype m_nLength = 0;
    std::vector<qsizetype> m_pairEnds; // positions of the "\n" of each "\r\n", ascending
};
