#pragma once

#include <QStringList>

class QIODevice;

// tarvel --export-text FILE [-o OUT]: the collection in the plain-text layout,
// in code page 1251.
class TextExportCommand
{
public:
    static bool IsInvocation(const QStringList& args);
    // 0 done, 1 a file could not be read or written, 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);
};
