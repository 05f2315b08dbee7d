#pragma once

#include <QStringList>

class QIODevice;

// tarvel --export-json FILE [-o OUT]: the collection as UTF-8 JSON.
class JsonExportCommand
{
public:
    static bool IsInvocation(const QStringList& args);
    // 0 done, 1 a file could not be read or written, 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);
};
