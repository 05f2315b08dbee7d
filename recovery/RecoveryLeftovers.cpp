/*
 * Finds the journals left by sessions that no longer run, and recovers, adopts or discards them.
 * Find takes the lock of such a session, reads just the head and the last record of its journal,
 * and returns an Entry that shares the lock. Recover reads the whole journal and replays it on the
 * saved base. Adopt cuts a journal at the end of its whole groups and gives it, with its base, the
 * name of another. A journal that cannot be opened is renamed rather than deleted, and a note or
 * the damage text says so.
 */
#include "recovery/RecoveryLeftovers.h"

#include "recovery/JournalFormat.h"
#include "recovery/RecoverySession.h"
#include "recovery/SessionLock.h"
#include "storage/CollectionFile.h"
#include "storage/MemoryBudget.h"
#include "storage/PrivateFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A header names a file and a title: far less than this.
constexpr quint32 kMaxHeader = 1u << 20;
// The last record of a journal, a commit, is found within this many bytes
// of its end.
constexpr qsizetype kTailWindow = 256;

// Reads at an offset without moving the file's position, going on after short reads and
// interrupts. The result is shorter than asked when the file ends or a read fails.
QByteArray ReadAt(int fd, qint64 offset, qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.truncate(done);
    return bytes;
}

// The caller makes sure that 4 bytes stand at this place.
quint32 DWordAt(const QByteArray& bytes, qsizetype at)
{
    const auto* u = reinterpret_cast<const uchar*>(bytes.constData() + at);
    return quint32(u[0]) | quint32(u[1]) << 8 | quint32(u[2]) << 16 | quint32(u[3]) << 24;
}

// The magic and the header record of the journal open as fd.
QByteArray ReadHead(int fd, qint64 size)
{
    // 16 bytes: the magic and the header's frame, whose length field comes right after the magic.
    const qsizetype start = JournalFormat::kMagicSize + JournalFormat::kFrameSize;
    QByteArray head = ReadAt(fd, 0, qsizetype(std::min<qint64>(size, start)));
    if (head.size() < start)
        return head;
    const quint32 length = DWordAt(head, JournalFormat::kMagicSize);
    if (length == 0 || length > kMaxHeader || qint64(length) > size - start)
        return head; // the reader says what is wrong
    return head + ReadAt(fd, start, qsizetype(length));
}

// The journal's last record, when one ends exactly at its end; empty else.
QByteArray ReadLastRecord(int fd, qint64 size, qint64 after)
{
    // Never before after, the end of the head, so the header is not taken for the last record.
    const qint64 from = std::max(after, size - kTailWindow);
    if (size - from < JournalFormat::kFrameSize + 1)
        return QByteArray();
    const QByteArray tail = ReadAt(fd, from, qsizetype(size - from));
    // Tries each start, from the shortest possible record backwards. A commit is 18 bytes (8 of
    // frame, then kind, time and modified), so in a tail of 256 it is found at 238, where 238 + 8
    // + 10 is the tail's size. Bytes that merely look like a fitting length are turned down by the
    // CRC.
    for (qsizetype at = tail.size() - JournalFormat::kFrameSize - 1; at >= 0; --at) {
        const quint32 length = DWordAt(tail, at);
        if (qint64(at) + JournalFormat::kFrameSize + length != tail.size())
            continue;
        const QByteArray record = tail.mid(at);
        if (JournalFormat::Crc32(record.constData() + JournalFormat::kFrameSize, length) == DWordAt(record, 4))
            return record;
    }
    return QByteArray();
}

QString SystemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Renames a file of the folder out of the way of every later start; the
// name it has now.
QString SetAside(const QString& path)
{
    // An older file of this name is replaced. When the rename fails the old path is returned, so
    // the message names the place where the file really is.
    const QString aside = path + QStringLiteral(".set-aside");
    return ::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0 ? aside : path;
}

QString SetAsideNote(const QString& path, const QString& why)
{
    // Renames the file as well as wording the note. The texts go in by a single arg call, so a %2
    // in a file name is not filled in.
    return QStringLiteral("The recovery file %1 was set aside (%2): %3.").arg(path, why, SetAside(path));
}

