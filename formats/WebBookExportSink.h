#pragma once

#include "formats/FolderExportSink.h"

#include <QByteArray>

// A collection as a static web book that any browser opens from its folder,
// with no script: index.html holds the whole tree (books and chapters as
// open <details> showing their pictures and description, recipes as
// links), each recipe a page of its own in a folder per book and chapter,
// with its pictures beside it (a book's in its own folder), and style.css
// the look; a link [[...]] in a recipe's texts that finds a recipe written
// too links to its page. Each page embeds the recipe's schema.org JSON-LD (as the
// schema.org export writes it, the chapter holding it its category), so
// that a program reading recipe pages imports it back. UTF-8 throughout.
class WebBookExportSink : public FolderExportSink
{
public:
    // title: the book's name on the index and in each page's path. css: the
    // rules of the four sections' classes, .name, .ingredients, .method and
    // .notes (the recipe pane's fonts), and any others, which style.css holds
    // after its own.
    WebBookExportSink(ExportFolder& folder, const QString& title, const QString& css);
    // Writes the end of the index, and style.css.
    void Finish();

    // A recipe's page; up: the way back to the top folder ("../../"),
    // books: the names of the books and chapters holding it, jsonLd its
    // schema.org object, pictures the names its pictures were written under,
    // pages the pages its links find.
    static QByteArray RecipePage(const ExportedRecipe& recipe, const QString& title, const QString& up,
                                 const QStringList& books, const QByteArray& jsonLd, const QStringList& pictures,
                                 const PageFinder& pages = {});
    // A line of a recipe's text as HTML, each link [[...]] whose page pages
    // finds a link to it, the target its text.
    static QString Linked(const QString& text, const PageFinder& pages);

private:
    void StartFolder(const QString& name, const QString& folder) override;
    void EnterFolder(const ExportedBook& book, const QStringList& pictures) override;
    void LeaveFolder() override;
    void WriteRecipe(const ExportedRecipe& recipe, const Recipe& record, const QStringList& pictures,
                     const QString& page) override;
    QStringList OwnNames() const override;
    QString PageSuffix() const override;

    void FlushIndex(bool always);

    QString m_strTitle;
    QString m_strCss;
    QByteArray m_index; // what is not yet in index.html
};
