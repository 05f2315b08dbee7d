#include "net/WebImport.h"

#include "formats/CodePage.h"
#include "formats/ImportBudget.h"

#include <QFileInfo>

namespace {

const QString kSourceLabel = QStringLiteral("Источник: ");

void NoteSource(RcpBook& book, const QString& line)
{
    for (RcpBookNode* chapter = book.m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
        NoteSource(*chapter, line);
    for (RecipeNode* recipe = book.m_recipes.m_pHead; recipe; recipe = recipe->m_pNext) {
        // A page's own JSON-LD may have named the same address already.
        const QString notes = recipe->m_strNotes;
        if (notes.split(QLatin1String("\r\n")).contains(line))
            continue;
        recipe->m_strNotes = notes.isEmpty() ? line : notes + QLatin1String("\r\n") + line;
    }
}

} // namespace

QString WebImport::BookName(const QUrl& url)
{
    const QString name = QFileInfo(url.path()).completeBaseName();
    return name.isEmpty() ? url.host() : name;
}

FileImport::Result WebImport::Read(const PageFetch& page, RcpBook& book, const FileImport::ProblemHook& problem,
                                   ImportBudget* budget)
{
    // A charset the server names is believed; one unknown here is guessed.
    const QString encoding = CodePage::Named(page.Charset()) ? page.Charset() : QString();
    RcpBook read;
    const FileImport::Result result = FileImport::ReadBytes(page.Body(), page.FinalUrl().toDisplayString(), encoding, read,
                                                                [&](qint64 line, const QString& why) {
        problem(line, line > 0 ? why : QStringLiteral("not a recipe page: %1").arg(why));
    }, budget);
    NoteSource(read, kSourceLabel + page.FinalUrl().toDisplayString());
    while (RcpBookNode* chapter = read.m_chapters.m_pHead)
        book.m_chapters.MoveIn(chapter, nullptr, false);
    while (RecipeNode* recipe = read.m_recipes.m_pHead)
        book.m_recipes.MoveIn(recipe, nullptr, false);
    return result;
}

FileImport::Result WebImport::Import(const QUrl& url, RcpBook& book, const FileImport::ProblemHook& problem,
                                     PageFetch::ProgressHook progress, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    PageFetch page(timeoutMs);
    if (!page.Fetch(url, progress)) {
        problem(0, page.Error());
        return {};
    }
    const qint64 size = page.Body().size();
    ImportBudget budget(deadline, [&] { return progress && !progress(size, size); });
    try {
        return Read(page, book, problem, &budget);
    } catch (const ImportBudget::Stopped& stop) {
        problem(0, stop.timedOut ? QStringLiteral("not read within %1 s").arg(timeoutMs / 1000.0, 0, 'g', 3)
                                 : QStringLiteral("stopped"));
        return {};
    }
}
