#pragma once

#include "formats/FileImport.h"
#include "net/PageFetch.h"

#include <QUrl>

// Recipes of a web page: the page is fetched, read as a recipe file would
// be (its format told from the content, its charset from the server) and
// every recipe notes where it came from. One deadline holds for the fetch
// and the reading together, and a stop asked through the progress hook
// stops either.
class WebImport
{
public:
    // The book a page's recipes go into: the page's name without its
    // extension, or the site's name for a site's front page.
    static QString BookName(const QUrl& url);

    // Reads a fetched page into book. Problems of the whole page say it is
    // no recipe page. Throws as FileImport::Read does, book unchanged then.
    static FileImport::Result Read(const PageFetch& page, RcpBook& book, const FileImport::ProblemHook& problem,
                                   ImportBudget* budget = nullptr);

    // Fetches url in a local event loop and reads it into book; a page that
    // could not be fetched or read in time reports why at line 0. Throws
    // std::bad_alloc as FileImport::Read does, book unchanged then.
    static FileImport::Result Import(const QUrl& url, RcpBook& book, const FileImport::ProblemHook& problem,
                                     PageFetch::ProgressHook progress = {}, int timeoutMs = PageFetch::kTimeoutMs);
};
