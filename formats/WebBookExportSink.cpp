/*
 * Writes recipes as HTML pages and, alongside, grows one index page that links to them. The
 * constructor puts the head of the index into its file; after that each folder and recipe adds its
 * markup to m_index, which is appended to the file whenever it has grown large enough. Starting,
 * entering and leaving a folder each write part of one nested list item, so they must come in
 * matching order. Finish closes the list, empties m_index and writes the style sheet, and must
 * come last.
 */
#include "formats/WebBookExportSink.h"

#include "formats/ExportBuffer.h"
#include "formats/ExportedBook.h"
#include "formats/ExportedRecipe.h"
#include "formats/JsonLdExport.h"
#include "model/Recipe.h"
#include "model/RecipeLinks.h"
#include "storage/ExportFolder.h"

#include <QBuffer>

namespace {

const QString kIndex = QStringLiteral("index.html");
const QString kStyle = QStringLiteral("style.css");
// Bytes of the tree gathered before they are appended, so that a large collection's index is
// neither held whole in memory nor written link by link.
constexpr qsizetype kIndexFlush = qsizetype(1) << 20;

const char kBaseCss[] =
    "body { max-width: 46em; margin: 1.5em auto; padding: 0 1em; line-height: 1.45; }\n"
    "nav.path { font-size: 0.9em; margin-bottom: 1.5em; }\n"
    "nav.path a { color: inherit; }\n"
    "h2 { font-size: 1.1em; margin: 1.4em 0 0.4em; }\n"
    "img.picture { display: block; max-width: 100%; height: auto; margin: 1em 0; }\n"
    "dl.facts { display: grid; grid-template-columns: max-content auto; gap: 0.2em 1em; }\n"
    "dl.facts dt { font-weight: bold; }\n"
    "dl.facts dd { margin: 0; }\n"
    "ul.tree, ul.tree ul { list-style: none; padding-left: 1.2em; }\n"
    "ul.tree { padding-left: 0; }\n"
    "ul.tree summary { cursor: pointer; font-weight: bold; }\n"
    "ul.tree li { margin: 0.15em 0; }\n"
    "ul.tree img.picture { max-width: min(100%, 24em); margin: 0.5em 0; }\n"
    "ul.tree div.description p { margin: 0.3em 0; }\n";

QString Html(const QString& text)
{
    return text.toHtmlEscaped();
}

// Leaves <head> open, so that a recipe page can still add its JSON-LD there. up goes before the
// style sheet's name: "../../" gives "../../style.css", and the index, in the top folder itself,
// passes an empty one.
QString Head(const QString& title, const QString& up)
{
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"ru\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>")
        + Html(title) + QStringLiteral("</title>\n<link rel=\"stylesheet\" href=\"") + up + kStyle
        + QStringLiteral("\">\n");
}

// The pictures of a record named name, each given by link + its name.
QString Pictures(const std::vector<ExportedRecipe::Picture>& pictures, const QStringList& names, const QString& name,
                 const QString& link)
{
    QString html;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // A picture without a caption, or a name with no picture to match it, takes the record's
        // name as its alternative text.
        const QString caption = size_t(i) < pictures.size() ? pictures[size_t(i)].caption : QString();
        html += QStringLiteral("<img class=\"picture\" src=\"") + link + FolderExportSink::LinkPart(names[i])
            + QStringLiteral("\" alt=\"") + Html(caption.isEmpty() ? name : caption) + QStringLiteral("\">\n");
    }
    return html;
}

// An empty value gives no row at all, so RecipePage can join the rows and see from an empty sum
// that no list is needed. Only the value is escaped: term goes into the markup as it is and must
// be a literal.
QString Fact(const QString& term, const QString& value)
{
    if (value.isEmpty())
        return {};
    return QStringLiteral("<dt>") + term + QStringLiteral("</dt><dd>") + Html(value) + QStringLiteral("</dd>\n");
}

} // namespace

WebBookExportSink::WebBookExportSink(ExportFolder& folder, const QString& title, const QString& css)
    : FolderExportSink(folder), m_strTitle(title), m_strCss(css)
{
    StartTop();
    m_index = (Head(title, QString()) + QStringLiteral("</head>\n<body class=\"index-page\">\n<h1 class=\"title\">")
               + Html(title) + QStringLiteral("</h1>\n<ul class=\"tree\">\n"))
                  .toUtf8();
    // Made now, so that the rest is appended from any folder.
    Folder().WriteFile(kIndex, m_index);
    // The head is in the file by now; kept here, it would be written a second time by the first
    // append.
    m_index.clear();
}

