#pragma once

#include <QString>
#include <QStringList>

class QIODevice;

// tarvel --pictures FILE -o DIR: every picture of the collection FILE as a
// file of its own in DIR (made when missing), in the order of the books,
// chapters and recipes, each named after its record as PictureFolder names
// them.
class PicturesCommand
{
public:
    static bool IsInvocation(const QStringList& args);
    // 0 every picture written, 1 a file could not be read or written (or a
    // picture's bytes were damaged), 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);
};
