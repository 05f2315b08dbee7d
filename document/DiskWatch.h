#pragma once

#include "storage/FileStamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <map>

class CTarvelDoc;

// The version of its file each open collection last read or wrote, and a
// watch on those files: when another program changes one, the window hears
// of it once per new version. The watch is taken up again on the file that
// now has the name whenever the window saves or hears of a change: a file
// replaced by a rename is another file.
class DiskWatch : public QObject
{
    Q_OBJECT
public:
    // doc now holds the version stamp of the file at path.
    void SetSeen(CTarvelDoc* doc, const QString& path, const FileStamp& stamp);
    void Forget(CTarvelDoc* doc);
    bool Knows(const CTarvelDoc* doc) const { return m_files.count(doc) != 0; }
    FileStamp Seen(const CTarvelDoc* doc) const;
    // Looks at the file of doc now, as when the system tells of a change.
    void Check(CTarvelDoc* doc);

signals:
    // The file of doc is another version than it last saw, and one not yet told of.
    void ChangedByOther(CTarvelDoc* doc);

private:
    struct Watched {
        QString path;
        FileStamp seen;
        FileStamp told;
    };
    void OnFileChanged(const QString& path);
    void WatchPath(const QString& path);

    QFileSystemWatcher* Watcher();

    std::map<const CTarvelDoc*, Watched> m_files;
    QFileSystemWatcher* m_pWatcher = nullptr;
};
