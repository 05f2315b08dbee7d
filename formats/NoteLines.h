#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// A recipe's notes as the imports write them: a labelled line for each of
// what a recipe file tells beyond the four texts ("Выход: 4 порции",
// "Категории: Супы, Обеды", ...), and lines of the user's own. An export that
// writes some of these as fields of its own takes them out here, so that they
// do not come back twice when the export is read again.
class NoteLines
{
public:
    enum Field { Description, Yield, PrepTime, CookTime, TotalTime, Author, Source, Categories, FieldCount };

    // The label a field's line starts with, colon included.
    static const QString& Label(Field field);
    // The line the imports write for a field: the label, a space and text.
    static QString Line(Field field, const QString& text);

    // notes: the recipe's notes, which must outlive this. fields: the fields
    // taken out (bits 1 << Field); the first line with a field's label gives
    // it, later ones stay lines, and so does a source that is no web address.
    // The description's label comes off its line, which stays among the
    // others in its place: a description is all the lines that are no other
    // field.
    NoteLines(QStringView notes, unsigned fields);

    QStringView Value(Field field) const { return m_values[field]; }
    // The names of the Categories line.
    QStringList CategoryNames() const;
    // The lines that are no field taken out, blank ones left out, trimmed.
    const QList<QStringView>& Others() const { return m_others; }

    static constexpr unsigned Bit(Field field) { return 1u << field; }

private:
    QStringView m_values[FieldCount];
    QList<QStringView> m_others;
};
