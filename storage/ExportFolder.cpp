/*
 * Builds a folder tree under a hidden working name and renames it into place at the end. m_fd
 * follows the current folder, m_names remembers the way down to it and m_topFd stays at the top,
 * so entries are made relative to an open folder, not by path. The constructor picks the working
 * folder, the entry calls fill it and Commit ends the work; without Commit the destructor empties
 * what was made. Errno values go through Fail and FailAt, which throw them with the path the user
 * knows.
 */
#include "storage/ExportFolder.h"

#include "storage/FileException.h"
#include "storage/FileNames.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr const char* kWorkSuffix = ".tarvel-export";

int OpenFolder(int at, const char* name)
{
    return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The entries of an open folder but "." and "..", with whether each is a folder.
std::vector<std::pair<QByteArray, bool>> Entries(int fd)
{
    std::vector<std::pair<QByteArray, bool>> entries;
    // closedir also closes the descriptor given to fdopendir, so a copy is handed over and fd
    // stays open for the caller. The copy shares its read position with fd, hence the rewind
    // before reading.
    const int copy = ::dup(fd);
    if (copy < 0)
        return entries;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return entries;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        bool folder = entry->d_type == DT_DIR;
        // Some file systems do not report the type. The entry is then looked up without following
        // links, so a link to a folder does not count as a folder.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            folder = ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        entries.emplace_back(name, folder);
    }
    ::closedir(dir);
    return entries;
}

// Removes what the open folder holds, to any depth, one folder open at a
// time and never through a link.
void RemoveContents(int top)
{
    int fd = ::dup(top);
    if (fd < 0)
        return;
    std::vector<QByteArray> path; // the folders gone into below top
    for (;;) {
        // Each round lists the current folder afresh and either goes down into one subfolder, or
        // finds nothing more to enter and goes back up.
        bool down = false;
        for (const auto& [name, folder] : Entries(fd)) {
            if (!folder) {
                ::unlinkat(fd, name.constData(), 0);
                continue;
            }
            // An empty subfolder goes at once; only one that still holds something is entered.
            if (::unlinkat(fd, name.constData(), AT_REMOVEDIR) == 0)
                continue;
            const int inner = OpenFolder(fd, name.constData());
            if (inner < 0)
                continue;
            ::close(fd);
            fd = inner;
            path.push_back(name);
            down = true;
            // The remaining names belong to the folder just left, so they must not be used with
            // the new fd. They are listed again on the way back.
            break;
        }
        if (down)
            continue;
        if (path.empty())
            break;
        // The parent is reached from the open folder itself, and the last name in path is then
        // relative to it.
        const int outer = OpenFolder(fd, "..");
        ::close(fd);
        if (outer < 0)
            return;
        fd = outer;
        // Emptied now, unless something in it could not go: then what is
        // left stays, rather than going round it again.
        if (::unlinkat(fd, path.back().constData(), AT_REMOVEDIR) != 0)
            break;
        path.pop_back();
    }
    ::close(fd);
}

bool IsEmptyFolder(const QByteArray& path)
{
    const int fd = OpenFolder(AT_FDCWD, path.constData());
    if (fd < 0)
        return false;
    const bool empty = Entries(fd).empty();
    ::close(fd);
    return empty;
}

} // namespace

ExportFolder::ExportFolder(const QString& path) : m_strPath(path), m_target(QFile::encodeName(path))
{
    // With a slash at the end, lstat would follow a link to a folder instead of reporting the
    // link. A lone "/" is kept.
    while (m_target.size() > 1 && m_target.endsWith('/'))
        m_target.chop(1);
    struct stat st {};
    bool exists = false;
    if (::lstat(m_target.constData(), &st) == 0) {
        exists = true;
        if (!S_ISDIR(st.st_mode))
            throw FileException(FileException::notAFolder, m_strPath);
        if (!IsEmptyFolder(m_target))
            throw FileException(FileException::folderNotEmpty, m_strPath);
    } else if (errno != ENOENT) {
        Fail(errno);
    }

    const QByteArray parent = QFile::encodeName(QFileInfo(path).path());
    const QByteArray name = QFile::encodeName(QFileInfo(QFile::decodeName(m_target)).fileName());
    // Room for the hidden name within the longest name a folder takes.
    const QByteArray prefix = '.' + FileNames::Shortened(name, 200) + ".p" + QByteArray::number(qint64(::getpid())) + '-';
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The random part is four hex digits, padded with zeros: 10 gives "000a". mkdir fails on a
        // name already taken, so a folder it makes belongs to this export alone, and a taken name
        // only costs another attempt.
        const QByteArray work = parent + '/' + prefix
            + QByteArray::number(QRandomGenerator::global()->bounded(0x10000), 16).rightJustified(4, '0') + kWorkSuffix;
        if (::mkdir(work.constData(), 0777) == 0) {
            m_work = work;
            break;
        }
        if (errno == EEXIST)
            continue;
        // A folder that takes no new entry but holds an empty target that
        // does: the export goes straight into the target.
        if ((errno == EACCES || errno == EPERM || errno == EROFS) && exists)
            break;
        // The new name itself cannot be missing, so it is the folder meant to hold it that does
        // not exist.
        if (errno == ENOENT)
            throw FileException(FileException::badPath, m_strPath);
        Fail(errno);
    }
    // Reached without a target only when all 100 names were taken; FailAt reports that as access
    // denied.
    if (m_work.isEmpty() && !exists)
        Fail(EEXIST);
    m_fd = OpenFolder(AT_FDCWD, (m_work.isEmpty() ? m_target : m_work).constData());
    if (m_fd < 0) {
        // errno is saved before rmdir can change it. A constructor that throws does not run the
        // destructor, so the hidden folder is removed here.
        const int error = errno;
        if (!m_work.isEmpty())
            ::rmdir(m_work.constData());
        m_work.clear();
        m_bCommitted = true;
        Fail(error);
    }
    // A second descriptor for the same folder, which stays at the top while Enter and Leave move
    // m_fd.
    m_topFd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    if (m_topFd < 0) {
        const int error = errno;
        RemoveWork();
        m_bCommitted = true;
        Fail(error);
    }
}

