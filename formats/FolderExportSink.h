#pragma once

#include "storage/Archive.h"
#include "storage/CollectionSink.h"
#include "storage/PortableNames.h"

#include <QString>
#include <QStringList>

#include <vector>

class ExportFolder;
struct ExportedRecipe;

// What the exports into a folder share: a subfolder for each book and
// chapter, in the tree's order and to any depth, its entries named so that
// every file system takes them (PortableNames), and the progress. A format
// lays out the files.
class FolderExportSink : public CollectionSink
{
public:
    // Every 64 recipes, the hook hears how many were written of total, and
    // stops the export (ArchiveException::cancelled) when it answers false.
    void SetProgressHook(ProgressHook hook, qint64 total);

    void BeginBook(const RcpBook& book, int depth) final;
    void AddRecipe(const Recipe& recipe) final;
    void EndBook() final;

    // A name as a link takes it: a folder's or a file's, each part of a
    // relative path percent-encoded but for letters, digits, "-._~" and
    // characters beyond ASCII.
    static QString LinkPart(const QString& name);

protected:
    explicit FolderExportSink(ExportFolder& folder);

    ExportFolder& Folder() { return m_folder; }
    // The names taken in the current folder.
    PortableNames& Names() { return m_levels.back().names; }
    // How deep the current folder is: 0 at the top.
    int Depth() const { return int(m_levels.size()) - 1; }
    // "../" as many times as that: the way back to the top.
    QString UpToTop() const;
    // The current folder from the top, as a link ("Супы/Холодные/"), and the
    // names of the books and chapters it stands for.
    QString LinkToCurrent() const;
    const QStringList& BookNames() const { return m_bookNames; }

    // A book or chapter begins: name is its name, folder the subfolder's,
    // still in the folder holding it.
    virtual void StartFolder(const QString& name, const QString& folder) = 0;
    // Called in the new subfolder, and just before it is left.
    virtual void EnterFolder(const QString& name) = 0;
    virtual void LeaveFolder() = 0;
    virtual void WriteRecipe(const ExportedRecipe& recipe, const Recipe& record) = 0;
    // The names a format writes itself in each folder.
    virtual QStringList OwnNames() const = 0;

    // Call first in the format's constructor body: the top folder's own names.
    void StartTop();

private:
    struct Level {
        PortableNames names;
        QString link; // the folder's part of a link
    };

    ExportFolder& m_folder;
    std::vector<Level> m_levels;
    QStringList m_bookNames;
    ProgressHook m_progress;
    qint64 m_nTotal = -1;
    qint64 m_nDone = 0;
};
