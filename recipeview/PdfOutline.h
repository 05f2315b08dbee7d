#pragma once

#include <QRectF>
#include <QString>

#include <vector>

class QIODevice;

// What Qt's PDF writer leaves out of a cookbook, added to the file it wrote:
// bookmarks (the document outline) for its books, chapters and recipes, the
// contents lines as links to the pages they name, and the title and author
// in the document information. The file is read and written again with
// qpdf, a page at a time as the outline needs it.
class PdfOutline
{
public:
    struct Entry {
        QString title;
        int depth = 0;
        // Nested under the entry before it of one depth less; an entry that
        // only repeats its book's name gets no bookmark of its own, and what
        // it holds goes under the book's.
        bool bookmark = true;
        int sheet = 0;      // the page it leads to, from 0
        qreal top = 0;      // there, in points from the sheet's top
        int linkSheet = -1; // the contents page its line is on, or none
        QRectF linkBox;     // the line, in points from the sheet's top left
    };

    // Reads the PDF at path and writes it with all that to out. Throws
    // FileException when out cannot be written, std::exception when the
    // PDF cannot be read.
    static void Write(const QString& path, QIODevice& out, const std::vector<Entry>& entries, const QString& title,
                      const QString& author);
};
