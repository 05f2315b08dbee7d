#pragma once

#include "formats/FileImport.h"
#include "net/PageFetch.h"

#include <QDeadlineTimer>
#include <QUrl>

#include <vector>

// Recipes of a web page: the page is fetched, read as a recipe file would
// be (its format told from the content, its charset from the server), every
// recipe has the page as its source, and the picture each names is fetched
// as the page was: one address and its redirects, never from https to http,
// at most PictureBytes::kMaxSize. One deadline holds for the fetch, the
// reading and the pictures together, and a stop asked through the progress
// hook stops any of them.
class WebImport
{
public:
    // The book a page's recipes go into: the page's name without its
    // extension, or the site's name for a site's front page.
    static QString BookName(const QUrl& url);

    // Reads a fetched page into book, its pictures not yet fetched (they are
    // in the result). Problems of the whole page say it is no recipe page.
    // Throws as FileImport::Read does, book unchanged then.
    static FileImport::Result Read(const PageFetch& page, RcpBook& book, const FileImport::ProblemHook& problem,
                                   ImportBudget* budget = nullptr);

    // Fetches url in a local event loop and reads it into book with its
    // pictures; a page that could not be fetched or read in time, or a
    // picture that could not be fetched, reports why at line 0 (the recipe
    // is kept without it). Throws std::bad_alloc as FileImport::Read does,
    // book unchanged then.
    static FileImport::Result Import(const QUrl& url, RcpBook& book, const FileImport::ProblemHook& problem,
                                     PageFetch::ProgressHook progress = {}, int timeoutMs = PageFetch::kTimeoutMs);

    // Fetches the pictures a page read from pageUrl names, each into its
    // recipe, while the deadline allows.
    static void FetchPictures(const QUrl& pageUrl, const std::vector<FileImport::PictureAddress>& pictures,
                              const QDeadlineTimer& deadline, const FileImport::ProblemHook& problem,
                              const PageFetch::ProgressHook& progress = {});
};
