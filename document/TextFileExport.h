#pragma once

#include "storage/Archive.h"

#include <QString>

#include <functional>

class QIODevice;
class QWidget;

// Writes a collection, a book, a chapter or a recipe to a plain text file the
// user names in a save dialog. The bytes go through OutputFile, so a failed
// export never leaves half a file in place of an old one.
class TextFileExport
{
public:
    using Writer = std::function<void(QIODevice&)>;
    // A writer that tells the hook how far it is; when the hook answers false
    // it stops, throwing ArchiveException::cancelled.
    using ProgressWriter = std::function<void(QIODevice&, const ProgressHook&)>;

    // Asks for the file (proposing proposedName, asking before replacing a
    // file) and writes it, off the user-interface thread where a window shows
    // the progress and offers Cancel (FileWorkHost); false when cancelled or
    // failed, after telling the user why a write failed. A cancelled export
    // leaves the old file, or none, as it was.
    static bool Run(QWidget* parent, const QString& proposedName, const ProgressWriter& write);
    // The two halves of Run, for a caller that must look again at what it
    // writes once the dialog is closed: the path chosen (empty when
    // cancelled), and the writing of it.
    static QString AskPath(QWidget* parent, const QString& proposedName);
    static bool Write(QWidget* parent, const QString& path, const ProgressWriter& write);
    // Writes path; an empty text when done, else the message for the user
    // and, through stopIcon, whether it is a write error (stop icon) rather
    // than a file that could not be created.
    static QString WriteFile(const QString& path, const Writer& write, bool* stopIcon = nullptr);
    // A document title without its extension, with ".txt".
    static QString NameFromTitle(const QString& title);
};
