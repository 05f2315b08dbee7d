#pragma once

#include <QString>
#include <QStringList>

// A folder of the program's own below a folder the user chose (such as
// $XDG_STATE_HOME), for files that hold the user's data: "tarvel/recovery",
// "tarvel/backups/NAME-HASH". Each of the program's folders is made and
// opened without following a link (a link there is someone else's doing),
// and used only when it is the user's and nobody else may write in it; it is
// then narrowed to mode 0700. The folder stays open for as long as this
// object lives, so its files are reached through it even were the path
// changed.
class PrivateFolder
{
public:
    // Opens base/names..., making base (links followed) and the missing
    // folders of names when make is set. Failure() says why it is not open.
    PrivateFolder(const QString& base, const QStringList& names, bool make);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    // The open folder, for the *at calls; -1 when not open.
    int Fd() const { return m_fd; }
    const QString& Path() const { return m_strPath; }
    // Why the folder is not open ("PATH is a link or no folder", "PATH may
    // be written by other users", or the system's error), without a full
    // stop; empty when it is open, or when it is missing and was not to be
    // made.
    const QString& Failure() const { return m_strFailure; }

    // Opens name in the folder for reading, without following a link and
    // without waiting (a pipe would wait for a writer); -1 with why set when
    // it is not a regular file of the user.
    static int OpenOwnFile(int folderFd, const QByteArray& name, QString* why);

private:
    int m_fd = -1;
    QString m_strPath;
    QString m_strFailure;
};
