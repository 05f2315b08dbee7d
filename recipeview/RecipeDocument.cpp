#include "recipeview/RecipeDocument.h"

#include "recipeview/TextPositionMap.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>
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

    const auto lay = [&](const RecipeRendering::Range& range, const CHARFORMAT& cf) {
        const TextPositionMap::Span span = map.ToDocumentSpan(range.first, range.end);
        if (span.isEmpty())
            return;
        QTextCharFormat format = ToTextCharFormat(cf);
        // A section on the baseline takes back a raise the name format gave
        // the whole text.
        if ((cf.dwMask & CFM_OFFSET) && cf.yOffset == 0)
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
    };
    for (int section = 0; section < RecipeRendering::SectionCount; ++section) {
        if (formats[section])
            lay(rendering.m_ranges[section], *formats[section]);
    }
    // The lines under the name read as notes.
    if (formats[RecipeRendering::Notes])
        lay(rendering.m_details, *formats[RecipeRendering::Notes]);
    const TextPositionMap::Span link = map.ToDocumentSpan(rendering.m_link.first, rendering.m_link.end);
    if (!link.isEmpty() && !rendering.m_strLink.isEmpty()) {
        QTextCharFormat format;
        format.setAnchor(true);
        format.setAnchorHref(rendering.m_strLink);
        format.setFontUnderline(true);
        format.setForeground(QGuiApplication::palette().link());
        format.setToolTip(rendering.m_strLink);
        cursor.setPosition(int(link.first));
        cursor.setPosition(int(link.end), QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(format);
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
