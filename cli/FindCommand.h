#pragma once

#include <QStringList>

class QIODevice;

// tarvel --find QUERY FILE... [-o OUT]: the recipes of the collections that
// answer QUERY (in all four texts and the tags, word forms and a typo
// forgiven), best first, as the JSON of --export-json: one book holding
// copies of them. The count goes to standard error.
class FindCommand
{
public:
    static bool IsInvocation(const QStringList& args);
    // 0 found, 1 nothing found or a file could not be read or written, 2 a
    // usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);
};
