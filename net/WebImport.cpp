#include "net/WebImport.h"

#include "formats/CodePage.h"
#include "formats/ImportBudget.h"
#include "formats/PictureBytes.h"

#include <QFileInfo>
#include <QHash>

namespace {

// Every recipe read from a page came from there, unless it says where else.
void SetSource(RcpBook& book, const QString& address)
{
    // Chapters nest, so each is walked recursively before the recipes held directly at this level.
    for (RcpBookNode* chapter = book.m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
        SetSource(*chapter, address);
    for (RecipeNode* recipe = book.m_recipes.m_pHead; recipe; recipe = recipe->m_pNext) {
        if (recipe->GetExtras() && !recipe->GetExtras()->m_strSource.isEmpty())
            continue;
        // SetExtras takes the whole set, so the existing extras are copied first; otherwise
        // setting the source would drop the recipe's other extras.
        RcpRecipeExtras extras = recipe->GetExtras() ? *recipe->GetExtras() : RcpRecipeExtras();
        extras.m_strSource = address;
        recipe->SetExtras(std::move(extras));
    }
}

void AddPicture(Recipe& recipe, const QString& type, const QByteArray& bytes)
{
    RcpRecipeExtras extras = recipe.GetExtras() ? *recipe.GetExtras() : RcpRecipeExtras();
    extras.m_pictures.push_back(RcpPicture::FromBytes(type, bytes));
    recipe.SetExtras(std::move(extras));
}

} // namespace

QString WebImport::BookName(const QUrl& url)
{
    // A path ending in "pie.v2.html" gives "pie.v2", while one ending in a slash has no file name
    // and falls back to the host.
    const QString name = QFileInfo(url.path()).completeBaseName();
    return name.isEmpty() ? url.host() : name;
}

FileImport::Result WebImport::Read(const PageFetch& page, RcpBook& book, const FileImport::ProblemHook& problem,
                                   ImportBudget* budget)
{
    // A charset the server names is believed; one unknown here is guessed.
    const QString encoding = CodePage::Named(page.Charset()) ? page.Charset() : QString();
    // Reading goes into a book of its own, so an exception from ReadBytes leaves the caller's book
    // untouched.
    RcpBook read;
    const FileImport::Result result = FileImport::ReadBytes(page.Body(), page.FinalUrl().toDisplayString(), encoding, read,
                                                                [&](qint64 line, const QString& why) {
        problem(line, line > 0 ? why : QStringLiteral("not a recipe page: %1").arg(why));
    }, budget);
    // This must come before the moves: run on book afterwards, it would also mark recipes that
    // were there already and had no source.
    SetSource(read, page.FinalUrl().toDisplayString());
    // The head is read afresh each round because MoveIn takes the node out of this list; following
    // m_pNext after the move would walk the destination list instead.
    while (RcpBookNode* chapter = read.m_chapters.m_pHead)
        book.m_chapters.MoveIn(chapter, nullptr, false);
    while (RecipeNode* recipe = read.m_recipes.m_pHead)
        book.m_recipes.MoveIn(recipe, nullptr, false);
    return result;
}

FileImport::Result WebImport::Import(const QUrl& url, RcpBook& book, const FileImport::ProblemHook& problem,
                                     PageFetch::ProgressHook progress, int timeoutMs)
{
    // The clock starts before the fetch, so with 30 s in all, a page that takes 12 s to load
    // leaves 18 s for reading and pictures.
    const QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
    PageFetch page(timeoutMs);
    if (!page.Fetch(url, progress)) {
        problem(0, page.Error());
        return {};
    }
    const qint64 size = page.Body().size();
    // The budget's hook answers true to stop, the reverse of the progress hook. The download is
    // complete by now, so size is given as both received and total.
    ImportBudget budget(deadline, [&] { return progress && !progress(size, size); });
    FileImport::Result result;
    // Only a stop or a timeout is turned into a problem here; other exceptions, such as
    // std::bad_alloc, pass to the caller.
    try {
        result = Read(page, book, problem, &budget);
    } catch (const ImportBudget::Stopped& stop) {
        problem(0, stop.timedOut ? QStringLiteral("not read within %1 s").arg(timeoutMs / 1000.0, 0, 'g', 3)
                                 : QStringLiteral("stopped"));
        return {};
    }
    // The final address is the one pictures are judged against, since a redirect may have moved
    // the page from http to https. Running out of time from here on costs pictures, not recipes.
    FetchPictures(page.FinalUrl(), result.pictures, deadline, problem, progress);
    result.pictures.clear();
    return result;
}

void WebImport::FetchPictures(const QUrl& pageUrl, const std::vector<FileImport::PictureAddress>& pictures,
                              const QDeadlineTimer& deadline, const FileImport::ProblemHook& problem,
                              const PageFetch::ProgressHook& progress)
{
    // A picture that several recipes share is asked for once.
    QHash<QUrl, std::pair<QString, QByteArray>> fetched;
    for (const FileImport::PictureAddress& picture : pictures) {
        const QString shown = picture.url.toDisplayString();
        if (!PageFetch::RedirectAllowed(pageUrl, picture.url) || picture.url.host().isEmpty()) {
            problem(0, QStringLiteral("picture %1 not fetched: not an address the page may send the reader to")
                           .arg(shown));
            continue;
        }
        // Failures are remembered too, with an empty type, so a bad address shared by three
        // recipes is tried and reported once.
        auto known = fetched.constFind(picture.url);
        if (known == fetched.constEnd()) {
            // remainingTime gives 0 once expired and -1 for a deadline that never expires, hence
            // the separate tests for zero and below.
            const qint64 left = deadline.remainingTime();
            if (left == 0) {
                problem(0, QStringLiteral("pictures not fetched: no time left"));
                return;
            }
            // With 45 s left a picture still gets at most 30 s; with 4 s left it gets 4. The
            // minimum is taken in 64 bits before narrowing to int.
            PageFetch fetch(left < 0 ? PageFetch::kTimeoutMs : int(std::min<qint64>(left, PageFetch::kTimeoutMs)),
                            PictureBytes::kMaxSize);
            // Fetch returns false for a stop as well as for a failure; this flag tells them apart,
            // so a stop ends the loop without a problem being reported.
            bool stopped = false;
            const bool done = fetch.Fetch(picture.url, [&](qint64 received, qint64 total) {
                stopped = progress && !progress(received, total);
                return !stopped;
            });
            if (stopped)
                return;
            QString type;
            if (!done)
                problem(0, QStringLiteral("picture %1 not fetched: %2").arg(shown, fetch.Error()));
            else if ((type = PictureBytes::Type(fetch.Body())).isEmpty())
                problem(0, QStringLiteral("picture %1 is no JPEG, PNG or WebP image").arg(shown));
            known = fetched.insert(picture.url, {type, type.isEmpty() ? QByteArray() : fetch.Body()});
        }
        if (!known->first.isEmpty())
            AddPicture(*picture.recipe, known->first, known->second);
    }
}
