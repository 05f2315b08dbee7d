#pragma once

#include "storage/Archive.h"
#include "model/RcpBook.h"

#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

// Recipe files and web pages read for the window, each into a new book
// named after it, off the records of any open collection: the books are
// put into one only when all is read.
class RecipeImport
{
public:
    struct Outcome {
        // One per file or page that gave a recipe, in the order given.
        std::vector<std::unique_ptr<RcpBookNode>> books;
        // "FILE:LINE: why" per recipe skipped, "FILE: why" per file that
        // gave none.
        QStringList problems;
        qint64 recipes = 0;
        qint64 skipped = 0;
        // How many files or pages gave a recipe.
        int sources = 0;
        bool cancelled = false;

        // "N recipes imported from M files, K skipped".
        QString Summary() const;
    };

    // progress hears of the bytes read of all files together; when it
    // answers false the import stops and gives nothing.
    static Outcome ReadFiles(const QStringList& paths, const ProgressHook& progress = {});
    // Fetches the page at url and reads it; progress hears of the bytes
    // received.
    static Outcome ReadPage(const QUrl& url, const ProgressHook& progress = {});
};
