#pragma once

#include "formats/FolderExportSink.h"

#include <QByteArray>

// A collection as a static web book that any browser opens from its folder,
// with no script: index.html holds the whole tree (books and chapters as
// open <details>, recipes as links), each recipe a page of its own in a
// folder per book and chapter, with its pictures beside it, and style.css
// the look. Each page embeds the recipe's schema.org JSON-LD (as the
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
    // schema.org object, pictures the names its pictures were written under.
    static QByteArray RecipePage(const ExportedRecipe& recipe, const QString& title, const QString& up,
                                 const QStringList& books, const QByteArray& jsonLd, const QStringList& pictures);

private:
    void StartFolder(const QString& name, const QString& folder) override;
    void EnterFolder(const QString& name) override;
    void LeaveFolder() override;
    void WriteRecipe(const ExportedRecipe& recipe, const Recipe& record) override;
    QStringList OwnNames() const override;

    void FlushIndex(bool always);

    QString m_strTitle;
    QString m_strCss;
    QByteArray m_index; // what is not yet in index.html
};
