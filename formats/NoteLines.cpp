/*
 * Splits a recipe's notes into labelled values and remaining lines, in a single pass made by the
 * constructor. The label table serves both directions, so a line built by Line is recognised when
 * notes are parsed. What is stored are views into the notes' text, not copies.
 */
#include "formats/NoteLines.h"

namespace {

// Indexed by NoteLines::Field, so the labels must stand in the order of that enum.
const QString kLabels[NoteLines::FieldCount] = {
    QStringLiteral("Описание:"),        QStringLiteral("Выход:"),        QStringLiteral("Время подготовки:"),
    QStringLiteral("Время приготовления:"), QStringLiteral("Общее время:"), QStringLiteral("Автор:"),
    QStringLiteral("Источник:"),        QStringLiteral("Категории:"),
};

} // namespace

const QString& NoteLines::Label(Field field)
{
    return kLabels[field];
}

QString NoteLines::Line(Field field, const QString& text)
{
    return kLabels[field] + u' ' + text;
}

NoteLines::NoteLines(QStringView notes, unsigned fields)
{
    // One bit per field already taken: a second "Выход:" line fails the test below and lands in
    // m_others.
    unsigned found = 0;
    qsizetype start = 0;
    while (start <= notes.size()) {
        qsizetype end = notes.indexOf(u'\n', start);
        if (end < 0)
            end = notes.size();
        QStringView line = notes.mid(start, end - start).trimmed();
        // After the last line this is size + 1, which ends the loop.
        start = end + 1;
        if (line.isEmpty())
            continue;
        for (int field = 0; field < FieldCount; ++field) {
            const unsigned bit = Bit(Field(field));
            if (!(fields & bit) || (found & bit) || !line.startsWith(kLabels[field]))
                continue;
            const QStringView value = line.mid(kLabels[field].size()).trimmed();
            // A source is the address of a page; a book or a person named
            // there stays a line of its own.
            if (field == Source && !value.startsWith(u"http://", Qt::CaseInsensitive)
                && !value.startsWith(u"https://", Qt::CaseInsensitive))
                break;
            found |= bit;
            m_values[field] = value;
            // A description label with nothing after it leaves an empty line, which is then
            // dropped.
            if (field == Description)
                line = m_values[field];
            else
                line = QStringView();
            break;
        }
        if (!line.isEmpty())
            m_others.append(line);
    }
}

QStringList NoteLines::CategoryNames() const
{
    QStringList names;
    for (const QStringView name : m_values[Categories].split(u',')) {
        const QString tidy = name.toString().simplified();
        if (!tidy.isEmpty())
            names.append(tidy);
    }
    return names;
}
