/*
 * Writes recipes, books and collections as text. The Write functions create the buffer, set up
 * progress and flush at the end; the Append functions leave flushing to their caller. For whole
 * books a TextExportSink receives the records and calls back into AppendBookHeading and
 * AppendRecipeText.
 */
#include "formats/TextExport.h"

#include "model/CodePage1251.h"
#include "formats/ExportBuffer.h"
#include "formats/TextExportSink.h"

#include <cstring>
#include <vector>

namespace {

// The field, then CR LF. An 8-bit text is in the export's code page already
// and goes through as it is.
void AppendLine(ExportBuffer& out, const RcpText& field)
{
    const RcpText text = field.UpToZero();
    // Room for one byte per character plus CR LF; Advance then takes only the n bytes really
    // filled.
    char* at = out.Reserve(text.size() + 2);
    qsizetype n = text.size();
    if (text.IsWide())
        n = CodePage1251::EncodeLossyInto(text.Wide(), n, at);
    else if (n > 0)
        std::memcpy(at, text.Data(), size_t(n));
    at[n++] = '\r';
    at[n++] = '\n';
    out.Advance(n);
}

} // namespace

// The view points into text, which must outlive it.
QStringView LayoutField(const QString& text)
{
    const qsizetype zero = text.indexOf(QChar(0));
    return zero < 0 ? QStringView(text) : QStringView(text).left(zero);
}

void AppendRecipeText(ExportBuffer& out, const Recipe& recipe)
{
    AppendLine(out, recipe.m_strName);
    AppendLine(out, recipe.m_strIngredients);
    AppendLine(out, recipe.m_strMethod);
    AppendLine(out, recipe.m_strNotes);
    out.AppendLiteral("\r\n");
    out.CountRecipe();
}

void AppendBookHeading(ExportBuffer& out, const RcpBook& book)
{
    AppendLine(out, book.m_strName);
    out.AppendLiteral("\r\n");
}

void AppendBookText(ExportBuffer& out, const RcpBook& book)
{
    TextExportSink sink(out);
    SendBook(book, sink);
}

void WriteRecipeText(QIODevice& file, const Recipe& recipe)
{
    ExportBuffer out(file);
    AppendRecipeText(out, recipe);
    out.Flush();
}

void WriteBookText(QIODevice& file, const RcpBook& book, const ProgressHook& progress)
{
    ExportBuffer out(file);
    // Counting walks the whole tree, so it is done only when a hook wants the total.
    if (progress)
        out.SetProgressHook(progress, CountRecipes(book));
    AppendBookText(out, book);
    out.Flush();
}

qint64 CountRecipes(const RcpBook& book)
{
    qint64 count = 0;
    // A list of pending books replaces recursion, so deep nesting cannot exhaust the call stack;
    // the visiting order does not affect the sum.
    std::vector<const RcpBook*> pending{&book};
    while (!pending.empty()) {
        const RcpBook* folder = pending.back();
        pending.pop_back();
        count += folder->m_recipes.m_nCount;
        for (const RcpBookNode* chapter = folder->m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
            pending.push_back(chapter);
    }
    return count;
}

void WriteCollectionText(QIODevice& file, const RcpBookList& books, const QString& pathName,
                         const ProgressHook& progress)
{
    ExportBuffer out(file, pathName);
    if (progress) {
        qint64 total = 0;
        for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
            total += CountRecipes(*book);
        out.SetProgressHook(progress, total);
    }
    TextExportSink sink(out);
    SendCollection(books, sink);
    out.Flush();
}