// The file at path, opened to be read, when it is a regular file of the
// user; else -1 with why set.
int OpenOwn(const QString& path, QString* why)
{
    return PrivateFolder::OpenOwnFile(AT_FDCWD, QFile::encodeName(path), why);
}

} // namespace

// Returns the leftovers by the time of their last change, oldest first, and deletes those with
// nothing to recover. Files of the caller's own session and of running ones are left alone. notes
// may be null.
std::vector<RecoveryLeftovers::Entry> RecoveryLeftovers::Find(const QString& folder, const QString& ownSession,
                                                              QStringList* notes)
{
    std::vector<Entry> entries;
    const std::unique_ptr<PrivateFolder> opened = RecoverySession::OpenFolder(folder, false);
    if (!opened->IsOpen()) {
        if (notes && !opened->Failure().isEmpty())
            *notes << QStringLiteral("The recovery folder is not used: %1.").arg(opened->Failure());
        return entries;
    }
    const int folderFd = opened->Fd();
    const QDir dir(folder);
    // QDir::System also lists pipes, sockets and broken links, so such a name gets as far as
    // OpenOwnFile instead of going unseen.
    const QStringList names = dir.entryList(QDir::Files | QDir::System, QDir::Name);
    QHash<QString, std::shared_ptr<SessionLock>> dead;
    QSet<QString> live;
    const auto note = [notes](const QString& line) {
        if (notes)
            *notes << line;
    };
    // Gives the lock of an ended session, or null when its files must be left alone. The answer is
    // kept in dead or live, so a lock is taken once however many files the session left, and a
    // refusal is noted once.
    const auto deadLock = [&](const QString& session) -> std::shared_ptr<SessionLock> {
        if (session.isEmpty() || session == ownSession || live.contains(session))
            return nullptr;
        if (auto found = dead.value(session))
            return found;
        const QString lockName = RecoverySession::LockName(session);
        std::unique_ptr<SessionLock> lock;
        QString why;
        switch (SessionLock::Take(folderFd, lockName, &lock, &why)) {
        case SessionLock::Outcome::taken: break;
        // A lock file that cannot be used does not show that its session has ended, so the session
        // counts as live and its other files stay.
        case SessionLock::Outcome::refused: note(SetAsideNote(dir.filePath(lockName), why)); [[fallthrough]];
        case SessionLock::Outcome::held: live.insert(session); return nullptr;
        }
        std::shared_ptr<SessionLock> shared = std::move(lock);
        dead.insert(session, shared);
        return shared;
    };

    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(RecoverySession::kJournalSuffix)))
            continue;
        auto lock = deadLock(RecoverySession::SessionOf(name));
        if (!lock)
            continue;
        Entry entry;
        entry.journal = dir.filePath(name);
        entry.lock = lock;
        QString why;
        const int fd = PrivateFolder::OpenOwnFile(folderFd, QFile::encodeName(name), &why);
        struct stat st;
        if (fd < 0 || ::fstat(fd, &st) != 0) {
            note(SetAsideNote(entry.journal, fd < 0 ? why : SystemError(errno)));
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        const QByteArray head = ReadHead(fd, qint64(st.st_size));
        // Only the head is scanned, which spares reading whole journals here. wholeLength
        // therefore ends at the header, and Recover's result gives the real one.
        entry.scan = JournalReader::Scan(head);
        entry.size = qint64(st.st_size);
        bool nothingLost = false;
        if (entry.scan.headerRead) {
            // The last record tells when the user last changed it and whether
            // the collection then differed from its file.
            const JournalReader::Result last = JournalReader::Scan(head + ReadLastRecord(fd, entry.size, head.size()));
            // The head and the last record together form a small journal. It has exactly one group
            // when that record is a commit; a change record gives none and a message.
            const bool knownEnd = last.groups == 1 && last.damage.isEmpty();
            // Without a commit at the end the file's own time stands in, in milliseconds, and the
            // collection is taken as modified, so the journal is kept and not discarded.
            entry.scan.lastChange = knownEnd ? last.lastChange : qint64(st.st_mtim.tv_sec) * 1000;
            entry.scan.modified = knownEnd ? last.modified : true;
            // 1 only says that something follows the header; it is not the number of groups.
            entry.scan.groups = knownEnd || entry.size > head.size() ? 1 : 0;
            // Nothing is lost when no record follows the header, or when the last commit says the
            // collection was as in its file. Worked out here because entry.size takes in the base
            // further down.
            nothingLost = entry.size == head.size() || (knownEnd && !last.modified);
        }
        ::close(fd);
        if (!entry.scan.header.baseName.isEmpty()) {
            entry.base = RecoverySession::BasePath(entry.journal);
            struct stat base;
            if (::fstatat(folderFd, QFile::encodeName(QFileInfo(entry.base).fileName()).constData(), &base,
                          AT_SYMLINK_NOFOLLOW) == 0)
                entry.size += qint64(base.st_size);
        }
        if (nothingLost) {
            // Done only now that entry.base is set, so that the base goes with its journal.
            Discard(entry);
            continue;
        }
        entries.push_back(std::move(entry));
    }
    // A base without a journal: the collection had no change to keep.
    for (const QString& name : names) {
        if (!name.endsWith(QLatin1String(RecoverySession::kBaseSuffix)))
            continue;
        const QString path = dir.filePath(name);
        QString journal = path;
        journal.chop(int(qstrlen(RecoverySession::kBaseSuffix)));
        journal += QLatin1String(RecoverySession::kJournalSuffix);
        struct stat st;
        // Needs the session's lock as well: the base of a running session stays, even with no
        // journal beside it.
        if (::fstatat(folderFd, QFile::encodeName(QFileInfo(journal).fileName()).constData(), &st, AT_SYMLINK_NOFOLLOW)
                != 0
            && deadLock(RecoverySession::SessionOf(name)))
            QFile::remove(path);
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.scan.lastChange < b.scan.lastChange; });
    return entries;
}

