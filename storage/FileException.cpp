/*
 * Reduces errno values and Qt device errors to one set of causes, with errno preferred because it
 * is finer. FromOpenErrno returns the exception and leaves the throwing to its caller.
 */
#include "storage/FileException.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

// The message is built here so that what() need not allocate. The path goes in last, so a %1
// inside it is not taken for a place marker.
FileException::FileException(Cause cause, const QString& path)
    : m_cause(cause), m_strPath(path),
      m_what(QStringLiteral("file error %1 on %2").arg(int(cause)).arg(path).toLocal8Bit())
{
}

const char* FileException::what() const noexcept
{
    return m_what.constData();
}

FileException::Cause FileException::CauseFromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
    case EINVAL:
        return badPath;
    case EMFILE:
    case ENFILE:
        return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return accessDenied;
    case EBADF:
        return invalidFile;
    case EBUSY:
    case ETXTBSY:
        return sharingViolation;
    case EDEADLK:
    case ENOLCK:
        return lockViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return diskFull;
    case ESPIPE:
        return badSeek;
    case EIO:
        return hardIO;
    case EMLINK:
        return directoryFull;
    case EXDEV:
        return crossDevice;
    // CauseFromDevice takes generic as a sign to look at the Qt error instead, so a number added
    // above overrides that error.
    default:
        return generic;
    }
}

FileException::Cause FileException::CauseFromDevice(QFileDevice::FileError error, int errnoValue)
{
    // A WriteError with ENOSPC becomes diskFull; with 0 it ends as generic.
    if (errnoValue != 0) {
        const Cause cause = CauseFromErrno(errnoValue);
        if (cause != generic)
            return cause;
    }
    switch (error) {
    case QFileDevice::ReadError:
        return hardIO;
    case QFileDevice::ResourceError:
        return tooManyOpenFiles;
    case QFileDevice::PermissionsError:
        return accessDenied;
    case QFileDevice::PositionError:
        return badSeek;
    default:
        return generic;
    }
}

FileException FileException::FromOpenErrno(int error, const QString& path)
{
    // For /a/b/c with /a/b missing the folder is at fault, not the file.
    if (error == ENOENT && !QFileInfo(path).absoluteDir().exists())
        return FileException(badPath, path);
    return FileException(CauseFromErrno(error), path);
}
