/*
 * Writes a collection as a tree of Markdown files: a page for each recipe and, in each folder, an
 * index.md that links to its pages and subfolders. m_indexes is a stack with an entry for each
 * open folder, the innermost last, whose lines gather in pending until Flush writes them.
 * StartFolder links a subfolder from its parent's index, EnterFolder pushes the subfolder's own
 * entry, and LeaveFolder writes and pops it. Recipe texts pass through Linked or Escaped, and
 * front matter values through YamlString.
 */
#include "formats/MarkdownExportSink.h"

#include "formats/ExportedBook.h"
#include "formats/ExportedRecipe.h"
#include "model/RecipeLinks.h"
#include "storage/ExportFolder.h"

namespace {

const QString kIndex = QStringLiteral("index.md");
// 65536 bytes: an index is written out when its waiting lines reach this, so a folder with very
// many recipes does not keep them all in memory.
constexpr qsizetype kIndexFlush = qsizetype(1) << 16;

bool IsMarkup(QChar c)
{
    switch (c.unicode()) {
    case '\\': case '`': case '*': case '_': case '[': case ']': case '<': case '>': case '|': case '~':
        return true;
    default:
        return false;
    }
}

bool StartsEntity(QStringView rest)
{
    // rest is what follows the '&'. "amp;" stops at the semicolon and counts; " pepper" stops at
    // once and does not; "#;" fails because nothing stands between the two signs.
    qsizetype i = rest.startsWith(u'#') ? 1 : 0;
    const qsizetype start = i;
    while (i < rest.size() && i < 40 && rest[i].unicode() < 0x80 && rest[i].isLetterOrNumber())
        ++i;
    return i > start && i < rest.size() && rest[i] == u';';
}

// Markup characters and entities escaped, with no regard to where a line starts.
QString EscapedInline(QStringView text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (IsMarkup(c))
            out += u'\\';
        // What reads as an entity or a numbered character ("&amp;", "&#38;").
        if (c == u'&' && StartsEntity(text.mid(i + 1)))
            out += u'\\';
        out += c;
    }
    return out;
}

QString Link(const QString& text, const QString& target)
{
    // Only the text is escaped. The target goes in as it stands, so it must already have the form
    // a link takes.
    return u'[' + MarkdownExportSink::Escaped(text) + QStringLiteral("](") + target + u')';
}

// The pictures of a record named name, each shown with its caption.
QString Pictures(const std::vector<ExportedRecipe::Picture>& pictures, const QStringList& names, const QString& name)
{
    QString text;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The file names decide how many pictures are shown; one without a caption is shown under
        // the record's name.
        const QString caption = size_t(i) < pictures.size() ? pictures[size_t(i)].caption : QString();
        text += QStringLiteral("![") + MarkdownExportSink::Escaped(caption.isEmpty() ? name : caption)
            + QStringLiteral("](") + FolderExportSink::LinkPart(names[i]) + QStringLiteral(")\n\n");
    }
    return text;
}

} // namespace

MarkdownExportSink::MarkdownExportSink(ExportFolder& folder, const QString& title) : FolderExportSink(folder)
{
    StartTop();
    // The top folder gets no EnterFolder call, so its entry is pushed here and stays until Finish;
    // this keeps back() valid throughout.
    m_indexes.emplace_back();
    m_indexes.back().pending = ("# " + Escaped(title) + "\n\n").toUtf8();
}

QStringList MarkdownExportSink::OwnNames() const
{
    return {kIndex};
}

QString MarkdownExportSink::PageSuffix() const
{
    return QStringLiteral(".md");
}

