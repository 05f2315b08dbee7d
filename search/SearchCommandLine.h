#pragma once

#include "model/RcpBook.h"

#include <QStringList>

#include <functional>

class QIODevice;

// The search for scripts, without a window:
//   tarvel --search FILE... [--name TEXT] [--ingredients TEXT] [--method TEXT]
//          [--notes TEXT] [--name-mode any|all|exact] (and --ingredients-mode,
//          --method-mode, --notes-mode) [--match-all] [--match-case]
//          [--min-rating N] [--no-sort] [-o OUT]
// The files are searched in the order given, as if opened in that order, and
// the found recipes are written as the JSON of one collection whose one book
// "SearchResults" holds them in the order the results window shows.
class SearchCommandLine
{
public:
    // Writes a collection as JSON; throws FileException when the device fails.
    using JsonWriter = std::function<void(QIODevice&, const RcpBookList&)>;

    // True when the arguments (program name first) ask for a search.
    static bool IsSearchInvocation(const QStringList& args);
    // Returns the exit code: 0 found, 1 nothing found or a file could not be
    // read or written, 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err, const JsonWriter& writeJson);
};
