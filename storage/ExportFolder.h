#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The folder an export of many files fills, made whole or not at all. The
// target must not exist or be an empty folder (not a link to one), so an
// export never mixes with other files nor writes through a link found there.
// The files go into a hidden folder beside it, ".NAME.pPID-XXXX.tarvel-export",
// which Commit renames to the target; until then, and whenever anything
// fails, the target stays as it was, and the destructor removes the hidden
// folder. Where the target's folder takes no new folder but the target is an
// empty folder that does, the files go straight into it and a failure
// removes them again.
//
// Every entry is made new (never opened when it exists, never through a
// link), in the folder the export is in: Enter makes a subfolder and goes
// into it, Leave goes back up, to any depth with one folder open at a time.
// Failures throw FileException naming the target path of the entry.
class ExportFolder
{
public:
    explicit ExportFolder(const QString& path);
    ~ExportFolder();
    ExportFolder(const ExportFolder&) = delete;
    ExportFolder& operator=(const ExportFolder&) = delete;

    // A new subfolder of the current one, which it becomes.
    void Enter(const QString& name);
    // Back to the folder the current one is in.
    void Leave();
    // A new file in the current folder holding bytes.
    void WriteFile(const QString& name, const QByteArray& bytes);
    // More bytes at the end of a file WriteFile made in the current folder.
    void AppendFile(const QString& name, const QByteArray& bytes);
    // The same for a file of the top folder, from whichever folder is current.
    void AppendTopFile(const QString& name, const QByteArray& bytes);

    // Puts the finished folder in place of the target.
    void Commit();

    // The path shown for the target, as given.
    const QString& Path() const { return m_strPath; }

private:
    QString Shown(const QString& name) const;
    [[noreturn]] void Fail(int error, const QString& name = QString()) const;
    [[noreturn]] static void FailAt(int error, const QString& shown);
    static void Write(int fd, const QByteArray& bytes, const QString& shown);
    void RemoveWork();

    QString m_strPath;
    QByteArray m_target;
    QByteArray m_work;      // the hidden folder's path, or empty when in place
    int m_fd = -1;          // the current folder
    int m_topFd = -1;       // the top folder
    QStringList m_names;    // the folders entered, for messages
    bool m_bCommitted = false;
};