QString MarkdownExportSink::Escaped(const QString& text)
{
    // Inline escapes come first, so a leading '*' or '>' already has its backslash and is not
    // escaped twice below.
    QString out = EscapedInline(text);
    // What starts a heading, a quote, a list, a rule or a code block at the
    // start of a line.
    qsizetype start = 0;
    while (start < out.size() && out[start] == u' ')
        ++start;
    if (start < out.size()) {
        const QChar first = out[start];
        if (first == u'#' || first == u'+' || first == u'-' || first == u'=' || first == u'>')
            out.insert(start, u'\\');
        else if (first.isDigit()) {
            // Markdown takes a backslash before punctuation but not before a digit, so it goes
            // after the number: "1. Mix" becomes "1\. Mix", while "250 g" stays as it is.
            qsizetype end = start;
            while (end < out.size() && out[end].isDigit())
                ++end;
            if (end < out.size() && (out[end] == u'.' || out[end] == u')'))
                out.insert(end, u'\\');
        }
    }
    return out;
}

QString MarkdownExportSink::Linked(const QString& text, const PageFinder& pages)
{
    // Only what starts the line may read as a heading or a list there.
    return WithLinks(
        text, pages, [](const QString& piece, bool atStart) { return atStart ? Escaped(piece) : EscapedInline(piece); },
        [](const QString& target, const QString& page) { return Link(target, page); });
}

QString MarkdownExportSink::YamlString(const QString& text)
{
    QString out = QStringLiteral("\"");
    // Whole code points are walked, so a character beyond U+FFFF is judged and written in one
    // piece and not as two halves.
    for (const char32_t c : QStringView(text).toUcs4()) {
        // The continue in these cases goes on with the loop over characters, past the printable
        // test below.
        switch (c) {
        case '"': out += QLatin1String("\\\""); continue;
        case '\\': out += QLatin1String("\\\\"); continue;
        case '\n': out += QLatin1String("\\n"); continue;
        case '\r': out += QLatin1String("\\r"); continue;
        case '\t': out += QLatin1String("\\t"); continue;
        default: break;
        }
        // YAML takes only printable characters, even in quotes; the rest
        // goes as escapes (a lone half of a surrogate pair, which it cannot
        // hold at all, came here as U+FFFD).
        const bool printable = (c >= 0x20 && c < 0x7F) || c == 0x85 || (c >= 0xA0 && c <= 0xD7FF)
            || (c >= 0xE000 && c <= 0xFFFD && c != 0xFEFF) || c >= 0x10000;
        if (printable)
            out += QString::fromUcs4(&c, 1);
        else
            out += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
    }
    out += u'"';
    return out;
}

QByteArray MarkdownExportSink::RecipeFile(const ExportedRecipe& recipe, const QStringList& pictures,
                                          const PageFinder& pages)
{
    QString text = QStringLiteral("---\ntitle: ") + YamlString(recipe.name) + u'\n';
    if (!recipe.tags.isEmpty()) {
        QStringList tags;
        for (const QString& tag : recipe.tags)
            tags << YamlString(tag);
        text += QStringLiteral("tags: [") + tags.join(QLatin1String(", ")) + QStringLiteral("]\n");
    }
    const auto field = [&text](const char* key, const QString& value) {
        if (!value.isEmpty())
            text += QLatin1String(key) + QStringLiteral(": ") + YamlString(value) + u'\n';
    };
    field("servings", recipe.servings);
    field("source", recipe.source);
    field("author", recipe.author);
    // The heading key is written only when one of the times is there to stand under it. The two
    // spaces that start the keys below are what nests them in YAML.
    if (!recipe.prepTime.isEmpty() || !recipe.cookTime.isEmpty() || !recipe.totalTime.isEmpty()) {
        text += QStringLiteral("times:\n");
        field("  prep", ExportedRecipe::IsoTime(recipe.prepTime));
        field("  cook", ExportedRecipe::IsoTime(recipe.cookTime));
        field("  total", ExportedRecipe::IsoTime(recipe.totalTime));
    }
    text += QStringLiteral("rating: %1\n---\n\n# ").arg(recipe.rating) + Escaped(recipe.name) + QStringLiteral("\n\n");
    text += Pictures(recipe.pictures, pictures, recipe.name);
    if (!recipe.ingredients.isEmpty()) {
        text += QStringLiteral("## Ингредиенты\n\n");
        for (const QString& line : recipe.ingredients)
            text += QStringLiteral("- ") + Linked(line, pages) + u'\n';
        text += u'\n';
    }
    const auto paragraphs = [&text, &pages](const char* heading, const QStringList& lines) {
        if (lines.isEmpty())
            return;
        // A blank line follows each text, since Markdown would run neighbouring lines together
        // into one paragraph.
        text += QStringLiteral("## ") + QString::fromUtf8(heading) + QStringLiteral("\n\n");
        for (const QString& line : lines)
            text += Linked(line, pages) + QStringLiteral("\n\n");
    };
    paragraphs("Приготовление", recipe.method);
    paragraphs("Примечания", recipe.notes);
    return text.toUtf8();
}