// books must come in empty. When the journal cannot be opened or does not fit in memory, books is
// left untouched, the journal is set aside, and the result has headerRead false with the reason in
// damage.
JournalReader::Result RecoveryLeftovers::Recover(const Entry& entry, RcpBookList& books, bool* baseMissing)
{
    if (baseMissing)
        *baseMissing = false;
    const auto unread = [&](const QString& why) {
        JournalReader::Result result;
        result.damage = QStringLiteral("The recovery data %1 cannot be read (%2); it was set aside as %3.")
                            .arg(entry.journal, why, SetAside(entry.journal));
        return result;
    };
    QString why;
    const int fd = OpenOwn(entry.journal, &why);
    if (fd < 0)
        return unread(why);
    QFile file;
    file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // The journal is read whole and the base read into records beside it.
    QString baseWhy;
    const int baseFd = entry.base.isEmpty() ? -1 : OpenOwn(entry.base, &baseWhy);
    struct stat base;
    // base holds values only when this is true, and is read below only behind this test. The
    // descriptor serves this look alone, as ReadCollectionFile gets the path.
    const bool baseUsable = baseFd >= 0 && ::fstat(baseFd, &base) == 0;
    if (baseFd >= 0)
        ::close(baseFd);
    const qint64 needed = file.size() + (baseUsable ? qint64(base.st_size) : 0);
    const qint64 budget = MemoryBudget::Available();
    // A negative budget skips the check. The allocation can fail even within the budget, hence the
    // catch below.
    if (budget >= 0 && needed > budget) {
        file.close();
        return unread(QStringLiteral("%1 bytes, more than the memory there is").arg(needed));
    }
    QByteArray bytes;
    try {
        bytes = file.readAll();
    } catch (const std::bad_alloc&) {
        file.close();
        return unread(QStringLiteral("%1 bytes, more than the memory there is").arg(needed));
    }
    file.close();
    QString baseLost;
    // The time is compared in milliseconds: 5 s and 250000000 ns make 5250. A base that differs is
    // still used, with a warning.
    if (baseUsable
        && (qint64(base.st_size) != entry.scan.header.baseSize
            || qint64(base.st_mtim.tv_sec) * 1000 + base.st_mtim.tv_nsec / 1000000 != entry.scan.header.baseModified))
        baseLost = QStringLiteral("The saved version of %1 kept for recovery was changed since; "
                                  "the changes were made on it as it is now.")
                       .arg(entry.scan.header.path);
    const auto loadBase = [&](RcpBookList& into) {
        if (entry.base.isEmpty())
            return;
        try {
            // Thrown to the handler below, so that a base that cannot be opened and one that
            // cannot be read end alike.
            if (!baseUsable)
                throw std::runtime_error("no regular file of the user");
            ReadCollectionFile(entry.base, into);
        } catch (const std::exception&) {
            // Clears what a failed read may have left. Replay may call this twice, so baseLost is
            // set and not added to, and the user reads it once.
            into.DeleteAll();
            if (baseMissing)
                *baseMissing = true;
            baseLost = QStringLiteral("The saved version of %1 kept for recovery is missing or damaged; "
                                      "the changes were made on an empty collection.")
                           .arg(entry.scan.header.path);
        }
    };
    JournalReader::Result result = JournalReader::Replay(bytes, books, loadBase);
    if (!baseLost.isEmpty())
        result.damage = result.damage.isEmpty() ? baseLost : baseLost + QLatin1Char(' ') + result.damage;
    return result;
}

