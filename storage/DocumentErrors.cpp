/*
 * Turns a caught failure into the text to show, or tells whether it was a cancelled operation. The
 * functions that take an exception_ptr rethrow it inside a try, so that the catch clauses can sort
 * it by type. File errors from opening and saving share DescribeFileError; what has no text of its
 * own gets the general sentence of the operation. No exception raised by the rethrow leaves these
 * functions.
 */
#include "storage/DocumentErrors.h"

#include "storage/ArchiveException.h"
#include "storage/FileException.h"

QString DescribeFileError(const FileException& error)
{
    // Stays in use for generic and for a cause that has no case below.
    const char* text = "An unknown error occurred while accessing %1.";
    switch (error.GetCause()) {
    case FileException::generic:
        break;
    case FileException::fileNotFound:
        text = "%1 was not found.";
        break;
    case FileException::badPath:
        text = "%1 contains an invalid path.";
        break;
    case FileException::tooManyOpenFiles:
        text = "%1 could not be opened because there are too many open files.";
        break;
    case FileException::accessDenied:
        text = "Access to %1 was denied.";
        break;
    case FileException::invalidFile:
        text = "An invalid file handle was associated with %1.";
        break;
    case FileException::removeCurrentDir:
        text = "%1 could not be removed because it is the current directory.";
        break;
    case FileException::directoryFull:
        text = "%1 could not be created because the directory is full.";
        break;
    case FileException::badSeek:
        text = "Seek failed on %1";
        break;
    case FileException::hardIO:
        text = "A hardware I/O error was reported while accessing %1.";
        break;
    case FileException::sharingViolation:
        text = "A sharing violation occurred while accessing %1.";
        break;
    case FileException::lockViolation:
        text = "A locking violation occurred while accessing %1.";
        break;
    case FileException::diskFull:
        text = "Disk full while accessing %1.";
        break;
    case FileException::endOfFile:
        text = "An attempt was made to access %1 past its end.";
        break;
    case FileException::crossDevice:
        text = "%1 could not be replaced because it is on another file system than its folder.";
        break;
    case FileException::changedOnDisk:
        text = "The file %1 was changed by another program.";
        break;
    case FileException::notAFolder:
        text = "%1 is not a folder.";
        break;
    case FileException::folderNotEmpty:
        text = "%1 is not empty; export into a new or empty folder.";
        break;
    }
    // The path goes into this message before the backup sentence is added, and the second arg
    // works on that sentence alone. A file path that itself contains %1 is therefore not filled in
    // with the backup path.
    const QString message = QString::fromLatin1(text).arg(error.GetPath());
    if (error.GetBackupPath().isEmpty())
        return message;
    return message + QStringLiteral(" The old contents of the file were kept in %1.").arg(error.GetBackupPath());
}

QString DescribeOpenFailure(std::exception_ptr error)
{
    const QString failed = QStringLiteral("Failed to open document.");
    // Rethrowing a null exception_ptr is undefined, so it is answered before the try.
    if (!error)
        return failed;
    try {
        std::rethrow_exception(error);
    } catch (const ArchiveException& e) {
        // Both kinds mean the content could not be read as a collection. Another kind, such as
        // memory, leaves the handler and ends at the general text below.
        if (e.GetKind() == ArchiveException::endOfFile || e.GetKind() == ArchiveException::notACollection)
            return QStringLiteral("Unexpected file format.");
    } catch (const FileException& e) {
        return DescribeFileError(e);
    } catch (...) {
    }
    return failed;
}

// Has no branch for ArchiveException, unlike DescribeOpenFailure: here each of its kinds, like a
// std::bad_alloc, gives the general text.
QString DescribeSaveFailure(std::exception_ptr error)
{
    const QString failed = QStringLiteral("Failed to save document.");
    if (!error)
        return failed;
    try {
        std::rethrow_exception(error);
    } catch (const FileException& e) {
        return DescribeFileError(e);
    } catch (...) {
    }
    return failed;
}

bool WasCancelled(std::exception_ptr error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const ArchiveException& e) {
        // Only this one kind counts as cancelled; a null pointer, another ArchiveException or a
        // different type gives false.
        return e.GetKind() == ArchiveException::cancelled;
    } catch (...) {
    }
    return false;
}
