#pragma once

#include <QStringList>

class QIODevice;

// tarvel --export-jsonld FILE [-o OUT] [--pictures DIR]: the collection as
// one JSON array of schema.org Recipe objects, the pictures in them as data:
// addresses, or with --pictures written into DIR (as --pictures FILE names
// them) and named in image by their address from where OUT is.
class JsonLdExportCommand
{
public:
    static bool IsInvocation(const QStringList& args);
    // 0 done, 1 a file could not be read or written, 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);
};
