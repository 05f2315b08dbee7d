#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QString>

#include "model/RcpByteSource.h"
#include "storage/FileStamp.h"

#include <memory>

#include <sys/types.h>

class BackupRotation;
class CollectionLock;
class FileSystemCalls;
class QIODevice;

// A file being written that never leaves a half-written file behind. Where
// the file system allows, the bytes go to an unnamed file in the target's
// folder that gets a name only when complete and synced; elsewhere to a
// temporary file beside the target. Either way the temporary name is
// ".NAME.pPID-XXXX.tarvel-save" (NAME shortened to keep within the longest
// name a folder takes), so it is never taken for a collection, it is removed
// when the program is stopped by SIGINT, SIGTERM or SIGHUP, and the next save
// into the folder removes those of saves whose process is gone. Commit renames
// it over the target and syncs the folder. Every failure removes the
// temporary file and throws FileException with the path, and the old file
// stays as it was until the rename. Saves of one file, in this process or
// another, take turns: each holds an exclusive lock on the old file (flock)
// from Open to the end of Commit; a file that does not exist yet is made
// empty for that (CollectionLock), and a save that ends without writing it
// removes it again.
//
// Symbolic links are followed to the file they name (a loop is an invalid
// path). A new file gets the usual mode (0666 less the umask); a replaced one
// is made with mode 0600 and widened to the old file's mode bits, and keeps
// its owner and group as far as the user may set them. An existing file the
// user has no write permission for, by its mode bits, is refused (access
// denied): its owner protected it. A target that exists and is not a regular
// file (a device such as /dev/stdout, a pipe) is written in place, since
// replacing it would destroy it. A regular file in a folder where no file can
// be made, but which is writable itself, is written in place too: the bytes
// are collected in memory and written over the old ones only in Commit, after
// the old contents were kept in memory (up to kMemoryCopyLimit) or copied to
// BackupFolder(); any failure puts them back, or when even that fails names
// the copy in the exception.
//
// Given a BackupRotation, Commit keeps the old file as a backup just before
// it is replaced (in place: before it is overwritten). Given the stamp of the
// version the caller last saw, Open refuses with changedOnDisk, under the
// lock, when the file is another version now.
class OutputFile
{
public:
    static constexpr const char* kTempSuffix = ".tarvel-save";
    static constexpr qint64 kMemoryCopyLimit = qint64(64) << 20;

    explicit OutputFile(const QString& path);
    OutputFile(const QString& path, FileSystemCalls& calls);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Set before Open. The rotation the old file goes to; it outlives the save.
    void KeepBackups(BackupRotation* backups) { m_pBackups = backups; }
    // The caller already holds the exclusive lock on the target through fd
    // (a lock of its own on another open of the file would wait for that one).
    void UseHeldLock(int fd) { m_heldLockFd = fd; }
    // The version the caller last saw; a file that is missing now counts
    // as changed too.
    void ExpectOld(const FileStamp& stamp) { m_expected = stamp; m_bExpect = true; }

    // Opened write-only and unbuffered, so a failing write is seen at once.
    // Its file name is the path given, for the messages of its writers.
    QIODevice& Open();
    // Puts the written bytes durably in place of the target.
    void Commit();

    // True when Open chose to write the target in place because its folder
    // takes no new file.
    bool WritesInPlace() const { return m_way == Way::inPlace; }

    // Where the old contents of a big file written in place are copied:
    // $XDG_STATE_HOME/tarvel/backups, by default ~/.local/state/tarvel/backups.
    static QString BackupFolder();

    // The file as Commit left it, and its bytes to be read again from that
    // version (null when written as a stream).
    const FileStamp& Written() const { return m_written; }
    const RcpByteSourcePtr& WrittenBytes() const { return m_pWrittenBytes; }

private:
    enum class Way { replace, inPlace, stream };

    // A file device that answers with the path the user gave, whatever
    // descriptor it was opened on.
    class NamedFile : public QFile
    {
    public:
        QString fileName() const override { return m_strName; }
        QString m_strName;
    };

    [[noreturn]] void Fail(int errnoValue) const;
    void LockTarget(struct stat& st, bool& exists);
    void CreateTemporary(mode_t mode);
    void NameTemporary();
    void KeepMode(mode_t wanted);
    void RemoveStaleTemporaries();
    void WriteInPlace();
    int Overwrite(const char* data, qint64 size);
    int OverwriteFrom(int fd, qint64 size);
    QByteArray CopyToBackup(int fromFd, const QByteArray& bytes, qint64 size, bool mustSync);
    void SyncFolder();
    void Disarm();
    int OldFileFd() const { return m_lockFd >= 0 ? m_lockFd : m_heldLockFd; }
    void KeepOld(bool mayLink);

    QString m_strPath;
    FileSystemCalls& m_calls;
    Way m_way = Way::replace;
    QByteArray m_target;  // the file really written, links followed
    QByteArray m_folder;  // the target's folder
    QByteArray m_temp;    // the temporary file's name, while it has one
    int m_fd = -1;
    std::unique_ptr<CollectionLock> m_pLock;
    int m_lockFd = -1;    // the old file, locked (m_pLock's)
    bool m_bMadeFile = false;  // m_pLock made the file: there was none
    int m_slot = -1;      // where the signal handler finds m_temp
    bool m_bUnnamed = false;
    bool m_bReplacesOld = false;  // an old file exists and is replaced
    int m_heldLockFd = -1;        // the caller's lock on the old file
    BackupRotation* m_pBackups = nullptr;
    FileStamp m_expected;
    bool m_bExpect = false;
    FileStamp m_written;
    RcpByteSourcePtr m_pWrittenBytes;
    NamedFile m_file;
    QBuffer m_memory;
};
