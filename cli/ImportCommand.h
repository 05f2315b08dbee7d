#pragma once

#include <QStringList>

class QIODevice;

// tarvel --import FILE... --into COLLECTION [--encoding NAME]: each FILE
// becomes one new book at the end of COLLECTION (made when missing), which is
// then saved the way the window saves. Standard error gets a "FILE:LINE: why"
// line per recipe that could not be read and a summary.
class ImportCommand
{
public:
    // True when the arguments (program name first) ask for an import.
    static bool IsInvocation(const QStringList& args);
    // 0 everything found was imported, 1 something was skipped or a file gave
    // no recipe (or could not be read or written), 2 a usage error.
    static int Run(const QStringList& args, QIODevice& out, QIODevice& err);
};