// Tells whether the file named in the header still has the base's content. False also when there
// is no base or either file cannot be opened.
bool RecoveryLeftovers::FileMatchesBase(const Entry& entry)
{
    const QString& path = entry.scan.header.path;
    if (path.isEmpty() || entry.base.isEmpty())
        return false;
    const int baseFd = OpenOwn(entry.base, nullptr);
    if (baseFd < 0)
        return false;
    // Not waited on: the name could be a pipe.
    const int fileFd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat b;
    struct stat f;
    // The order matters: b and f hold values only after their fstat succeeded, and different sizes
    // settle the answer before any block is read.
    bool same = fileFd >= 0 && ::fstat(baseFd, &b) == 0 && ::fstat(fileFd, &f) == 0 && S_ISREG(f.st_mode)
        && b.st_size == f.st_size;
    // A base linked to the file is that file; a copied one has its bytes.
    if (same && (b.st_dev != f.st_dev || b.st_ino != f.st_ino)) {
        QFile baseFile;
        QFile file;
        // Opened without AutoCloseHandle, so both descriptors are still to be closed at the end.
        baseFile.open(baseFd, QIODevice::ReadOnly);
        file.open(fileFd, QIODevice::ReadOnly);
        while (same && !baseFile.atEnd()) {
            const QByteArray block = baseFile.read(qint64(1) << 20);
            // An empty block before the end is a failed read and counts as a difference.
            same = !block.isEmpty() && file.read(block.size()) == block;
        }
    }
    if (fileFd >= 0)
        ::close(fileFd);
    ::close(baseFd);
    return same;
}

// Cuts first, then moves the base, then the journal, so a journal found under its new name is
// already cut and has its base beside it. With 1000 bytes and a wholeLength of 940, the last 60
// go. QFile::rename does not replace a file, so a name already taken gives false.
bool RecoveryLeftovers::Adopt(const Entry& entry, qint64 wholeLength, const QString& journal)
{
    const QByteArray from = QFile::encodeName(entry.journal);
    if (::truncate(from.constData(), wholeLength) != 0)
        return false;
    const QString base = RecoverySession::BasePath(journal);
    if (!entry.base.isEmpty() && !QFile::rename(entry.base, base))
        return false;
    // The header names the base; a renamed base is found under its new name.
    return QFile::rename(entry.journal, journal);
}

void RecoveryLeftovers::Discard(const Entry& entry)
{
    // The journal goes first: if only this succeeds, a later Find clears away the base left alone,
    // whereas a journal without its base would be replayed on an empty collection.
    QFile::remove(entry.journal);
    if (!entry.base.isEmpty())
        QFile::remove(entry.base);
}