ExportFolder::~ExportFolder()
{
    if (!m_bCommitted)
        RemoveWork();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_topFd >= 0)
        ::close(m_topFd);
}

// Climbs back to the top first, since RemoveContents clears only from the folder it is given
// downwards. When the export went straight into the target, m_work is empty: the contents go, but
// the target, which was there before, stays.
void ExportFolder::RemoveWork()
{
    while (!m_names.isEmpty() && m_fd >= 0) {
        const int outer = OpenFolder(m_fd, "..");
        ::close(m_fd);
        m_fd = outer;
        m_names.removeLast();
    }
    if (m_fd < 0)
        return;
    RemoveContents(m_fd);
    if (!m_work.isEmpty())
        ::rmdir(m_work.constData());
}

// Builds the path from the target, not from the hidden folder: for target "/out/set" with "a"
// entered, the file "b" is shown as "/out/set/a/b".
QString ExportFolder::Shown(const QString& name) const
{
    QString shown = m_strPath;
    for (const QString& folder : m_names)
        shown += u'/' + folder;
    if (!name.isEmpty())
        shown += u'/' + name;
    return shown;
}

void ExportFolder::Fail(int error, const QString& name) const
{
    FailAt(error, Shown(name));
}

void ExportFolder::FailAt(int error, const QString& shown)
{
    // Every entry is made new: one that is there already is not ours to use.
    if (error == EEXIST)
        throw FileException(FileException::accessDenied, shown);
    throw FileException::FromOpenErrno(error, shown);
}

// m_fd and m_names change only after the new folder is both made and opened, so a failure leaves
// the current folder as it was.
void ExportFolder::Enter(const QString& name)
{
    const QByteArray bytes = QFile::encodeName(name);
    if (::mkdirat(m_fd, bytes.constData(), 0777) != 0)
        Fail(errno, name);
    const int inner = OpenFolder(m_fd, bytes.constData());
    if (inner < 0)
        Fail(errno, name);
    ::close(m_fd);
    m_fd = inner;
    m_names.append(name);
}

void ExportFolder::Leave()
{
    // At the top there is nothing to leave; going on would step out of the export into the folder
    // around it.
    if (m_names.isEmpty())
        return;
    const int outer = OpenFolder(m_fd, "..");
    if (outer < 0)
        Fail(errno);
    ::close(m_fd);
    m_fd = outer;
    m_names.removeLast();
}

// Takes over fd and closes it on success and on failure alike, so callers must not use it
// afterwards.
void ExportFolder::Write(int fd, const QByteArray& bytes, const QString& shown)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes no bytes is treated as a full disk, since trying again could go
            // on without end. errno is saved before close can change it.
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            FailAt(error, shown);
        }
        data += n;
        left -= n;
    }
    // Some file systems report a failed write only at close, so its result counts too.
    if (::close(fd) != 0)
        FailAt(errno, shown);
}

void ExportFolder::WriteFile(const QString& name, const QByteArray& bytes)
{
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        Fail(errno, name);
    Write(fd, bytes, Shown(name));
}

void ExportFolder::AppendFile(const QString& name, const QByteArray& bytes)
{
    // Without O_CREAT a missing file is an error here, not a new file.
    const int fd = ::openat(m_fd, QFile::encodeName(name).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        Fail(errno, name);
    Write(fd, bytes, Shown(name));
}

void ExportFolder::AppendTopFile(const QString& name, const QByteArray& bytes)
{
    // Goes through m_topFd and leaves m_names out of the shown path, since the current folder
    // plays no part.
    const int fd = ::openat(m_topFd, QFile::encodeName(name).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        FailAt(errno, m_strPath + u'/' + name);
    Write(fd, bytes, m_strPath + u'/' + name);
}

void ExportFolder::Commit()
{
    while (!m_names.isEmpty())
        Leave();
    // rename replaces an existing folder only while it is empty, so files put into the target
    // since the constructor looked are not overwritten but reported. If this throws, m_bCommitted
    // is still false and the destructor removes the hidden folder.
    if (!m_work.isEmpty() && ::rename(m_work.constData(), m_target.constData()) != 0) {
        const int error = errno;
        if (error == ENOTEMPTY || error == EEXIST)
            throw FileException(FileException::folderNotEmpty, m_strPath);
        if (error == ENOTDIR)
            throw FileException(FileException::notAFolder, m_strPath);
        Fail(error);
    }
    m_bCommitted = true;
}
