#pragma once

#include <QTextBlock>
#include <QTextDocument>

// The format of the character at a document position; a paragraph break's
// format is what the next block reports as its block character format.
inline QTextCharFormat FormatOfCharacter(const QTextDocument& doc, int pos)
{
    const QTextBlock block = doc.findBlock(pos);
    if (pos == block.position() + block.length() - 1)
        return block.next().charFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().contains(pos))
            return it.fragment().charFormat();
    return {};
}
