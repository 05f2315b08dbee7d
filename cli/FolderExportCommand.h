#pragma once

#include <QStringList>

class QIODevice;

// tarvel --export-markdown FILE -o DIR and tarvel --export-html FILE -o DIR:
// the collection as a folder of Markdown files, or as a web book, named
// after FILE. DIR must not exist or be an empty folder; it appears only when
// the export is whole, and a failure leaves it as it was.
class FolderExportCommand
{
public:
    static bool IsInvocation(const QStringList& args);
    // 0 done, 1 a file could not be read or written, 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);
};
