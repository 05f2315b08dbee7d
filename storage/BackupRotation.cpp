/*
 * Keeps dated copies of a file in a folder of its own, whose name is derived from the file's path,
 * and deletes the oldest beyond a set number. Keep drives the work: it picks a free name from the
 * current UTC second, links or copies the open file there, then syncs the folder and prunes it.
 * The time in a name is read back for listing and for pruning, so the stamp format and the name
 * pattern must change together. Each Keep resets the members that tell its outcome; a failure
 * becomes a message there instead of an exception.
 */
#include "storage/BackupRotation.h"

#include "storage/CollectionFile.h"
#include "storage/FileNames.h"
#include "storage/FileSystemCalls.h"
#include "storage/PrivateFolder.h"
#include "model/RcpBook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <vector>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

// "\z", not "$": a name may end in a line break.
const QRegularExpression& BackupName()
{
    // Checks the shape only: a month of 13 passes here and is turned away when TimeOfName parses
    // the stamp. The capture leaves out the Z and the optional two-digit suffix, so backups of one
    // second give the same time.
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)Z(?:_\\d\\d)?\\.tvl\\z"));
    return re;
}

// Temporary copies: ".NAME.pPID.part".
const QRegularExpression& PartName()
{
    static const QRegularExpression re(QStringLiteral("^\\..*\\.p(\\d+)\\.part\\z"));
    return re;
}

// A file reached through a symbolic link resolves to its target, so both paths share one backup
// folder. The canonical path is empty when the file does not exist; the cleaned absolute path
// stands in then.
QString FullPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// An unset or relative XDG_DATA_HOME is passed over in favour of the folder below the home
// directory.
QString DataHome()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data;
}

// The backups folder of the file at path, below DataHome().
QStringList FolderNames(const QString& path)
{
    // The hash covers the whole path, so files of the same name in different folders get different
    // backup folders. With a NAME_MAX of 255, the name is shortened to a limit of 255 - 1 - 8 =
    // 246 bytes, which leaves room for the dash and the eight hex digits.
    const QString full = FullPath(path);
    const QByteArray hash = QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    const QByteArray name = QFile::encodeName(QFileInfo(full).fileName());
    return {QStringLiteral("tarvel"), QStringLiteral("backups"),
            QFile::decodeName(FileNames::Shortened(name, NAME_MAX - 1 - hash.size()) + '-' + hash)};
}

// Gives an invalid time for a name that is no backup's; Backups relies on this to skip foreign
// files.
QDateTime TimeOfName(const QString& name)
{
    const QRegularExpressionMatch match = BackupName().match(name);
    if (!match.hasMatch())
        return QDateTime();
    QDateTime time = QDateTime::fromString(match.captured(1), kStampFormat);
    time.setTimeZone(QTimeZone::utc());
    return time;
}

struct Backup {
    QString name;
    // When it was made, as far as anything tells: its name or the time its
    // file last changed, whichever is earlier. A name can be anything; a
    // file's change time is set by the system alone. In seconds, as names are.
    qint64 made = 0;
    // Judged by the name alone. RemoveOldest neither deletes such a backup nor counts it towards
    // the number kept.
    bool future = false;
};

// The regular files of the open folder named as backups, oldest first.
std::vector<Backup> Backups(int folderFd)
{
    std::vector<Backup> backups;
    // closedir closes the descriptor it was given, so the listing works on a duplicate and the
    // caller's stays open. Both share one read position, hence the rewind before reading.
    const int fd = ::dup(folderFd);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return backups;
    }
    ::rewinddir(dir);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        const QDateTime named = TimeOfName(name);
        struct stat st;
        if (!named.isValid() || ::fstatat(folderFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(st.st_mode))
            continue;
        const qint64 seconds = named.toSecsSinceEpoch();
        backups.push_back({name, std::min(seconds, qint64(st.st_ctim.tv_sec)), seconds > now});
    }
    ::closedir(dir);
    std::sort(backups.begin(), backups.end(), [](const Backup& a, const Backup& b) {
        // Names break ties within a second: '.' sorts before '_', so the plain name comes before
        // _01, and _01 before _02.
        return a.made != b.made ? a.made < b.made : a.name < b.name;
    });
    return backups;
}

} // namespace

