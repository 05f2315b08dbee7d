#pragma once

#include <QStringList>

class QIODevice;

// tarvel --shopping-list FILE [--recipe PATH]... [--servings N] [--json] [-o OUT]:
// one shopping list from the recipes of a collection, the same item added up
// across them, as UTF-8 text (a line per item, under its group) or JSON.
// PATH is "Book/Chapter/Recipe"; without --recipe every recipe of FILE is
// on the list, and a PATH given twice counts twice. The collection is read
// as a stream, one recipe at a time; OUT is written only once the list is
// whole.
class ShoppingListCommand
{
public:
    static bool IsInvocation(const QStringList& args);
    // 0 done, 1 a file could not be read or written or has no recipe PATH,
    // 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);
};