QStringList WebBookExportSink::OwnNames() const
{
    // The top folder's two, kept from every folder's recipes alike.
    return {kIndex, kStyle};
}

QString WebBookExportSink::PageSuffix() const
{
    return QStringLiteral(".html");
}

// Escaping is done piece by piece, after the links are found. Were the whole line escaped first,
// [[Salt & Pepper]] would be looked up as "Salt &amp; Pepper" and miss its recipe.
QString WebBookExportSink::Linked(const QString& text, const PageFinder& pages)
{
    return WithLinks(
        text, pages, [](const QString& piece, bool) { return Html(piece); },
        [](const QString& target, const QString& page) {
            return QStringLiteral("<a class=\"recipe-link\" href=\"") + Html(page) + QStringLiteral("\">") + Html(target)
                + QStringLiteral("</a>");
        });
}

// Works from its arguments alone and writes no file. The texts of the recipe, the title and the
// book names are escaped on their way in; up and jsonLd are not, so they must be fit for HTML
// already.
QByteArray WebBookExportSink::RecipePage(const ExportedRecipe& recipe, const QString& title, const QString& up,
                                         const QStringList& books, const QByteArray& jsonLd,
                                         const QStringList& pictures, const PageFinder& pages)
{
    QString page = Head(recipe.name, up);
    page += QStringLiteral("<script type=\"application/ld+json\">\n");
    // The JSON-LD writes every '<' that could end the script as an entity.
    page += QString::fromUtf8(jsonLd);
    page += QStringLiteral("\n</script>\n</head>\n<body class=\"recipe-page\">\n<nav class=\"path\"><a href=\"") + up
        + kIndex + QStringLiteral("\">") + Html(title) + QStringLiteral("</a>");
    for (const QString& book : books)
        page += QStringLiteral(" › ") + Html(book);
    page += QStringLiteral("</nav>\n<article class=\"recipe\">\n<h1 class=\"name\">") + Html(recipe.name)
        + QStringLiteral("</h1>\n");
    // The page lies in the same folder as its pictures, hence the empty link before their names.
    page += Pictures(recipe.pictures, pictures, recipe.name, QString());
    QString facts = Fact(QStringLiteral("Выход"), recipe.servings)
        + Fact(QStringLiteral("Время подготовки"), recipe.prepTime)
        + Fact(QStringLiteral("Время приготовления"), recipe.cookTime)
        + Fact(QStringLiteral("Общее время"), recipe.totalTime) + Fact(QStringLiteral("Автор"), recipe.author)
        + Fact(QStringLiteral("Категории"), recipe.tags.join(QLatin1String(", ")));
    // Only what passes as an address becomes a link; other text is shown as a plain row, and an
    // empty source gives none.
    if (ExportedRecipe::IsAddress(recipe.source))
        facts += QStringLiteral("<dt>Источник</dt><dd><a href=\"") + Html(recipe.source) + QStringLiteral("\">")
            + Html(recipe.source) + QStringLiteral("</a></dd>\n");
    else
        facts += Fact(QStringLiteral("Источник"), recipe.source);
    // Zero gives no row. A positive rating gets its sign here, so 3 reads "+3"; -2 brings its own
    // minus.
    if (recipe.rating != 0)
        facts += QStringLiteral("<dt>Оценка</dt><dd>%1%2</dd>\n").arg(recipe.rating > 0 ? "+" : "").arg(recipe.rating);
    if (!facts.isEmpty())
        page += QStringLiteral("<dl class=\"facts notes\">\n") + facts + QStringLiteral("</dl>\n");
    if (!recipe.ingredients.isEmpty()) {
        page += QStringLiteral("<section class=\"ingredients\">\n<h2>Ингредиенты</h2>\n<ul>\n");
        for (const QString& line : recipe.ingredients)
            page += QStringLiteral("<li>") + Linked(line, pages) + QStringLiteral("</li>\n");
        page += QStringLiteral("</ul>\n</section>\n");
    }
    // A text without lines leaves out its section, heading included. cls is the class name that
    // the rules in style.css select by.
    const auto paragraphs = [&page, &pages](const char* cls, const char* heading, const QStringList& lines) {
        if (lines.isEmpty())
            return;
        page += QStringLiteral("<section class=\"%1\">\n<h2>%2</h2>\n").arg(QLatin1String(cls), QString::fromUtf8(heading));
        for (const QString& line : lines)
            page += QStringLiteral("<p>") + Linked(line, pages) + QStringLiteral("</p>\n");
        page += QStringLiteral("</section>\n");
    };
    paragraphs("method", "Приготовление", recipe.method);
    paragraphs("notes", "Примечания", recipe.notes);
    page += QStringLiteral("</article>\n</body>\n</html>\n");
    return page.toUtf8();
}

