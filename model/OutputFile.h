#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

class QIODevice;

// A file being written that never leaves a half-written file behind: the bytes
// go to a temporary file beside the target, which replaces the target only
// when Commit succeeds. A target that exists and is not a regular file (a
// device such as /dev/stdout, a pipe) is written in place instead, since
// replacing it would destroy it. Failures throw FileException with the path.
class OutputFile
{
public:
    explicit OutputFile(const QString& path);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opened write-only and unbuffered, so a failing write is seen at once.
    QIODevice& Open();
    // Syncs the written bytes and puts them in place of the target.
    void Commit();

private:
    QString m_strPath;
    bool m_bInPlace = false;
    QSaveFile m_saveFile;
    QFile m_file;
};
