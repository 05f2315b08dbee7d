#pragma once

#include "formats/FolderExportSink.h"

#include <QByteArray>

#include <vector>

// A collection as Markdown files: a folder per book and chapter, a file per
// recipe ("Борщ.md") with YAML front matter (title, tags, servings, source,
// author, times, rating), its ingredients as a list, the method's
// paragraphs and the notes, and its pictures written beside it and shown;
// a link [[...]] in its texts that finds a recipe written too links to its
// file.
// Each folder has an index.md showing its book's or chapter's pictures
// (written beside it) and description, linking its chapters' indexes and
// its recipes, and back to the folder above. Text is escaped wherever Markdown
// would read it as markup. Files are UTF-8 with LF line ends.
class MarkdownExportSink : public FolderExportSink
{
public:
    // title: the top index's heading.
    MarkdownExportSink(ExportFolder& folder, const QString& title);
    // Writes what is left of the top index.
    void Finish();

    // A text as Markdown shows it literally within a paragraph or a list item.
    static QString Escaped(const QString& text);
    // The same, but for each link [[...]] whose page pages finds, which
    // becomes a link to it, the target its text.
    static QString Linked(const QString& text, const PageFinder& pages);
    // A text as a double-quoted YAML scalar, quotes included.
    static QString YamlString(const QString& text);
    // A recipe's whole file; pictures: the names its pictures were written
    // under; pages: the pages its links find.
    static QByteArray RecipeFile(const ExportedRecipe& recipe, const QStringList& pictures,
                                 const PageFinder& pages = {});

private:
    void StartFolder(const QString& name, const QString& folder) override;
    void EnterFolder(const ExportedBook& book, const QStringList& pictures) override;
    void LeaveFolder() override;
    void WriteRecipe(const ExportedRecipe& recipe, const Recipe& record, const QStringList& pictures,
                     const QString& page) override;
    QStringList OwnNames() const override;
    QString PageSuffix() const override;

    struct Index {
        QByteArray pending; // not yet in the file
        bool written = false;
    };
    void Flush(Index& index);

    // The index of each folder entered, the current one last; only the
    // current one holds anything pending.
    std::vector<Index> m_indexes;
};
