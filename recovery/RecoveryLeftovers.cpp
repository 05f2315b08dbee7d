#include "recovery/RecoveryLeftovers.h"

#include "storage/CollectionFile.h"
#include "recovery/RecoverySession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <exception>

#include <unistd.h>

std::vector<RecoveryLeftovers::Entry> RecoveryLeftovers::Find(const QString& folder, const QString& ownSession)
{
    std::vector<Entry> entries;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    QHash<QString, std::shared_ptr<QLockFile>> dead;
    QSet<QString> live;
    const auto deadLock = [&](const QString& session) -> std::shared_ptr<QLockFile> {
        if (session.isEmpty() || session == ownSession || live.contains(session))
            return nullptr;
        if (auto found = dead.value(session))
            return found;
        auto lock = std::make_shared<QLockFile>(dir.filePath(RecoverySession::LockName(session)));
        // A live owner's lock never counts as stale however old it is.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0)) {
            live.insert(session);
            return nullptr;
        }
        dead.insert(session, lock);
        return lock;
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
        QFile file(entry.journal);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        entry.scan = JournalReader::Scan(file.readAll());
        entry.size = file.size();
        if (!entry.scan.header.baseName.isEmpty()) {
            entry.base = RecoverySession::BasePath(entry.journal);
            entry.size += QFileInfo(entry.base).size();
        }
        const bool nothingLost = entry.scan.damage.isEmpty() && (entry.scan.groups == 0 || !entry.scan.modified);
        if (nothingLost) {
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
        if (!QFileInfo::exists(journal) && deadLock(RecoverySession::SessionOf(name)))
            QFile::remove(path);
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.scan.lastChange < b.scan.lastChange; });
    return entries;
}

JournalReader::Result RecoveryLeftovers::Recover(const Entry& entry, RcpBookList& books, bool* baseMissing)
{
    if (baseMissing)
        *baseMissing = false;
    QFile file(entry.journal);
    if (!file.open(QIODevice::ReadOnly)) {
        JournalReader::Result result;
        result.damage = QStringLiteral("The recovery data %1 cannot be read.").arg(entry.journal);
        return result;
    }
    const QByteArray bytes = file.readAll();
    QString baseLost;
    const QFileInfo base(entry.base);
    if (!entry.base.isEmpty() && base.exists()
        && (base.size() != entry.scan.header.baseSize
            || base.lastModified().toMSecsSinceEpoch() != entry.scan.header.baseModified))
        baseLost = QStringLiteral("The saved version of %1 kept for recovery was changed since; "
                                  "the changes were made on it as it is now.")
                       .arg(entry.scan.header.path);
    const auto loadBase = [&](RcpBookList& into) {
        if (entry.base.isEmpty())
            return;
        try {
            ReadCollectionFile(entry.base, into);
        } catch (const std::exception&) {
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
    QFile::remove(entry.journal);
    if (!entry.base.isEmpty())
        QFile::remove(entry.base);
}
