#include "recipeview/CookbookPdf.h"

#include "model/RcpBook.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

std::unique_ptr<RcpBook> CookbookPdf::WholeCollection(const RcpBookList& books, const QString& name)
{
    auto root = std::make_unique<RcpBook>();
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        root->m_chapters.InsertNew(nullptr, false)->CopyContentsFrom(*book);
    root->m_strName = name;
    return root;
}

bool CookbookPdf::Write(QIODevice& out, const RcpBook& root, const CookbookPages::Options& options,
                        const CookbookPages::Progress& progress)
{
    QPdfWriter writer(&out);
    writer.setPageSize(options.paper.pageSize());
    writer.setPageOrientation(options.paper.orientation());
    // The layout keeps its own margins; the writer draws from the sheet's corner.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(600);
    writer.setTitle(root.m_strName);
    writer.setCreator(QStringLiteral("Tarvel"));
    // The layout takes the first half of the progress, the pages the second.
    auto half = [&progress](int offset) -> CookbookPages::Progress {
        if (!progress)
            return {};
        return [&progress, offset](int done, int total) { return progress(offset + done * 50 / qMax(total, 1), 100); };
    };
    const CookbookPages pages(root, writer, options, half(0));
    if (!pages.IsComplete())
        return false;
    return pages.Write(writer, half(50));
}
