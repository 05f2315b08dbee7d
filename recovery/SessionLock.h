#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The lock file of a session in the recovery folder: held (flock) for as
// long as its process lives, so the system lets it go whatever ends the
// process, and another process tells a live owner from a dead one without
// writing anything. It holds the owner's process id and host, as the lock
// files of earlier versions did, and is removed when let go.
class SessionLock
{
public:
    enum class Outcome { taken, held, refused };

    // This process's own lock, a new file name in the folder (open as
    // folderFd); null, with why set, when it cannot be made.
    static std::unique_ptr<SessionLock> Make(int folderFd, const QString& name, QString* why);
    // The lock of another session, made when missing, when its owner is gone
    // (taken). held: its owner lives. refused (why set): the name is not a
    // regular file of the user, which is never opened for more than a look.
    static Outcome Take(int folderFd, const QString& name, std::unique_ptr<SessionLock>* lock, QString* why);

    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

private:
    SessionLock(int folderFd, const QString& name, int fd);

    int m_folderFd;  // a folder descriptor of its own
    QByteArray m_name;
    int m_fd;
};
