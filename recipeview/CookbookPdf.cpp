/*
 * Produces the PDF in two passes: Qt lays out and draws the pages into a temporary file, then
 * PdfOutline reads that file by name and writes the finished one to the caller's device. Between
 * the passes, the place of each contents line and of its target is taken from the layout.
 * Cancelling in either half of the first pass leaves the caller's device untouched.
 */
#include "recipeview/CookbookPdf.h"

#include "model/RcpBook.h"
#include "recipeview/PdfOutline.h"
#include "storage/FileException.h"

#include <QDir>

#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#include <vector>

std::unique_ptr<RcpBook> CookbookPdf::WholeCollection(const RcpBookList& books, const QString& name)
{
    auto root = std::make_unique<RcpBook>();
    // The books are copied, so the returned tree stays usable whatever happens to the list, and
    // the caller owns it.
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        root->m_chapters.InsertNew(nullptr, false)->CopyContentsFrom(*book);
    root->m_strName = name;
    return root;
}

bool CookbookPdf::Write(QIODevice& out, const RcpBook& root, const CookbookPages::Options& options,
                        const CookbookPages::Progress& progress)
{
    QTemporaryFile drawn(QDir::tempPath() + QStringLiteral("/tarvel-cookbook-XXXXXX.pdf"));
    if (!drawn.open())
        throw FileException(FileException::CauseFromDevice(drawn.error(), 0), drawn.fileTemplate());
    std::vector<PdfOutline::Entry> entries;
    {
        QPdfWriter writer(&drawn);
        writer.setPageSize(options.paper.pageSize());
        writer.setPageOrientation(options.paper.orientation());
        // The layout keeps its own margins; the writer draws from the sheet's corner.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // Paper, margins and resolution are set before the pages are made, because the layout is
        // measured against this writer.
        writer.setResolution(600);
        writer.setTitle(root.m_strName);
        writer.setCreator(QStringLiteral("Tarvel"));
        // The layout takes the first half of the progress, the pages the second.
        auto half = [&progress](int offset) -> CookbookPages::Progress {
            if (!progress)
                return {};
            // With offset 50 and 3 of 4 steps done this reports 50 + 150 / 4 = 87 of 100. A total
            // of 0 counts as 1, which avoids a division by zero.
            return [&progress, offset](int done, int total) { return progress(offset + done * 50 / qMax(total, 1), 100); };
        };
        const CookbookPages pages(root, writer, options, half(0));
        if (!pages.IsComplete() || !pages.Write(writer, half(50)))
            return false;
        // Where the layout put each line of the contents and what it names, in points.
        const qreal points = 72.0 / pages.DpiX();
        const std::vector<CookbookPages::ContentsLine>& contents = pages.Contents();
        entries.reserve(contents.size());
        for (size_t i = 0; i < contents.size(); ++i) {
            const CookbookPages::Place target = pages.Target(i);
            const CookbookPages::Place line = pages.ContentsBox(i);
            // At 600 pixels an inch the factor is 0.12, so a top at 1500 pixels becomes 180
            // points. The heading of a book's own recipes keeps its link but asks for no bookmark.
            entries.push_back({contents[i].name, contents[i].depth, !contents[i].ownRecipes, target.sheet,
                               target.box.top() * points, line.sheet,
                               QRectF(line.box.topLeft() * points, line.box.size() * points)});
        }
    }
    // PdfOutline opens the file by its name, so bytes still buffered here would be missing from
    // what it reads.
    if (!drawn.flush())
        throw FileException(FileException::CauseFromDevice(drawn.error(), errno), drawn.fileName());
    PdfOutline::Write(drawn.fileName(), out, entries, root.m_strName, options.author);
    return true;
}

QString CookbookPdf::UserName()
{
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives a return of 0 with found left null, so both are tested. The
    // strings of the entry lie in buffer, which has to live until they are converted.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return {};
    // The full name is the first field of the comment.
    const QString full = QString::fromLocal8Bit(found->pw_gecos ? found->pw_gecos : "").section(u',', 0, 0).trimmed();
    return full.isEmpty() ? QString::fromLocal8Bit(found->pw_name) : full;
}
