#pragma once

#include <QStringList>

class QIODevice;

// tarvel --export-mmf FILE [-o OUT] [--encoding NAME]: the collection as
// Meal-Master text, in cp1251 when it fits, else UTF-8, or the code page named.
class MealMasterExportCommand
{
public:
    static bool IsInvocation(const QStringList& args);
    // 0 done, 1 a file could not be read or written, 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);
};
