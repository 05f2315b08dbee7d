#pragma once

#include "recipeview/CookbookLayout.h"
#include "recipeview/PreviewPages.h"
#include "recipeview/RecipeDocument.h"

#include <QFont>
#include <QMargins>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct AppSettings;
class QPagedPaintDevice;
class QPainter;
class QPaintDevice;
class QTextDocument;
class RcpBook;
class Recipe;

// A book, a chapter or a whole collection printed as a cookbook: a title page
// (the name, how many recipes), the contents (every chapter indented by its
// depth and every recipe, each with the page it starts on), then the chapters'
// headings, each with the chapter's description and picture, and the recipes
// as the recipe pane shows them, pictures too. A book's own recipes follow
// its chapters under a heading of the book's name. Every page but the title
// carries the name at its head and its number at its foot.
//
// The pages are laid out once, for the target's resolution and fonts; the
// text of a recipe is laid out again when its page is drawn, so that a book of
// any size keeps only the line heights in memory.
class CookbookPages : public PreviewPages
{
public:
    struct Options {
        QMargins margins;        // twips
        SectionFormats formats{}; // name, ingredients, method, notes
        bool followOn = false;   // a recipe follows the one before it when it fits whole
        // The sheet a PDF file is written on (its size and orientation); a
        // printer has its own. A4 unless page setup chose another.
        QPageLayout paper{QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()};
        ScaleOptions scale;      // the units the recipes are shown in, as the recipe pane shows them
        // Who a PDF file names as its author; none when empty.
        QString author;
    };
    // What the settings say: the page margins, the section fonts, whether
    // recipes follow on, and the units of the recipe panes; the paper is A4.
    // The fonts are the settings' own: they must outlive the options.
    static Options OptionsFrom(const AppSettings& settings);

    // Asked with how many of the steps are done; false cancels the work.
    using Progress = std::function<bool(int done, int total)>;

    // One line of the contents.
    struct ContentsLine {
        QString name;
        int depth = 0;
        int page = 0; // its printed number
        bool chapter = false;
        // The heading of a book's own recipes after its chapters: the book's
        // name again, which no bookmark needs, as the book has one.
        bool ownRecipes = false;
    };

    // A place on one sheet: its index (0, the title page, on), and a box in
    // the target's pixels from the sheet's corner.
    struct Place {
        int sheet = 0;
        QRectF box;
    };
    // Where contents line i leads: the first line of its heading or recipe.
    Place Target(size_t line) const;
    // Where contents line i is drawn on the contents pages.
    Place ContentsBox(size_t line) const;

    // root: what is printed, named by its name; its chapters and recipes are
    // printed in the tree's order, chapters first, then the own recipes
    // (under the book's name again when there are chapters before them). For a whole collection the
    // caller gives a book whose chapters are the collection's books.
    CookbookPages(const RcpBook& root, QPaintDevice& target, const Options& options, const Progress& progress = {});
    ~CookbookPages() override;

    // False when the progress hook cancelled the layout; there are no pages then.
    bool IsComplete() const { return m_bComplete; }
    int PageCount() const override;
    int RecipeCount() const { return m_nRecipes; }
    const std::vector<ContentsLine>& Contents() const { return m_contents; }
    // The sheet the layout is made for, in the target's pixels: the paper of
    // a printer or a PDF writer, landscape included, inside whose margins
    // the text goes.
    QRect PaperRect() const { return m_paper; }
    QSize SheetSize() const override { return m_sheet; }
    int DpiX() const override { return m_nDpiX; }

    // Draws one page (0-based) with the painter's origin at the sheet's corner.
    void DrawPage(QPainter& painter, int page, bool marginGuides) const override;
    // Every page onto a PDF writer, one after another; false when cancelled
    // or the device would not start.
    bool Write(QPagedPaintDevice& device, const Progress& progress = {}) const;

private:
    struct Source {
        const RcpBook* chapter = nullptr;
        const Recipe* recipe = nullptr;
        bool ownRecipes = false; // the heading of a book's own recipes
    };

    void Collect(const RcpBook& book, int depth);
    std::unique_ptr<QTextDocument> MakeDocument(int piece) const;
    const QTextDocument& DocumentOf(int piece) const;
    QFont ForTarget(QFont font) const;
    void DrawTitlePage(QPainter& painter) const;
    void DrawContentsPage(QPainter& painter, int page) const;
    void DrawBodyPage(QPainter& painter, int page) const;
    void DrawFrame(QPainter& painter, int number) const;

    Options m_options;
    QPaintDevice& m_target;
    QString m_strTitle;
    QRect m_paper;
    QSize m_sheet;
    QRect m_print;
    int m_nDpiX = 0;
    qreal m_contentsLine = 0;    // height of one contents line
    int m_nContentsPerPage = 1;  // contents lines on one page, the heading counted as one
    int m_nContentsPages = 1;
    int m_nRecipes = 0;
    bool m_bComplete = false;
    std::vector<Source> m_sources; // one per piece
    std::vector<ContentsLine> m_contents;
    std::vector<int> m_contentsPieces; // the piece of each contents line
    std::unique_ptr<CookbookLayout> m_pLayout;
    mutable int m_nCachedPiece = -1;
    mutable std::unique_ptr<QTextDocument> m_pCached;
};
