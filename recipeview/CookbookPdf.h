#pragma once

#include "recipeview/CookbookPages.h"

#include "model/RcpBook.h"

#include <memory>

class QIODevice;

// The printed cookbook as a PDF file, on any device: no window is needed, only
// the fonts of a GUI application (the offscreen platform will do).
class CookbookPdf
{
public:
    // A book holding copies of every book of a collection as its chapters,
    // named after the collection.
    static std::unique_ptr<RcpBook> WholeCollection(const RcpBookList& books, const QString& name);

    // Lays the cookbook out on the options' paper and writes it to out, with
    // a bookmark for each book, chapter and recipe, the contents lines linked
    // to their pages, and the root's name as the title and the options'
    // author in the document information. The pages are drawn into a
    // temporary file first, which the outline is added to as it is copied
    // to out. False when the progress hook cancelled; the device may then
    // hold part of a file. Throws FileException when a file cannot be
    // written, std::exception when the drawn file cannot be read back.
    static bool Write(QIODevice& out, const RcpBook& root, const CookbookPages::Options& options,
                      const CookbookPages::Progress& progress = {});

    // The user's name as the system knows it (the full name, else the login
    // name), for the author of the files written.
    static QString UserName();
};
