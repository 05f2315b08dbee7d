#pragma once

#include <QStringList>

class QIODevice;

// tarvel --check-links FILE...: every link of the collections that finds no
// recipe, one a line as "FILE: Book/Chapter/Recipe: [[target]]". A link may
// find its recipe in its own collection or in any other FILE given, as in
// the window it may in any open collection.
class CheckLinksCommand
{
public:
    static bool IsInvocation(const QStringList& args);
    // 0 every link finds its recipe, 1 some do not or a file could not be
    // read, 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);
};
