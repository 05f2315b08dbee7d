/*
 * Completes just the last tag of a line. The completer matches the piece that splitPath cuts off,
 * and pathFromIndex puts the chosen tag back behind the untouched earlier ones.
 */
#include "edit/TagCompleter.h"

#include <QLineEdit>
#include <QStringListModel>

namespace {

// Where the tag being typed starts: after the last separator and its spaces.
qsizetype LastTagStart(const QString& line)
{
    // With no separator both searches give -1, so the tag starts at 0. In "постное, на пр" the
    // comma is at 7, cut is 8 and start is 9.
    const qsizetype cut = qMax(line.lastIndexOf(u','), line.lastIndexOf(u';')) + 1;
    qsizetype start = cut;
    while (start < line.size() && line.at(start).isSpace())
        ++start;
    return start;
}

} // namespace

TagCompleter::TagCompleter(QObject* parent) : QCompleter(parent), m_pModel(new QStringListModel(this))
{
    setModel(m_pModel);
    setCaseSensitivity(Qt::CaseInsensitive);
    setFilterMode(Qt::MatchStartsWith);
    setCompletionMode(QCompleter::PopupCompletion);
}

void TagCompleter::SetTags(const QStringList& tags)
{
    m_pModel->setStringList(tags);
}

QStringList TagCompleter::splitPath(const QString& path) const
{
    return {path.mid(LastTagStart(path))};
}

QString TagCompleter::pathFromIndex(const QModelIndex& index) const
{
    // The returned text replaces the whole line, so the earlier tags have to be part of it.
    const QString tag = QCompleter::pathFromIndex(index);
    const auto* edit = qobject_cast<const QLineEdit*>(widget());
    const QString line = edit ? edit->text() : QString();
    const qsizetype start = LastTagStart(line);
    QString before = line.left(start);
    // A tag right after a separator gets its space.
    if (!before.isEmpty() && !before.back().isSpace())
        before += u' ';
    return before + tag;
}