// Appends what has gathered to the index file. With always false it waits for 1 MiB; nothing is
// written when nothing has gathered.
void WebBookExportSink::FlushIndex(bool always)
{
    if (m_index.isEmpty() || (!always && m_index.size() < kIndexFlush))
        return;
    Folder().AppendTopFile(kIndex, m_index);
    m_index.clear();
}

// Leaves <li> and <details> open for EnterFolder to fill and LeaveFolder to close.
void WebBookExportSink::StartFolder(const QString& name, const QString&)
{
    m_index += (QStringLiteral("<li class=\"book\"><details open><summary>") + Html(name)
                + QStringLiteral("</summary>\n"))
                   .toUtf8();
}

// pictures needs a name for each of the book's pictures, in the same order, as at() does not allow
// an index past the end.
void WebBookExportSink::EnterFolder(const ExportedBook& book, const QStringList& pictures)
{
    // Under the book's name in the tree, what it shows of itself: its
    // pictures from its folder, and its description in the notes' font,
    // as the recipe pane shows it.
    for (size_t i = 0; i < book.pictures.size(); ++i)
        Folder().WriteFile(pictures.at(qsizetype(i)), book.pictures[i].bytes);
    // The index is in the top folder, so its picture links must lead down into the current one.
    QString html = Pictures(book.pictures, pictures, book.name, LinkToCurrent());
    if (!book.description.isEmpty()) {
        html += QStringLiteral("<div class=\"description notes\">\n");
        for (const QString& line : book.description)
            html += QStringLiteral("<p>") + Html(line) + QStringLiteral("</p>\n");
        html += QStringLiteral("</div>\n");
    }
    m_index += (html + QStringLiteral("<ul>\n")).toUtf8();
}

// Closes the <ul> of EnterFolder, then the <details> and <li> of StartFolder.
void WebBookExportSink::LeaveFolder()
{
    m_index += "</ul>\n</details></li>\n";
    FlushIndex(false);
}

// Writes the pictures, then the page that shows them, then the link in the index. The same list of
// picture names serves the files, the JSON-LD and the page, so the three agree.
void WebBookExportSink::WriteRecipe(const ExportedRecipe& recipe, const Recipe& record, const QStringList& pictures,
                                    const QString& file)
{
    for (size_t i = 0; i < recipe.pictures.size(); ++i)
        Folder().WriteFile(pictures.at(qsizetype(i)), recipe.pictures[i].bytes);
    QByteArray jsonLd;
    {
        // The buffer and its device live only in this block; jsonLd is complete once Flush has
        // passed the last bytes on.
        QBuffer device(&jsonLd);
        device.open(QIODevice::WriteOnly);
        ExportBuffer out(device);
        // The page names its pictures where they were written beside it.
        QStringList links;
        for (const QString& picture : pictures)
            links << LinkPart(picture);
        // The category is the innermost book or chapter, the last of the names; a recipe outside
        // any book gets an empty one.
        AppendRecipeJsonLd(out, record, BookNames().isEmpty() ? QString() : BookNames().constLast(), &links);
        out.Flush();
    }
    Folder().WriteFile(file, RecipePage(recipe, m_strTitle, UpToTop(), BookNames(), jsonLd, pictures, Pages()));
    m_index += (QStringLiteral("<li class=\"recipe\"><a href=\"") + LinkToCurrent() + LinkPart(file)
                + QStringLiteral("\">") + Html(recipe.name) + QStringLiteral("</a></li>\n"))
                   .toUtf8();
    FlushIndex(false);
}

// Nothing else closes the index or writes the style sheet, so the export is incomplete until this
// is called, after the last folder has been left.
void WebBookExportSink::Finish()
{
    m_index += "</ul>\n</body>\n</html>\n";
    FlushIndex(true);
    // The caller's rules come second because, between CSS rules of equal weight, the later one
    // wins.
    Folder().WriteFile(kStyle, QByteArray(kBaseCss) + m_strCss.toUtf8());
}