void MarkdownExportSink::Flush(Index& index)
{
    // An index with nothing waiting is skipped only if its file was already written; otherwise it
    // is still made, even empty.
    if (index.pending.isEmpty() && index.written)
        return;
    // The first flush goes through WriteFile and later ones through AppendFile, which adds to the
    // lines already there. The name has no path, so this must run while Folder() is still in the
    // folder the index belongs to.
    if (index.written)
        Folder().AppendFile(kIndex, index.pending);
    else
        Folder().WriteFile(kIndex, index.pending);
    index.written = true;
    index.pending.clear();
}

void MarkdownExportSink::StartFolder(const QString& name, const QString& folder)
{
    // The parent's entry must still be the last one here, so this comes before EnterFolder pushes
    // the subfolder's.
    Index& index = m_indexes.back();
    index.pending += ("- " + Link(name, LinkPart(folder) + QStringLiteral("/index.md")) + u'\n').toUtf8();
    // Only the current folder's index may hold lines not yet written.
    Flush(index);
}

void MarkdownExportSink::EnterFolder(const ExportedBook& book, const QStringList& pictures)
{
    // The names in pictures match the book's pictures by position, so there must be at least as
    // many of them.
    for (size_t i = 0; i < book.pictures.size(); ++i)
        Folder().WriteFile(pictures.at(qsizetype(i)), book.pictures[i].bytes);
    m_indexes.emplace_back();
    // The heading, the way up, then what the book shows of itself, as a
    // recipe's file shows its pictures and paragraphs.
    QString head = "# " + Escaped(book.name) + "\n\n" + Link(QStringLiteral("Наверх"), QStringLiteral("../index.md"))
        + "\n\n" + Pictures(book.pictures, pictures, book.name);
    for (const QString& line : book.description)
        head += Escaped(line) + QStringLiteral("\n\n");
    // The heading only waits here; LeaveFolder writes it at the latest, so a folder without
    // recipes has its index too.
    m_indexes.back().pending = head.toUtf8();
}

void MarkdownExportSink::LeaveFolder()
{
    // The entry holds the text still to be written, so it has to be flushed before it is popped.
    Flush(m_indexes.back());
    m_indexes.pop_back();
}

void MarkdownExportSink::WriteRecipe(const ExportedRecipe& recipe, const Recipe&, const QStringList& pictures,
                                     const QString& file)
{
    for (size_t i = 0; i < recipe.pictures.size(); ++i)
        Folder().WriteFile(pictures.at(qsizetype(i)), recipe.pictures[i].bytes);
    Folder().WriteFile(file, RecipeFile(recipe, pictures, Pages()));
    Index& index = m_indexes.back();
    index.pending += ("- " + Link(recipe.name, LinkPart(file)) + u'\n').toUtf8();
    // Measured in UTF-8 bytes, after the line is added, so pending may pass the bound by one line.
    if (index.pending.size() >= kIndexFlush)
        Flush(index);
}

void MarkdownExportSink::Finish()
{
    // By now LeaveFolder has popped the subfolders, and the last entry is the top folder's.
    Flush(m_indexes.back());
}
