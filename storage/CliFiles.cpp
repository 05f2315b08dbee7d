/*
 * Looks at the files behind the names with stat and reads collections in turn. The checks answer
 * with a message, empty when there is nothing to say, except SameFile, which DistinctCollections
 * uses to compare the output with the inputs. ReadEach turns the first failure into such a message
 * and reads no further.
 */
#include "storage/CliFiles.h"

#include "storage/CollectionFile.h"
#include "storage/DocumentErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <exception>

#include <sys/stat.h>

QString CliFiles::NotRegularMessage(const QString& path)
{
    struct stat st;
    // A path that stat fails on gives no message either, so an output not yet made passes.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return QString();
    return QStringLiteral("%1 is not a regular file.").arg(path);
}

QString CliFiles::FirstNotRegularMessage(const QStringList& paths)
{
    for (const QString& path : paths) {
        const QString message = path.isEmpty() ? QString() : NotRegularMessage(path);
        if (!message.isEmpty())
            return message;
    }
    return QString();
}

bool CliFiles::SameFile(const QString& output, const QString& input)
{
    struct stat out;
    struct stat in;
    // Device and inode together name a file, so two hard links to it match as well.
    if (::stat(QFile::encodeName(output).constData(), &out) == 0 && ::stat(QFile::encodeName(input).constData(), &in) == 0)
        return out.st_dev == in.st_dev && out.st_ino == in.st_ino;
    return QFileInfo(output).absoluteFilePath() == QFileInfo(input).absoluteFilePath();
}

QString CliFiles::EmptyOutputMessage(bool given, const QString& output)
{
    return given && output.isEmpty() ? QStringLiteral("-o takes a file name, not an empty one") : QString();
}

QString CliFiles::DistinctCollections(const QStringList& files, const QString& output, const QString& use,
                                      QStringList* distinct)
{
    // distinct is filled as the loop goes: after a message it may hold the files before the
    // refused one.
    QSet<QString> named;
    for (const QString& file : files) {
        if (file.isEmpty())
            return QStringLiteral("FILE is an empty file name");
        if (!output.isEmpty() && SameFile(output, file))
            return QStringLiteral("%1 is a collection file %2; write to another file").arg(output, use);
        const QString full = QFileInfo(file).absoluteFilePath();
        if (!named.contains(full))
            *distinct << file;
        named.insert(full);
    }
    return QString();
}

QString CliFiles::ReadEach(const QStringList& files, CollectionSink& sink, const std::function<void(int file)>& starting)
{
    for (int f = 0; f < files.size(); ++f) {
        if (starting)
            starting(f);
        try {
            ReadCollectionFile(files.at(f), sink);
        } catch (...) {
            // A sink's Stop does not arrive here: ReadCollectionFile catches it, so the loop goes
            // on with the next file.
            QString message = DescribeOpenFailure(std::current_exception());
            // The name is put in front only where the message lacks it, so it is not said twice.
            if (files.size() > 1 && !message.contains(files.at(f)))
                message = files.at(f) + QStringLiteral(": ") + message;
            return message;
        }
    }
    return QString();
}
