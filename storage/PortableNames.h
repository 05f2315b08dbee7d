#pragma once

#include <QString>

#include <unordered_map>
#include <unordered_set>

// The names of the entries an export makes in one folder, from the names of
// books, chapters and recipes: each one fit for every common file system and
// for copying between them. Characters no file system or shell takes (/ \ : *
// ? " < > |, control and format characters) become '_', runs of blanks one
// space, a leading dot (a hidden file) '_', trailing dots and blanks go, the
// device names of DOS (CON, NUL, COM1, ...) get a '_', and a name is cut
// after kMaxStemBytes bytes of UTF-8 between two characters. Two names that
// a file system ignoring case or Unicode normalisation would take for one are
// told apart by a number: "Борщ", "борщ (2)", "БОРЩ (3)".
class PortableNames
{
public:
    static constexpr int kMaxStemBytes = 120;

    // The text made safe as a name, before any suffix; an empty or blank
    // text is "_".
    static QString Stem(const QString& text);

    // A name no earlier one of this folder clashes with: the stem of text,
    // numbered when taken, then suffix (".md", or nothing for a folder).
    QString Take(const QString& text, const QString& suffix);
    // A name the export writes itself ("index.md"), kept from the others.
    void Reserve(const QString& name);

private:
    bool TryTake(const QString& name);

    // Hashes of the names taken, case-folded and composed: a rare false match
    // only numbers a name that needed no number.
    std::unordered_set<size_t> m_taken;
    // The number to try first for a name taken before.
    std::unordered_map<size_t, qint64> m_next;
};
