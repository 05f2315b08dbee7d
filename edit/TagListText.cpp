/*
 * Turns a line of tags into a list and back, keeping the first spelling of a repeated tag.
 */
#include "edit/TagListText.h"

#include <QRegularExpression>

namespace TagListText {

QStringList Parse(const QString& line)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    QStringList tags;
    QStringList folded;
    for (const QString& part : line.split(separators)) {
        const QString tag = part.simplified();
        // "Быстро, быстро;" gives "Быстро" alone: the second folds alike and the last part is
        // empty.
        if (tag.isEmpty() || folded.contains(tag.toCaseFolded()))
            continue;
        folded << tag.toCaseFolded();
        tags << tag;
    }
    return tags;
}

QString Join(const QStringList& tags)
{
    return tags.join(QStringLiteral(", "));
}

} // namespace TagListText
