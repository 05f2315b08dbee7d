#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class CollectionSink;

// Checks of the files a command line names, made before any of them is
// opened: a collection or an output is a regular file, and an output is none
// of the inputs; and what is said when one of the collections read one after
// another cannot be read.
class CliFiles
{
public:
    // The message for a path that exists and is no regular file (a pipe would
    // wait for a writer, a device may never end); empty otherwise.
    static QString NotRegularMessage(const QString& path);
    // The same for the first of paths that is one; empty paths (standard
    // output) are passed over.
    static QString FirstNotRegularMessage(const QStringList& paths);
    // True when output is the file input names, also through a link, or, when
    // either does not exist yet, when the paths lead to the same place.
    static bool SameFile(const QString& output, const QString& input);

    // The usage message for -o given with an empty name; empty otherwise.
    static QString EmptyOutputMessage(bool given, const QString& output);
    // The collections files names, each once, in the order first named (a
    // file named by another path is the same file) into distinct. The usage
    // message for an empty name among them, or for output being one of them,
    // which writing would lose: use says what the command does with its
    // collections ("searched"). Empty when there is none.
    static QString DistinctCollections(const QStringList& files, const QString& output, const QString& use,
                                       QStringList* distinct);
    // Reads the collections one after another into sink, calling starting
    // with a file's index before it is read. The message of the first that
    // cannot be read, which among several says which file it is about;
    // empty when all were read.
    static QString ReadEach(const QStringList& files, CollectionSink& sink,
                            const std::function<void(int file)>& starting = {});
};
