#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class RcpPicture;
class Recipe;

// A recipe as the exports that give it a document of its own (Markdown, a
// page of the web book) lay it out: its texts in lines and paragraphs, and
// the fields they show apart from the notes. These come from the record's
// extras, or where it has none of a field, from the labelled notes line an
// import wrote for it before the records had such fields (NoteLines).
struct ExportedRecipe {
    struct Picture {
        QByteArray bytes; // empty when they can no longer be read
        QString suffix; // with its dot: ".jpg"
        QString caption;
    };

    QString name;
    QStringList ingredients; // a line each
    QStringList method;      // a paragraph each
    QStringList notes;       // the lines of the notes that are no field below
    int rating = 0;
    QStringList tags;
    QString servings;
    QString source; // a web address, or a book and page (IsAddress tells)
    QString author;
    // In words ("1 ч 30 мин"); IsoTime gives the ISO 8601 form.
    QString prepTime;
    QString cookTime;
    QString totalTime;
    std::vector<Picture> pictures; // every one of the record's, in its order

    static ExportedRecipe From(const Recipe& recipe);
    // The name as From gives it: the record's, its blanks tidied.
    static QString NameOf(const Recipe& recipe);
    // Whether a source is a web address, to be shown as a link.
    static bool IsAddress(QStringView text);
    // "PT1H30M" for "1 ч 30 мин", the words themselves when they are no
    // such time.
    static QString IsoTime(const QString& words);
    // The lines of a text that hold more than blanks, trimmed.
    static QStringList LinesOf(const QString& text);
    // A record's picture as the exports write it: its bytes read, or none
    // when they can no longer be.
    static Picture PictureOf(const RcpPicture& picture);
};
