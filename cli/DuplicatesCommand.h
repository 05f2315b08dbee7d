#pragma once

#include <QStringList>

class QIODevice;

// tarvel --duplicates FILE... [--threshold T] [-o OUT]: the groups of
// recipes of the collections that are nearly the same (RecipeDuplicates),
// as JSON: {"groups": [{"similarity": S, "recipes": [{"file": FILE, "book":
// [book, chapter, ...], "name": NAME}, ...]}, ...]}. The number of groups
// goes to standard error.
class DuplicatesCommand
{
public:
    static bool IsInvocation(const QStringList& args);
    // 0 written (with or without groups), 1 a file could not be read or
    // written, 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);
};
