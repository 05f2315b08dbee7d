#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>

class FileSystemCalls;
class QIODevice;

// A file being written that never leaves a half-written file behind: the bytes
// go to a temporary file beside the target (named ".NAME.XXXXXX.tarvel-save",
// so it is never taken for a collection), which is synced, closed and renamed
// over the target only in Commit; then the folder is synced. Every failure
// removes the temporary file and throws FileException with the path, and the
// old file stays as it was until the rename.
//
// Symbolic links are followed to the file they name (a loop is an invalid
// path). A replaced file keeps its mode bits, and its owner and group as far
// as the user may set them. A target that exists and is not a regular file (a
// device such as /dev/stdout, a pipe) is written in place, since replacing it
// would destroy it. A regular file in a folder where no file can be made, but
// which is writable itself, is written in place too: the bytes are collected
// in memory and written over the old ones only in Commit, after room for all
// of them was reserved, but a crash during that write damages the file.
class OutputFile
{
public:
    static constexpr const char* kTempSuffix = ".tarvel-save";

    explicit OutputFile(const QString& path);
    OutputFile(const QString& path, FileSystemCalls& calls);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opened write-only and unbuffered, so a failing write is seen at once.
    QIODevice& Open();
    // Puts the written bytes durably in place of the target.
    void Commit();

    // True when Open chose to write the target in place because its folder
    // takes no new file.
    bool WritesInPlace() const { return m_way == Way::inPlace; }

private:
    enum class Way { replace, inPlace, stream };

    [[noreturn]] void Fail(int errnoValue) const;
    void OpenTemporary(const QByteArray& target);
    void SyncFolder();

    QString m_strPath;
    FileSystemCalls& m_calls;
    Way m_way = Way::replace;
    QByteArray m_target;  // the file really written, links followed
    QByteArray m_temp;    // the temporary file, while it exists
    int m_fd = -1;
    QFile m_file;
    QBuffer m_memory;
};
