#pragma once

#include <QStringList>

class QIODevice;

// tarvel --ingredients FILE [--factor F | --servings N] [--units original|metric] [-o OUT]:
// what the reader makes of every recipe's ingredient lines, and the lines and
// method as the recipe pane shows them scaled and converted, as UTF-8 JSON.
class IngredientsCommand
{
public:
    static bool IsInvocation(const QStringList& args);
    // 0 done, 1 a file could not be read or written, 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);
};
