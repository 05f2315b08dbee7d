#pragma once

#include <QString>

// Checks of the files a command line names, made before any of them is
// opened: a collection or an output is a regular file, and an output is none
// of the inputs.
class CliFiles
{
public:
    // The message for a path that exists and is no regular file (a pipe would
    // wait for a writer, a device may never end); empty otherwise.
    static QString NotRegularMessage(const QString& path);
    // True when output is the file input names, also through a link, or, when
    // either does not exist yet, when the paths lead to the same place.
    static bool SameFile(const QString& output, const QString& input);
};
