#include "storage/BackupRotation.h"

#include "storage/CollectionFile.h"
#include "storage/FileNames.h"
#include "storage/FileSystemCalls.h"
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

const QRegularExpression& BackupName()
{
    static const QRegularExpression re(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)Z(?:_\\d\\d)?\\.tvl$"));
    return re;
}

// Temporary copies: ".NAME.pPID.part".
const QRegularExpression& PartName()
{
    static const QRegularExpression re(QStringLiteral("^\\..*\\.p(\\d+)\\.part$"));
    return re;
}

QString FullPath(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

// Names in folder of our backups, oldest first.
QStringList BackupNames(const QString& folder)
{
    QStringList names;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (BackupName().match(entry).hasMatch())
            names << entry;
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

BackupRotation::BackupRotation(int keep) : m_nKeep(qMax(keep, 0))
{
}

QString BackupRotation::Root()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/tarvel/backups");
}

QString BackupRotation::FolderFor(const QString& path)
{
    const QString full = FullPath(path);
    const QByteArray hash = QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    const QByteArray name = QFile::encodeName(QFileInfo(full).fileName());
    return Root() + QLatin1Char('/') + QFile::decodeName(FileNames::Shortened(name, NAME_MAX - 1 - hash.size()) + '-' + hash);
}

QStringList BackupRotation::List(const QString& path)
{
    const QString folder = FolderFor(path);
    QStringList paths;
    const QStringList names = BackupNames(folder);
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        paths << folder + QLatin1Char('/') + *it;
    return paths;
}

QDateTime BackupRotation::TimeOf(const QString& backupPath)
{
    const QRegularExpressionMatch match = BackupName().match(QFileInfo(backupPath).fileName());
    if (!match.hasMatch())
        return QDateTime();
    QDateTime time = QDateTime::fromString(match.captured(1), kStampFormat);
    time.setTimeZone(QTimeZone::utc());
    return time;
}

qint64 BackupRotation::RecipeCount(const QString& path)
{
    RcpBookList books;
    try {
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
    m_pCalls = &calls;
    m_strMade.clear();
    m_bLinked = false;
    m_strFailure.clear();
    if (m_nKeep <= 0)
        return;
    const QByteArray folder = QFile::encodeName(FolderFor(QFile::decodeName(target)));
    if (!MakeFolder(folder)) {
        Fail(target, errno);
        return;
    }
    const QString stamp = QDateTime::currentDateTimeUtc().toString(kStampFormat) + QLatin1Char('Z');
    // Within one second the names go on from the newest, which may have
    // outlived older ones of that second.
    const QStringList names = BackupNames(QFile::decodeName(folder));
    const QString newest = names.isEmpty() || !names.last().startsWith(stamp) ? QString() : names.last();
    for (int n = 0; n < 100; ++n) {
        const QString candidate =
            n == 0 ? stamp + QStringLiteral(".tvl") : QStringLiteral("%1_%2.tvl").arg(stamp).arg(n, 2, 10, QLatin1Char('0'));
        if (candidate <= newest)
            continue;
        const QByteArray name = QFile::encodeName(candidate);
        const QByteArray path = folder + '/' + name;
        struct stat st;
        if (::lstat(path.constData(), &st) == 0)
            continue;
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
        SyncFolder(folder);
        RemoveOldest(folder);
        return;
    }
    Fail(target, EEXIST);
}

bool BackupRotation::MakeFolder(const QByteArray& folder)
{
    struct stat st;
    if (::stat(folder.constData(), &st) == 0) {
        errno = ENOTDIR;
        return S_ISDIR(st.st_mode);
    }
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash > 0 && !MakeFolder(folder.left(slash)))
        return false;
    return ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST;
}

bool BackupRotation::CopyTo(const QByteArray& folder, const QByteArray& name, int fd)
{
    const QByteArray part = folder + "/." + name + ".p" + QByteArray::number(qint64(::getpid())) + ".part";
    m_pCalls->Unlink(part.constData());
    const int out = m_pCalls->Open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    QByteArray chunk(qsizetype(1) << 20, Qt::Uninitialized);
    bool ok = true;
    for (off_t done = 0; ok;) {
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
            if (w == 0)
                errno = ENOSPC;
            ok = w > 0;
            put += ok ? w : 0;
        }
        done += n;
    }
    ok = ok && m_pCalls->DataSync(out) == 0;
    int err = errno;
    ok = m_pCalls->Close(out) == 0 && ok;
    if (ok && m_pCalls->Rename(part.constData(), (folder + '/' + name).constData()) == 0)
        return true;
    err = errno;
    m_pCalls->Unlink(part.constData());
    errno = err;
    return false;
}

void BackupRotation::SyncFolder(const QByteArray& folder)
{
    // The backup is there whether or not the folder reaches the disk now.
    const int fd = m_pCalls->Open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0)
        return;
    m_pCalls->SyncFolder(fd);
    m_pCalls->Close(fd);
}

void BackupRotation::RemoveOldest(const QByteArray& folder)
{
    const QString dir = QFile::decodeName(folder);
    const QStringList names = BackupNames(dir);
    for (qsizetype i = 0; i + m_nKeep < names.size(); ++i)
        m_pCalls->Unlink(QFile::encodeName(dir + QLatin1Char('/') + names.at(i)).constData());
    // Copies left half-made by a save that was stopped.
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QRegularExpressionMatch match = PartName().match(entry);
        if (!match.hasMatch())
            continue;
        const qint64 pid = match.captured(1).toLongLong();
        if (pid > 0 && pid <= INT_MAX && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            m_pCalls->Unlink(QFile::encodeName(dir + QLatin1Char('/') + entry).constData());
    }
}

void BackupRotation::Fail(const QByteArray& target, int err)
{
    m_strFailure = QStringLiteral("No backup of %1 was kept: %2.")
                       .arg(QFile::decodeName(target), QString::fromLocal8Bit(std::strerror(err)));
}
