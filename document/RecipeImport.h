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
    // What one file or page passed over: "line N: why" per recipe skipped,
    // or why it gave none.
    struct Problems {
        QString where; // the file's path or the page's address
        QStringList lines;
    };

    struct Outcome {
        // One per file or page that gave a recipe, in the order given.
        std::vector<std::unique_ptr<RcpBookNode>> books;
        // One per file or page that had any, in the order given.
        std::vector<Problems> problems;
        qint64 recipes = 0;
        qint64 skipped = 0;
        // How many files or pages gave a recipe, and how many none.
        int sources = 0;
        int empty = 0;
        bool cancelled = false;

        // "Импортировано рецептов: N из файлов: M, пропущено: K", and the
        // number of files that gave none when there are any.
        QString Summary() const;
        // Each file or page with problems once, its lines under it.
        QStringList Report() const;
    };

    // progress hears of the bytes read of all files together; when it
    // answers false the import stops and gives nothing.
    static Outcome ReadFiles(const QStringList& paths, const ProgressHook& progress = {});
    // Fetches the page at url and reads it; progress hears of the bytes
    // received.
    static Outcome ReadPage(const QUrl& url, const ProgressHook& progress = {});
};
