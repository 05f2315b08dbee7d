#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// tarvel --pictures FILE -o DIR: every picture of the collection FILE as a
// file of its own in DIR (made when missing), in the order of the books,
// chapters and recipes, each named after its record: "0001 Окрошка.jpg",
// "0002 Окрошка 2.webp". A name that is taken already is refused rather
// than overwritten, and a link in DIR is never followed.
class PicturesCommand
{
public:
    static bool IsInvocation(const QStringList& args);
    // 0 every picture written, 1 a file could not be read or written (or a
    // picture's bytes were damaged), 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);

    // A record's name as a file name: no slashes, zero or control
    // characters, no leading dots or blanks, at most 200 bytes of UTF-8;
    // "picture" when nothing is left.
    static QString SafeName(const QString& name);
    // The file name extension for a picture type ("jpg", "png", "webp", else "bin").
    static QString Suffix(const QString& type);
};
