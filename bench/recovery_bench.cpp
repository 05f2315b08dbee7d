// Timing of what keeping unsaved work costs the window thread per edit, on
// collections of 100,000 and 1,000,000 recipes (each edit made with and
// without the recovery journal, through the document's history as the panes
// make it), and of a start that recovers a collection of 100,000 recipes.
// Run with QT_QPA_PLATFORM=offscreen; it uses a temporary home.

#include "CollectionGenerator.h"

#include "recovery/ui/RecoveryDlg.h"
#include "app/TarvelApp.h"
#include "document/DocumentRecovery.h"
#include "document/TarvelDoc.h"
#include "history/ChangeRecipeStep.h"
#include "history/DeleteStep.h"
#include "history/InsertStep.h"
#include "history/RenameStep.h"
#include "history/SortStep.h"
#include "storage/CollectionFile.h"
#include "recovery/RecoverySession.h"
#include "document/CollectionModel.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

// The window thread's own time (the machine may be busy with other work).
double ThreadMilliseconds()
{
    timespec now{};
    // Counts the CPU time of the calling thread: waiting, and work done on other threads, add
    // nothing. Both readings of a measurement must therefore be taken on the same thread.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

double Milliseconds(const std::function<void()>& run)
{
    const double start = ThreadMilliseconds();
    run();
    // The group's commit runs when the window is back in its event loop.
    QApplication::processEvents();
    return ThreadMilliseconds() - start;
}

struct Edits {
    const char* name;
    std::function<void(CTarvelDoc&)> make;
};

// The order matters: each undo takes back the step pushed just before it, so an entry put between
// a sort and its undo would change what is undone. Later entries also choose their chapters by
// position in a collection the earlier ones have edited.
std::vector<Edits> EditList()
{
    // Finds the chapter in the document it is given, at the time of the call, so the list holds no
    // pointer into a collection and can be run on several documents.
    const auto chapter = [](CTarvelDoc& doc) { return doc.GetModel()->Edit().Root().ChapterAt(0)->ChapterAt(0); };
    return {
        {"rename a recipe",
         [chapter](CTarvelDoc& doc) {
             doc.PushStep(std::make_unique<RenameStep>(doc.GetModel()->Edit(),
                                                       HistoryStep::Item{nullptr, chapter(doc)->RecipeAt(5)},
                                                       QStringLiteral("Новое имя")));
         }},
        {"change a recipe",
         [chapter](CTarvelDoc& doc) {
             RecipeNode values;
             CollectionGenerator::FillRecipe(values, 7);
             doc.PushStep(std::make_unique<ChangeRecipeStep>(doc.GetModel()->Edit(), chapter(doc)->RecipeAt(6), values));
         }},
        {"add a recipe",
         [chapter](CTarvelDoc& doc) {
             // The row owns the new recipe and is moved into the step, so nothing is left to free
             // here.
             TakenRow row;
             row.recipe = std::make_unique<RecipeNode>();
             row.recipe->m_strName = QStringLiteral("Новый рецепт");
             doc.PushStep(std::make_unique<InsertStep>(doc.GetModel()->Edit(), InsertStep::addRecipe,
                                                       chapter(doc)->m_pBook, -1, std::move(row)));
         }},
        {"sort a chapter of 100",
         [chapter](CTarvelDoc& doc) {
             doc.PushStep(std::make_unique<SortStep>(doc.GetModel()->Edit(), chapter(doc)->m_pBook));
         }},
        {"undo the sort", [](CTarvelDoc& doc) { doc.Undo(); }},
        {"sort a book of 1,000",
         [](CTarvelDoc& doc) {
             doc.PushStep(std::make_unique<SortStep>(doc.GetModel()->Edit(),
                                                     doc.GetModel()->Edit().Root().ChapterAt(1)->m_pBook));
         }},
        {"undo the sort of 1,000", [](CTarvelDoc& doc) { doc.Undo(); }},
        {"delete a book of 1,000",
         [](CTarvelDoc& doc) {
             // An Item names either a book, in its first member, or a recipe, in its second, with
             // the other null. The rename above fills the second, this delete the first.
             doc.PushStep(std::make_unique<DeleteStep>(
                 doc.GetModel()->Edit(), HistoryStep::Item{doc.GetModel()->Edit().Root().ChapterAt(2)->m_pBook, nullptr},
                 false));
         }},
        {"undo the delete of 1,000", [](CTarvelDoc& doc) { doc.Undo(); }},
    };
}

// Runs each edit on two equally filled documents, of which just the second has a journal, so the
// difference between the columns is the journal's cost. The edit is made on both before the next
// one starts, which keeps the two in step.
void EditTimes(int recipes, RecoverySession& session)
{
    std::printf("%d recipes                        without     with journal   (ms of the window thread's CPU)\n",
                recipes);
    std::vector<std::unique_ptr<CTarvelDoc>> docs;
    for (int i = 0; i < 2; ++i) {
        auto doc = std::make_unique<CTarvelDoc>();
        CollectionGenerator::Fill(doc->m_books, recipes);
        doc->SetPathName(QStringLiteral("/nonexistent/bench.tvl"));
        // The result is dropped: asking here keeps whatever the first request for the model costs
        // out of the first timed edit.
        doc->GetModel();
        docs.push_back(std::move(doc));
    }
    // Made after the collection is filled, so the generated recipes are in place before the
    // journal begins.
    auto* recovery = new DocumentRecovery(*docs[1], session, 3600);
    for (const Edits& edit : EditList()) {
        const double plain = Milliseconds([&] { edit.make(*docs[0]); });
        const double kept = Milliseconds([&] { edit.make(*docs[1]); });
        std::printf("  %-30s %8.3f   %8.3f\n", edit.name, plain, kept);
    }
    const double flush = Milliseconds([&] { recovery->Flush(); });
    std::printf("  %-30s %8s   %8.3f\n", "hand the journal to the writer", "", flush);
    // Waits outside the timings, so that the writer is done before the documents go and before the
    // next measurement starts.
    session.Wait();
}

// A book of 1,000 recipes with a picture of 500 KB each, read from its
// file, pasted into a collection of 100,000 recipes: the window thread's
// share with and without the journal, and the writer's time to put the
// pictures' 500 MB into the journal.
void PictureTimes(const QString& folder, RecoverySession& session)
{
    const QString file = folder + QStringLiteral("/pictures.tvl");
    {
        RcpBookList books;
        CollectionGenerator::Fill(books, 1000);
        QByteArray bytes(500 * 1024, Qt::Uninitialized);
        int n = 0;
        for (RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
            for (RcpBookNode* chapter = book->m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
                for (RecipeNode* r = chapter->m_recipes.m_pHead; r; r = r->m_pNext) {
                    // Each byte is i * 31 + n cut to eight bits: byte 2 of picture 5 is 62 + 5 =
                    // 67. Neighbouring pictures thus differ, while numbers 256 apart give the same
                    // bytes.
                    for (qsizetype i = 0; i < bytes.size(); ++i)
                        bytes[i] = char(i * 31 + n);
                    ++n;
                    RcpRecipeExtras extras;
                    extras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/jpeg"), bytes));
                    r->SetExtras(&extras);
                }
        WriteCollectionFile(file, books);
    }
    RcpBookList source;
    // Read back after the built collection is gone, which leaves the pictures' bytes in the file.
    // The paste then handles recipes whose pictures are not in memory, and the writer has to fetch
    // them.
    ReadCollectionFile(file, source);
    std::printf("paste a book of 1,000 recipes with 500 KB pictures into 100,000 recipes\n");
    std::vector<std::unique_ptr<CTarvelDoc>> docs;
    for (int i = 0; i < 2; ++i) {
        auto doc = std::make_unique<CTarvelDoc>();
        CollectionGenerator::Fill(doc->m_books, 100000);
        doc->SetPathName(QStringLiteral("/nonexistent/bench.tvl"));
        doc->GetModel();
        docs.push_back(std::move(doc));
    }
    auto* recovery = new DocumentRecovery(*docs[1], session, 3600);
    double times[2];
    for (int i = 0; i < 2; ++i) {
        TakenRow row;
        // Copied outside the timing, and once for each document, because pushing the step moves
        // the row away.
        row.branch = std::make_unique<RcpBookNode>();
        row.branch->CopyContentsFrom(*source.m_pHead);
        CTarvelDoc& doc = *docs[size_t(i)];
        times[i] = Milliseconds([&] {
            doc.PushStep(std::make_unique<InsertStep>(doc.GetModel()->Edit(), InsertStep::paste, nullptr, -1,
                                                      std::move(row)));
        });
    }
    std::printf("  %-30s %8.3f   %8.3f\n", "paste (window thread)", times[0], times[1]);
    const double flush = Milliseconds([&] { recovery->Flush(); });
    // The writer works on a thread of its own, which the CPU clock of this one does not see, so
    // its share is taken as wall time around the wait.
    QElapsedTimer writer;
    writer.start();
    session.Wait();
    std::printf("  %-30s %8s   %8.3f\n", "hand the journal to the writer", "", flush);
    // The shift by 20 gives whole units of 1,048,576 bytes; 1,000 pictures of 512,000 bytes alone
    // make 488 of them.
    std::printf("  %-30s %8s   %8.1f (%lld MB)\n", "the writer, wall clock", "", double(writer.nsecsElapsed()) / 1e6,
                qlonglong(QFileInfo(recovery->JournalPath()).size() >> 20));
}

} // namespace

int main(int argc, char** argv)
{
    // Shows each line as soon as it is complete, even when the output goes to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Declared first and so removed last, after the objects below that may still have files in it.
    QTemporaryDir home;
    // The variables are set before the application and the session exist, so that the paths
    // derived from them lead into the temporary home and not the user's.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_STATE_HOME", (home.path() + QStringLiteral("/state")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    QApplication app(argc, argv);
    // Qt puts these names into its per-application paths, so they are set before the first session
    // and stay the same for the start measured below.
    QApplication::setOrganizationName(QStringLiteral("Morvane Software"));
    QApplication::setApplicationName(QStringLiteral("Tarvel"));

    QString journal;
    {
        RecoverySession session;
        EditTimes(100000, session);
        EditTimes(1000000, session);
        PictureTimes(home.path(), session);

        // Left behind as by a killed instance: a collection of 100,000
        // recipes with its journal, under a session nobody holds.
        const QString file = home.path() + QStringLiteral("/bench.tvl");
        {
            RcpBookList books;
            CollectionGenerator::Fill(books, 100000);
            WriteCollectionFile(file, books);
        }
        // Declared after the session and so destroyed before it, since its recovery works through
        // that session.
        auto doc = std::make_unique<CTarvelDoc>();
        ReadCollectionFile(file, doc->m_books);
        doc->SetPathName(file);
        doc->GetModel();
        auto* recovery = new DocumentRecovery(*doc, session, 3600);
        // The times are dropped; Milliseconds is used for its pass through the event loop, which
        // commits the group of one edit before the next is made.
        for (const Edits& edit : EditList())
            Milliseconds([&] { edit.make(*doc); });
        // Flush hands the journal over and Wait lets the writer finish. Both must come before the
        // renames, or a file still being written would be moved.
        recovery->Flush();
        session.Wait();
        journal = recovery->JournalPath();
        const QString gone = session.Folder() + QStringLiteral("/s1x000000-1");
        // The journal and its base get the same stem and differ in the suffix alone, so they
        // remain a pair under the new name.
        QFile::rename(journal, gone + QLatin1String(RecoverySession::kJournalSuffix));
        QFile::rename(RecoverySession::BasePath(journal), gone + QLatin1String(RecoverySession::kBaseSuffix));
    }

    QElapsedTimer clock;
    clock.start();
    // Constructed after the clock starts, so that its own setup counts in the start.
    CTarvelApp tarvel;
    // The dialog is answered as soon as it shows.
    QTimer poll;
    // A modal dialog runs an event loop inside InitInstance, so the answer has to come from a
    // timer that fires there. With no such dialog up the cast gives null and the tick does
    // nothing. Ampersands, which mark shortcut keys, are removed before the button's text is
    // compared.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CRecoveryDlg*>(QApplication::activeModalWidget()))
            for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
                if (b->text().remove(QLatin1Char('&')) == QStringLiteral("Восстановить"))
                    b->click();
    });
    poll.start(1);
    tarvel.InitInstance({});
    // The document may come after InitInstance returns, so events are run until there is one.
    // After 60 seconds the wait gives up, and the exit code is then 1.
    while (tarvel.GetDocuments().empty() && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // One more pass lets events still queued for the recovered window run before the clock is
    // read.
    QApplication::processEvents();
    std::printf("start to the recovered window, 100,000 recipes: %.1f ms\n", double(clock.nsecsElapsed()) / 1e6);
    return tarvel.GetDocuments().empty() ? 1 : 0;
}