BackupRotation::BackupRotation(int keep) : m_nKeep(qMax(keep, 0))
{
}

QString BackupRotation::Root()
{
    return DataHome() + QStringLiteral("/tarvel/backups");
}

QString BackupRotation::FolderFor(const QString& path)
{
    return DataHome() + QLatin1Char('/') + FolderNames(path).join(QLatin1Char('/'));
}

QStringList BackupRotation::List(const QString& path)
{
    const PrivateFolder folder(DataHome(), FolderNames(path), false);
    QStringList paths;
    if (!folder.IsOpen())
        return paths;
    const std::vector<Backup> backups = Backups(folder.Fd());
    // Backups sorts oldest first; walking it backwards puts the newest at the head of the list.
    for (auto it = backups.crbegin(); it != backups.crend(); ++it)
        paths << folder.Path() + QLatin1Char('/') + it->name;
    return paths;
}

QDateTime BackupRotation::TimeOf(const QString& backupPath)
{
    return TimeOfName(QFileInfo(backupPath).fileName());
}

qint64 BackupRotation::RecipeCount(const QString& path)
{
    RcpBookList books;
    try {
        // Reads the whole collection to count it. Whatever goes wrong gives -1, which stays
        // distinct from a readable collection with 0 recipes.
        ReadCollectionFile(path, books);
    } catch (...) {
        return -1;
    }
    // Chapters nest to any depth: no recursion.
    qint64 count = 0;
    std::vector<const RcpBookNode*> pending;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        pending.push_back(book);
    while (!pending.empty()) {
        const RcpBookNode* book = pending.back();
        pending.pop_back();
        count += book->m_recipes.m_nCount;
        for (const RcpBookNode* chapter = book->m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
            pending.push_back(chapter);
    }
    return count;
}

void BackupRotation::Keep(const QByteArray& target, int fd, bool mayLink, FileSystemCalls& calls)
{
    // CopyTo and SyncFolder work through this pointer, so it has to be set before either runs.
    m_pCalls = &calls;
    m_strMade.clear();
    m_bLinked = false;
    m_strFailure.clear();
    if (m_nKeep <= 0)
        return;
    const PrivateFolder opened(DataHome(), FolderNames(QFile::decodeName(target)), true);
    if (!opened.IsOpen()) {
        Fail(target, opened.Failure());
        return;
    }
    const QByteArray folder = QFile::encodeName(opened.Path());
    const QString stamp = QDateTime::currentDateTimeUtc().toString(kStampFormat) + QLatin1Char('Z');
    // Within one second the names go on from the newest, which may have
    // outlived older ones of that second.
    QString newest;
    for (const Backup& backup : Backups(opened.Fd()))
        if (backup.name.startsWith(stamp) && backup.name > newest)
            newest = backup.name;
    for (int n = 0; n < 100; ++n) {
        const QString candidate =
            n == 0 ? stamp + QStringLiteral(".tvl") : QStringLiteral("%1_%2.tvl").arg(stamp).arg(n, 2, 10, QLatin1Char('0'));
        // If only _02 is left of this second, the plain name, _01 and _02 are passed over and _03
        // is taken. Reusing a lower name would make the new backup sort as older than _02.
        if (candidate <= newest)
            continue;
        const QByteArray name = QFile::encodeName(candidate);
        const QByteArray path = folder + '/' + name;
        struct stat st;
        // Backups lists regular files only, so a folder or symbolic link may still hold this name.
        // CopyTo ends in a rename, which could replace an existing entry.
        if (::fstatat(opened.Fd(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        // A name taken since the check moves on to the next number; any other link failure falls
        // through to copying. A linked backup shares its data with the file, so the caller must
        // allow it only if that data won't be rewritten in place.
        if (mayLink) {
            if (m_pCalls->LinkOpenFile(fd, path.constData()) == 0) {
                m_bLinked = true;
            } else if (errno == EEXIST) {
                continue;
            }
        }
        if (!m_bLinked && !CopyTo(folder, name, fd)) {
            Fail(target, errno);
            return;
        }
        m_strMade = QFile::decodeName(path);
        SyncFolder(opened.Fd());
        // Pruning comes last, so a failed backup never costs an older one.
        RemoveOldest(opened.Fd(), candidate);
        return;
    }
    Fail(target, EEXIST);
}

bool BackupRotation::CopyTo(const QByteArray& folder, const QByteArray& name, int fd)
{
    const QByteArray part = folder + "/." + name + ".p" + QByteArray::number(qint64(::getpid())) + ".part";
    // A leftover from an earlier process with the same number would make the exclusive open below
    // fail.
    m_pCalls->Unlink(part.constData());
    const int out = m_pCalls->Open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    QByteArray chunk(qsizetype(1) << 20, Qt::Uninitialized);
    bool ok = true;
    for (off_t done = 0; ok;) {
        // Reading at an explicit offset starts at the file's beginning wherever the descriptor
        // stands, and leaves its position alone.
        const ssize_t n = ::pread(fd, chunk.data(), size_t(chunk.size()), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t put = 0; ok && put < n;) {
            const ssize_t w = m_pCalls->Write(out, chunk.constData() + put, size_t(n - put));
            if (w < 0 && errno == EINTR)
                continue;
            // A write of zero bytes sets no error, so one is supplied for the message Keep builds
            // from errno.
            if (w == 0)
                errno = ENOSPC;
            ok = w > 0;
            put += ok ? w : 0;
        }
        done += n;
    }
    // The data is synced before the rename, so the final name isn't given to contents that have
    // yet to reach the disk.
    ok = ok && m_pCalls->DataSync(out) == 0;
    int err = errno;
    // Close stands first in the condition so that the descriptor is closed after a failed copy
    // too.
    ok = m_pCalls->Close(out) == 0 && ok;
    if (ok && m_pCalls->Rename(part.constData(), (folder + '/' + name).constData()) == 0)
        return true;
    err = errno;
    m_pCalls->Unlink(part.constData());
    errno = err;
    return false;
}

void BackupRotation::SyncFolder(int folderFd)
{
    // The backup is there whether or not the folder reaches the disk now.
    m_pCalls->SyncFolder(folderFd);
}

void BackupRotation::RemoveOldest(int folderFd, const QString& made)
{
    // By when they were made, not by name alone: a name from the future (a
    // clock set wrong, a file put there) would otherwise outlive every
    // backup made since, and the one just made would go first. Such names
    // are left alone, and so is the backup just made.
    std::vector<Backup> older;
    for (Backup& backup : Backups(folderFd))
        if (!backup.future && backup.name != made)
            older.push_back(std::move(backup));
    // The added 1 counts the backup just made. With 3 to keep and 5 older ones, i runs over 0, 1
    // and 2, leaving two older ones and the new one.
    for (size_t i = 0; i + size_t(m_nKeep) < older.size() + 1; ++i)
        ::unlinkat(folderFd, QFile::encodeName(older[i].name).constData(), 0);
    // Copies left half-made by a save that was stopped.
    const int fd = ::dup(folderFd);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0)
            ::close(fd);
        return;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QRegularExpressionMatch match = PartName().match(QFile::decodeName(entry->d_name));
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        // Signal 0 only asks whether the process exists. ESRCH alone proves it gone; a process of
        // another user gives a different error and its copy stays. The range check keeps the
        // number valid as a pid_t and above 0, since kill treats 0 as a process group.
        if (pid > 0 && pid <= INT_MAX && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            ::unlinkat(folderFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

void BackupRotation::Fail(const QByteArray& target, int err)
{
    Fail(target, QString::fromLocal8Bit(std::strerror(err)));
}

void BackupRotation::Fail(const QByteArray& target, const QString& why)
{
    m_strFailure = QStringLiteral("No backup of %1 was kept: %2.").arg(QFile::decodeName(target), why);
}
