#include "storage/CliFiles.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

QString CliFiles::NotRegularMessage(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return QString();
    return QStringLiteral("%1 is not a regular file.").arg(path);
}

bool CliFiles::SameFile(const QString& output, const QString& input)
{
    struct stat out;
    struct stat in;
    if (::stat(QFile::encodeName(output).constData(), &out) == 0 && ::stat(QFile::encodeName(input).constData(), &in) == 0)
        return out.st_dev == in.st_dev && out.st_ino == in.st_ino;
    return QFileInfo(output).absoluteFilePath() == QFileInfo(input).absoluteFilePath();
}
