#include "recipeview/RecipeDocument.h"

#include "recipeview/TextPositionMap.h"

#include <QColor>
#include <QTextCursor>
#include <QTextDocument>

void FillRecipeDocument(QTextDocument& doc, const RecipeRendering& rendering, const SectionFormats& formats)
{
    const TextPositionMap map(rendering.m_strText);

    // Clearing also drops the previous recipe's formats, the first block's included.
    doc.clear();
    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    cursor.insertText(map.DocumentText(), QTextCharFormat());

    for (int section = 0; section < RecipeRendering::SectionCount; ++section) {
        if (!formats[section])
            continue;
        const RecipeRendering::Range& range = rendering.m_ranges[section];
        const TextPositionMap::Span span = map.ToDocumentSpan(range.first, range.end);
        if (span.isEmpty())
            continue;
        QTextCharFormat format = ToTextCharFormat(*formats[section]);
        // A section on the baseline takes back a raise the name format gave
        // the whole text.
        if ((formats[section]->dwMask & CFM_OFFSET) && formats[section]->yOffset == 0)
            format.setVerticalAlignment(QTextCharFormat::AlignNormal);
        cursor.setPosition(int(span.first));
        cursor.setPosition(int(span.end), QTextCursor::KeepAnchor);
        // The paragraph breaks in the span carry the format too, and an empty
        // line takes its height from the break before it; the first line has
        // no break before it and keeps its own.
        cursor.mergeCharFormat(format);
        if (span.first == 0) {
            QTextCursor first(&doc);
            first.mergeBlockCharFormat(format);
        }
    }
    // Soft enough to read as the section's own text, on paper too.
    QTextCharFormat mark;
    mark.setBackground(QColor(0xFF, 0xEE, 0xB8));
    for (const RecipeRendering::Range& range : rendering.m_marks) {
        const TextPositionMap::Span span = map.ToDocumentSpan(range.first, range.end);
        if (span.isEmpty())
            continue;
        cursor.setPosition(int(span.first));
        cursor.setPosition(int(span.end), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(mark);
    }
    cursor.endEditBlock();
}
