#pragma once

#include <QFileDevice>
#include <QString>

#include <exception>

// A file that could not be opened, created, read or written. The cause picks
// the text shown to the user; the path fills it in.
class FileException : public std::exception
{
public:
    enum Cause {
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
        crossDevice, // the target cannot be replaced from its own folder
        changedOnDisk, // another program changed the file since it was last seen
        notAFolder,     // an export of many files names a file, a link or a device
        folderNotEmpty, // an export of many files names a folder that holds something
    };

    FileException(Cause cause, const QString& path);

    // The cause of an operating-system error number (errno).
    static Cause CauseFromErrno(int error);
    // The cause of a failed operation on a file device; the errno value taken
    // right after the failure, when there is one, gives the finer cause.
    static Cause CauseFromDevice(QFileDevice::FileError error, int errnoValue);
    // An open or create that failed with errno: ENOENT means a missing file,
    // or a bad path when the folder is missing too.
    static FileException FromOpenErrno(int error, const QString& path);

    Cause GetCause() const { return m_cause; }
    const QString& GetPath() const { return m_strPath; }
    // Where the old contents of a file overwritten in place were kept when
    // they could not be put back; empty when the file is as it was.
    const QString& GetBackupPath() const { return m_strBackupPath; }
    void SetBackupPath(const QString& path) { m_strBackupPath = path; }
    const char* what() const noexcept override;

private:
    Cause m_cause;
    QString m_strPath;
    QString m_strBackupPath;
    QByteArray m_what;
};
