#pragma once

#include "storage/Archive.h"
#include "storage/CollectionSink.h"
#include "storage/PortableNames.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class ExportFolder;
struct ExportedBook;
struct ExportedRecipe;

// What the exports into a folder share: a subfolder for each book and
// chapter, in the tree's order and to any depth, its entries named so that
// every file system takes them (PortableNames), the links between recipes'
// pages, and the progress. A format lays out the files.
class FolderExportSink : public CollectionSink
{
public:
    // Every 64 recipes, the hook hears how many were written of total, and
    // stops the export (ArchiveException::cancelled) when it answers false.
    void SetProgressHook(ProgressHook hook, qint64 total);

    // Hands the collection to be written to the sink it is given, in the
    // order the writing will.
    using Sender = std::function<void(CollectionSink& sink)>;
    // Call before the collection is written, for a link [[...]] in a
    // recipe's texts that finds a recipe of it (as the recipe pane's links
    // find theirs) to become a link to that recipe's page; one that finds
    // nothing stays text. The collection is sent once to find the links,
    // and once more, when there are any, to learn where each recipe they may
    // name goes; only those recipes' names and places are kept meanwhile.
    void LinkRecipes(const Sender& send);

    // Where the page of the recipe a link target finds lies, from the
    // current folder ("Борщ.md", "../Супы/Борщ.md"); empty for none.
    using PageFinder = std::function<QString(const QString& target)>;
    // text with each link [[...]] that finds a page written by link, and the
    // text around them by plain (told whether the piece starts the text).
    static QString WithLinks(const QString& text, const PageFinder& pages,
                             const std::function<QString(const QString& piece, bool atStart)>& plain,
                             const std::function<QString(const QString& target, const QString& page)>& link);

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
    // Called in the new subfolder, and just before it is left. pictures
    // are the names the book's pictures go under in it, of those whose
    // bytes could be read, in the order of book.pictures, which holds only
    // those.
    virtual void EnterFolder(const ExportedBook& book, const QStringList& pictures) = 0;
    virtual void LeaveFolder() = 0;
    // The names a format writes itself in each folder.
    virtual QStringList OwnNames() const = 0;
    // The suffix of a recipe's own file (".md").
    virtual QString PageSuffix() const = 0;
    // The recipe written: pictures are the names of those whose bytes
    // could be read, in the order of recipe.pictures, which holds only
    // those; page is the name of its own file.
    virtual void WriteRecipe(const ExportedRecipe& recipe, const Recipe& record, const QStringList& pictures,
                             const QString& page) = 0;

    // Call first in the format's constructor body: the top folder's own names.
    void StartTop();

    // The pages links name, from the current folder; empty when the
    // collection has no link that finds a recipe of it.
    PageFinder Pages() const;

private:
    struct Level {
        PortableNames names;
        QString link; // the folder's part of a link
    };
    // Writing, or one of the two looks LinkRecipes takes first.
    enum class Pass { Write, Targets, Places };

    // The names of a record's pictures in the current folder, taken
    // whether their bytes can be read or not, so that the names come out
    // the same on every pass without reading any picture.
    QStringList TakePictureNames(const QString& name, const std::vector<RcpPicture>* pictures);
    void NoteTargets(const Recipe& recipe);
    void NotePlace(const Recipe& recipe, const QString& page);
    QString PageFrom(const QString& place) const;

    ExportFolder& m_folder;
    std::vector<Level> m_levels;
    QStringList m_bookNames;
    ProgressHook m_progress;
    qint64 m_nTotal = -1;
    qint64 m_nDone = 0;

    Pass m_pass = Pass::Write;
    // While the links are looked for: their targets, then the names of
    // the recipes those may find (as RecipeLinks::NameKey gives them), the
    // books, chapters and such recipes again as bare records to find them
    // in, and where each such recipe's page goes.
    QSet<QString> m_targets;
    QSet<QString> m_wantedNames;
    std::unique_ptr<RcpBookList> m_pFound;
    std::vector<RcpBookNode*> m_foundPath;
    QHash<const RecipeNode*, QString> m_foundPlaces;
    // The place from the top of the page each target finds.
    QHash<QString, QString> m_linkPlaces;
};
