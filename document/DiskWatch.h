#pragma once

#include "storage/FileStamp.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <map>

class CTarvelDoc;

// The version of its file each open collection last read or wrote, and a
// watch on those files: when another program changes one, the window hears
// of it (as often as the system tells of it) until it reads that version or
// lets it be. The watch is taken up again on the file that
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
    // True when the file of doc is now another version than the one it last
    // saw and than the one last let be.
    bool IsChangedByOther(const CTarvelDoc* doc) const;
    // The version the file of doc has now is let be: it is not told of again.
    void LetBe(CTarvelDoc* doc);
    // Looks at the file of doc now, as when the system tells of a change.
    void Check(CTarvelDoc* doc);

signals:
    // The file of doc is changed by another program (IsChangedByOther).
    void ChangedByOther(CTarvelDoc* doc);

private:
    struct Watched {
        QString path;
        FileStamp seen;
        FileStamp letBe;
    };
    void OnFileChanged(const QString& path);
    void WatchPath(const QString& path);

    QFileSystemWatcher* Watcher();

    std::map<const CTarvelDoc*, Watched> m_files;
    QFileSystemWatcher* m_pWatcher = nullptr;
};
