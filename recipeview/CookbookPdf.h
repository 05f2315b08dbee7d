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

    // Lays the cookbook out on the options' paper and writes it to out. False
    // when the progress hook cancelled; the device may then hold part of a file.
    static bool Write(QIODevice& out, const RcpBook& root, const CookbookPages::Options& options,
                      const CookbookPages::Progress& progress = {});
};
