#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

class FileSystemCalls;

// The older versions of a collection file, kept when a save replaces it: in
// $XDG_DATA_HOME/tarvel/backups/NAME-HASH/ (by default under
// ~/.local/share), HASH a short hash of the file's full path with its links
// followed, one file per save named by its time in UTC,
// "yyyy-MM-dd_HH-mm-ssZ.tvl" with "_NN" added when a second holds several.
// The newest `keep` are kept, older ones removed: by when they were made, the
// earlier of the time in the name and the file's change time; names from
// the future are never removed. The folders are made and used as
// PrivateFolder says (a link or a folder others may write in is refused, and
// no backup made), with mode 0700, copies with 0600: they hold the user's data.
//
// A save that replaces the file by a rename lets the backup be a hard link to
// the old file, which costs no copying; across file systems, or where links
// are refused, and for a save that rewrites the file in place, the old
// contents are copied with the care of a save (temporary name, sync, rename).
// A backup that cannot be made never stops the save: Keep records why, once.
class BackupRotation
{
public:
    explicit BackupRotation(int keep);

    // $XDG_DATA_HOME/tarvel/backups, by default ~/.local/share/tarvel/backups.
    static QString Root();
    // The folder of the backups of the file at path.
    static QString FolderFor(const QString& path);
    // The backups of the file at path, full paths, newest first; none when
    // the folder is not one PrivateFolder uses.
    static QStringList List(const QString& path);
    // When the backup at path was made (invalid for a name not ours).
    static QDateTime TimeOf(const QString& backupPath);

    // The number of recipes in the collection file at path, read whole; -1
    // when it cannot be read.
    static qint64 RecipeCount(const QString& path);

    // Keeps the file target, open for reading as fd, as the newest backup
    // and removes the oldest beyond the number to keep. mayLink: the save
    // will replace target by another file, so the old one may be linked.
    // The files are made through calls, those of the save.
    void Keep(const QByteArray& target, int fd, bool mayLink, FileSystemCalls& calls);

    int KeepCount() const { return m_nKeep; }
    // The backup Keep made (empty when none), and whether it is a link.
    const QString& Made() const { return m_strMade; }
    bool MadeByLink() const { return m_bLinked; }
    // Why the last Keep made no backup; empty when it did or was not asked to.
    const QString& Failure() const { return m_strFailure; }

private:
    bool CopyTo(const QByteArray& folder, const QByteArray& name, int fd);
    void SyncFolder(int folderFd);
    void RemoveOldest(int folderFd, const QString& made);
    void Fail(const QByteArray& target, int err);
    void Fail(const QByteArray& target, const QString& why);

    int m_nKeep;
    FileSystemCalls* m_pCalls = nullptr;
    QString m_strMade;
    bool m_bLinked = false;
    QString m_strFailure;
};
