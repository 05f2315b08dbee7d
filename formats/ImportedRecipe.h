#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

class Recipe;

// One recipe as another recipe program's file holds it, with every field the
// file carries, before it becomes a record. The readers of those programs'
// files all fill this, and MakeRecipe alone decides where each field goes in
// the record.
struct ImportedRecipe {
    struct Picture {
        QByteArray bytes;  // an image file's (JPEG, PNG, WebP) as the file holds it
        QString caption;
    };

    qint64 line = 0;  // where it starts in its file, from 1; 0 in formats without lines
    QString name;
    QStringList ingredients;  // one line each; a section's name is a line of its own
    QStringList method;       // one paragraph each
    QStringList notes;        // the recipe's own notes, a line each
    QString description;
    QStringList tags;  // its categories; the first names its chapter
    QString servings;  // as the file words it: "4", "4 порции", "1 Blech"
    QString author;
    QString source;  // a book, a person or a site, by name
    QString url;
    QString prepTime;  // as the file words them, "1:30", "1 hr 30 mins"
    QString cookTime;
    QString totalTime;
    QString nutrition;
    QString cookware;  // what to cook it in, "pot, frying pan"
    int rating = 0;  // -2 to 2
    std::vector<Picture> pictures;  // the recipe's own first

    // The chapter a recipe of this kind goes into; empty: the book itself.
    QString Chapter() const { return tags.value(0); }

    // Fills the record: the name, ingredients and method; the tags, the
    // servings and times (ExtrasText), the source (the address before a
    // name) and the pictures (those that are JPEG, PNG or WebP) in the record's extras;
    // the notes get a labelled line (NoteLines) for each field the record
    // has no place for, and for servings or a time that reads as none, a
    // name of the source beside its address, then the recipe's own notes;
    // the rating as it is.
    void MakeRecipe(Recipe& recipe) const;

    // What the readers fill it with. A text as lines: a line each, blank
    // ones left out, spacing made single.
    static QStringList Lines(const QString& text);
    // The parts that are given, a space between each: "2 ст. л. сахара".
    static QString Words(std::initializer_list<QString> parts);
};
