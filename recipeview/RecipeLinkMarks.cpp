/*
 * Finds the [[...]] links of a document through RecipeLinks::Find, a paragraph at a time, and
 * either formats them or gives back their targets. Marking writes a target that finds its recipe
 * into an anchor under the scheme below, and RecipeLinkTarget turns such an anchor back into the
 * target. The lookups by text need no marking first, since they parse the paragraph again instead
 * of reading its formats.
 */
#include "recipeview/RecipeLinkMarks.h"

#include "model/RecipeLinks.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

const QString kScheme = QStringLiteral("tarvel-recipe:");

} // namespace

void MarkRecipeLinks(QTextDocument& doc, const std::function<bool(const QString& target)>& finds)
{
    // Links stay within a paragraph, so each is found in its own block.
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!text.contains(QLatin1String("[[")))
            continue;
        for (const RecipeLinks::Link& link : RecipeLinks::Find(text)) {
            QTextCursor cursor(&doc);
            // Find counts from the start of the paragraph, the cursor from the start of the
            // document. Merging a format leaves the text alone, so the offsets of later links
            // still hold.
            cursor.setPosition(block.position() + int(link.start));
            cursor.setPosition(block.position() + int(link.start + link.length), QTextCursor::KeepAnchor);
            QTextCharFormat format;
            if (finds(link.target)) {
                format.setAnchor(true);
                // Percent encoding leaves only ASCII, so a Cyrillic target survives Latin-1 here
                // and on the way back.
                format.setAnchorHref(kScheme + QString::fromLatin1(QUrl::toPercentEncoding(link.target)));
                format.setFontUnderline(true);
                format.setForeground(QGuiApplication::palette().link());
            } else {
                format.setFontStrikeOut(true);
                format.setToolTip(QStringLiteral("Рецепт «%1» не найден").arg(link.target));
            }
            cursor.mergeCharFormat(format);
        }
    }
}

QStringList RecipeLinkTargets(const QTextDocument& doc)
{
    QStringList targets;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!text.contains(QLatin1String("[[")))
            continue;
        for (const RecipeLinks::Link& link : RecipeLinks::Find(text))
            targets << link.target;
    }
    targets.removeDuplicates();
    return targets;
}

QString RecipeLinkAt(const QTextDocument& doc, int position)
{
    const QTextBlock block = doc.findBlock(position);
    if (!block.isValid())
        return QString();
    const qsizetype at = position - block.position();
    for (const RecipeLinks::Link& link : RecipeLinks::Find(block.text())) {
        // The end is exclusive: a link at 4 of length 10 holds 4 to 13.
        if (at >= link.start && at < link.start + link.length)
            return link.target;
    }
    return QString();
}

QString RecipeLinkTarget(const QString& anchor)
{
    if (!anchor.startsWith(kScheme))
        return QString();
    return QUrl::fromPercentEncoding(anchor.mid(kScheme.size()).toLatin1());
}
