#include "document/DiskWatch.h"

#include <QFileInfo>

#include <vector>

QFileSystemWatcher* DiskWatch::Watcher()
{
    if (!m_pWatcher) {
        m_pWatcher = new QFileSystemWatcher(this);
        connect(m_pWatcher, &QFileSystemWatcher::fileChanged, this, &DiskWatch::OnFileChanged);
    }
    return m_pWatcher;
}

void DiskWatch::WatchPath(const QString& path)
{
    // The system watches a file, not its name: after a rename onto the name
    // (a save, ours or another program's) the watch would stay with the old
    // file, which may well live on as a backup. It is taken up afresh.
    if (Watcher()->files().contains(path))
        Watcher()->removePath(path);
    if (QFileInfo::exists(path))
        Watcher()->addPath(path);
}

void DiskWatch::SetSeen(CTarvelDoc* doc, const QString& path, const FileStamp& stamp)
{
    auto it = m_files.find(doc);
    const QString old = it != m_files.end() ? it->second.path : QString();
    // Replaced before the scan below, so that the document's own old entry does not count as a
    // sharer.
    m_files[doc] = Watched{path, stamp, stamp};
    if (!old.isEmpty() && old != path) {
        bool shared = false;
        for (const auto& [other, watched] : m_files)
            shared = shared || watched.path == old;
        if (!shared)
            Watcher()->removePath(old);
    }
    WatchPath(path);
}

void DiskWatch::Forget(CTarvelDoc* doc)
{
    auto it = m_files.find(doc);
    if (it == m_files.end())
        return;
    const QString path = it->second.path;
    m_files.erase(it);
    for (const auto& [other, watched] : m_files) {
        if (watched.path == path)
            return;
    }
    if (m_pWatcher)
        m_pWatcher->removePath(path);
}

FileStamp DiskWatch::Seen(const CTarvelDoc* doc) const
{
    auto it = m_files.find(doc);
    return it != m_files.end() ? it->second.seen : FileStamp();
}

bool DiskWatch::IsChangedByOther(const CTarvelDoc* doc) const
{
    auto it = m_files.find(doc);
    if (it == m_files.end())
        return false;
    const FileStamp now = FileStamp::Of(it->second.path);
    return now != it->second.seen && now != it->second.letBe;
}

void DiskWatch::LetBe(CTarvelDoc* doc)
{
    auto it = m_files.find(doc);
    if (it != m_files.end())
        it->second.letBe = FileStamp::Of(it->second.path);
}

void DiskWatch::Check(CTarvelDoc* doc)
{
    auto it = m_files.find(doc);
    if (it == m_files.end())
        return;
    WatchPath(it->second.path);
    if (IsChangedByOther(doc))
        emit ChangedByOther(doc);
}

void DiskWatch::OnFileChanged(const QString& path)
{
    // A slot may close documents: the ones to look at are taken first.
    std::vector<CTarvelDoc*> docs;
    for (const auto& [doc, watched] : m_files) {
        if (watched.path == path)
            docs.push_back(const_cast<CTarvelDoc*>(doc));
    }
    for (CTarvelDoc* doc : docs)
        Check(doc);
}
