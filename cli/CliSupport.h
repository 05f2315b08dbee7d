#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

#include "model/RcpBook.h"

class CollectionSink;
class QCommandLineParser;
class QIODevice;

// What every command of the command line shares.

// Writes "tarvel: MESSAGE" and the parser's help to err; returns the usage
// error's exit code, 2.
int UsageError(QIODevice& err, const QString& message, const QCommandLineParser& parser);
// Writes one line to err.
void Say(QIODevice& err, const QString& line);
// Says the message of the first path that exists and is no regular file
// (empty paths, standard output, are passed over); true when there is none.
bool RegularFilesOrSay(QIODevice& err, const QStringList& paths);
// Reads a collection, or says the message the window would show; true when
// read. Extras after the last book that were damaged and dropped are a
// warning line on err.
bool ReadCollectionOrSay(const QString& path, RcpBookList& books, QIODevice& err);
// Reads the collection at path into a sink that writes an export. A failure
// of the read (not of the sink) is thrown as InputReadFailure, so that
// WriteOutputOrSay says the read's message, not a write's. Dropped extras
// are a warning line on err when given.
void StreamCollection(const QString& path, CollectionSink& sink, QIODevice* err = nullptr);
struct InputReadFailure {
    std::exception_ptr cause;
};
// Writes the collection to path; the file it replaces is kept as a backup,
// as many as the settings say, and one that could not be made is a warning
// line on err. lockFd: a lock on path the caller holds, or -1. A failure is
// said on err; true when written.
bool WriteCollectionKeepingBackupsOrSay(const QString& path, const RcpBookList& books, QIODevice& err,
                                        int lockFd = -1);
// Reads the collection at path as far as its first record: a file that does
// not open as a collection is said (as the window says a failed open) before
// anything is written.
bool OpensAsCollectionOrSay(const QString& path, QIODevice& err);
// The same for the collection at input, copied to output as it is read,
// without building its records; a failed read is said as a failed open, and
// output is then left as it was.
bool CopyCollectionKeepingBackupsOrSay(const QString& input, const QString& output, QIODevice& err);
// Runs write on OUT through OutputFile (an old OUT stays until the new one is
// whole), or on out, standard output, when output is empty; shownName stands
// for the device in messages. Says what went wrong, InputReadFailure as the
// window says a failed open, PictureFolder::WriteFailure by its message; 0
// written, 1 not.
int WriteOutputOrSay(QIODevice& out, const QString& output, QIODevice& err,
                     const std::function<void(QIODevice& device, const QString& shownName)>& write);
// A file name as one line of output: as it is, or, when it holds a line
// break or another control character, in double quotes with those written
// as C escapes (\n, \t, \xHH) and quotes and backslashes escaped.
QByteArray OnOneLine(const QByteArray& name);
// True when args (program name first) give option as --option or
// --option=VALUE before any "--".
bool NamesOption(const QStringList& args, QLatin1String option);
// A number above zero (up to a million), with a dot or a comma, as a
// factor or servings are given; 0 when it is none.
double PositiveNumber(QString text);
// The glass the settings say a "стакан" is, in millilitres.
int GlassMillilitres();
