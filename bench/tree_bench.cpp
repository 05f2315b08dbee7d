// Timing of the tree pane on large collections. Run with
// QT_QPA_PLATFORM=offscreen; prints the best of three runs of each case.

#include "settings/AppSettings.h"
#include "document/TarvelDoc.h"
#include "model/CollectionEdit.h"
#include "model/RcpClipboard.h"
#include "document/CollectionModel.h"
#include "tree/LeftView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Twelve random letters in mixed case. Such names arrive in no order, which gives the sort cases
// real work.
QString RandomName(QRandomGenerator& rng)
{
    static const QString letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщъыьэюяАБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЭЮЯ");
    QString name;
    for (int i = 0; i < 12; ++i)
        name += letters.at(rng.bounded(int(letters.size())));
    return name;
}

// books x chaptersPerBook chapters, each with recipesPerChapter recipes;
// with chaptersPerBook 0 every book holds recipesPerChapter recipes itself.
void Fill(RcpBookList& books, int nBooks, int chaptersPerBook, int recipesPerChapter)
{
    // A fixed seed: each of the three runs of a case is filled with the same names and ratings, so
    // the runs differ only in timing.
    QRandomGenerator rng(42);
    for (int b = 0; b < nBooks; ++b) {
        RcpBookNode* book = books.InsertNew(nullptr, false);
        book->m_strName = QStringLiteral("Книга %1").arg(b);
        // Takes the base type so that the same code fills a book directly or a chapter inside it.
        const auto fillRecipes = [&](RcpBook& owner) {
            for (int r = 0; r < recipesPerChapter; ++r) {
                RecipeNode* recipe = owner.m_recipes.InsertNew(nullptr, false);
                recipe->m_strName = RandomName(rng);
                recipe->m_nRating = qint16(rng.bounded(5) - 2);
            }
        };
        if (chaptersPerBook == 0)
            fillRecipes(*book);
        for (int c = 0; c < chaptersPerBook; ++c) {
            RcpBookNode* chapter = book->m_chapters.InsertNew(nullptr, false);
            chapter->m_strName = RandomName(rng);
            fillRecipes(*chapter);
        }
    }
}

// Resident memory of the process in MB.
double ResidentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    // The second field of statm is the number of resident pages. With pages of 4,096 bytes, 25,600
    // pages give 104,857,600 bytes, shown as 100 MB.
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// One document with one or two tree windows on it. A case fills doc->m_books first and then calls
// Open, so the windows are built on the complete collection; until then view is null.
struct Pane {
    std::unique_ptr<CTarvelDoc> doc = std::make_unique<CTarvelDoc>();
    std::unique_ptr<CLeftView> view;
    // Stays null unless Open(true) was called, so a case that uses it must open two windows.
    std::unique_ptr<CLeftView> second;

    void Open(bool twoWindows = false)
    {
        view = std::make_unique<CLeftView>();
        view->resize(300, 800);
        doc->AddView(view.get());
        view->OnInitialUpdate();
        view->show();
        // Runs the events that show() has queued, so a timed Open includes the layout and first
        // paint.
        QApplication::processEvents();
        if (twoWindows) {
            second = std::make_unique<CLeftView>();
            second->resize(300, 800);
            doc->AddView(second.get());
            second->OnInitialUpdate();
            second->show();
            QApplication::processEvents();
        }
    }
    // Walks down from the book by row and stops at the first level left at -1. Index(0, 99999) is
    // the last of 100,000 recipes held by the first book itself; Index(0, 0, 5) is the sixth row
    // in that book's first chapter. Rows change with edits, so an index should be asked for just
    // before it is used.
    QModelIndex Index(int book, int child = -1, int grandChild = -1) const
    {
        const QAbstractItemModel* model = view->model();
        QModelIndex h = model->index(book, 0);
        if (child >= 0)
            h = model->index(child, 0, h);
        if (grandChild >= 0)
            h = model->index(grandChild, 0, h);
        return h;
    }
    ~Pane()
    {
        // The windows go before the document they were added to. The order of the members would
        // give the same result; here it is spelled out, so that reordering the fields cannot
        // change it.
        second.reset();
        view.reset();
    }
};

// Cases whose title holds this text run (all when empty).
QString g_filter;

// The comparison is case-sensitive, and the filter may lie anywhere in the title.
bool Selected(const char* what)
{
    return g_filter.isEmpty() || QString::fromUtf8(what).contains(g_filter);
}

// Runs a case three times, each on a new Pane, so that run may change or delete parts of the
// collection without affecting the next round. Only run and the events it causes are timed;
// prepare and the destruction of the Pane are not.
void Report(const char* what, const std::function<void(Pane&)>& prepare, const std::function<void(Pane&)>& run)
{
    if (!Selected(what))
        return;
    // -1 means no run yet, as 0 ms is a possible result.
    qint64 best = -1;
    for (int i = 0; i < 3; ++i) {
        Pane pane;
        prepare(pane);
        // Clears the events queued by prepare, which would otherwise be charged to the case.
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        run(pane);
        // Changes to a view are laid out and painted from the event loop, so this belongs inside
        // the timed part.
        QApplication::processEvents();
        const qint64 ms = clock.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
    }
    std::printf("%-78s %6lld ms\n", what, static_cast<long long>(best));
    // Shows each result at once, even when output goes to a pipe, while the longer cases are still
    // to come.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before the settings are first asked for, so that standard paths looked up from here on
    // lie in Qt's test locations, not in the user's.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    GetAppSettings().m_fontTreeLabel.bEmpty = true;
    // tree_bench [TEXT]: only the cases whose title holds TEXT.
    if (argc > 1)
        g_filter = QString::fromLocal8Bit(argv[1]);

    // Books, chapters per book and recipes per chapter: 10 x 100 x 100 is 100,000 recipes in 1,000
    // chapters. The fills below read the same way, with 0 chapters putting the recipes in the book
    // itself.
    const auto chapters = [](Pane& p) { Fill(p.doc->m_books, 10, 100, 100); };
    const auto oneBook = [](Pane& p) { Fill(p.doc->m_books, 1, 0, 100000); };
    const auto oneChapter = [](Pane& p) { Fill(p.doc->m_books, 1, 2, 50000); };
    const auto million = [](Pane& p) { Fill(p.doc->m_books, 10, 100, 1000); };
    const auto millionBook = [](Pane& p) { Fill(p.doc->m_books, 1, 0, 1000000); };

    Report("open: 100,000 recipes in 1,000 chapters, tree shown", chapters, [](Pane& p) { p.Open(); });
    Report("open: one book of 100,000 recipes, tree shown", oneBook, [](Pane& p) { p.Open(); });
    Report("second window follows a change (100,000 recipes)",
           [&](Pane& p) {
               chapters(p);
               p.Open(true);
               // The second window has another book open than the one edited in the first, so the
               // case measures how a window follows a change made elsewhere.
               p.second->expand(p.Index(3));
               p.view->SelectItem(p.Index(0, 0, 5));
           },
           [](Pane& p) { p.view->OnAddChapter(); });
    // The book is left closed by the preparation, so the run pays for expanding it as well as for
    // the selection.
    Report("expand a book of 100,000 recipes and select its last",
           [&](Pane& p) { oneBook(p); p.Open(); },
           [](Pane& p) { p.view->SelectItem(p.Index(0, 99999)); });
    Report("sort a book of 100,000 recipes",
           [&](Pane& p) { oneBook(p); p.Open(); p.view->SelectItem(p.Index(0)); },
           [](Pane& p) { p.view->OnSort(); });
    Report("move a chapter of 50,000 recipes down",
           [&](Pane& p) { oneChapter(p); p.Open(); p.view->SelectItem(p.Index(0, 0)); },
           [](Pane& p) { p.view->OnMoveDown(); });
    Report("delete a chapter of 50,000 recipes (helper)",
           [&](Pane& p) { oneChapter(p); p.Open(); p.view->SelectItem(p.Index(0, 0)); },
           [](Pane& p) { p.view->DeleteBranch(p.Index(0, 0)); });
    // The recipe is selected in the preparation, which keeps the cost of opening the book out of
    // this figure.
    Report("move the last of 100,000 recipes up",
           [&](Pane& p) { oneBook(p); p.Open(); p.view->SelectItem(p.Index(0, 99999)); },
           [](Pane& p) { p.view->OnMoveUp(); });

    // The item clipboard and a drop, on a chapter of 100,000 recipes (the
    // book holds two such chapters).
    const auto bigChapters = [](Pane& p) { Fill(p.doc->m_books, 1, 2, 100000); };
    // Leaves the first chapter both on the clipboard and selected. The paste cases rely on this:
    // one selects the other chapter first, as part of the timed run, and one pastes straight into
    // the copied chapter.
    const auto holdChapter = [&](Pane& p) {
        bigChapters(p);
        p.Open(true);
        p.view->SelectItem(p.Index(0, 0));
        p.view->OnCopy();
    };
    Report("open: one book of two chapters of 100,000 recipes (anchor)", bigChapters, [](Pane& p) { p.Open(true); });
    Report("copy a chapter of 100,000 recipes",
           [&](Pane& p) { bigChapters(p); p.Open(true); p.view->SelectItem(p.Index(0, 0)); },
           [](Pane& p) { p.view->OnCopy(); });
    Report("cut a chapter of 100,000 recipes (two windows)",
           [&](Pane& p) { bigChapters(p); p.Open(true); p.view->SelectItem(p.Index(0, 0)); },
           [](Pane& p) { p.view->OnCut(); });
    Report("paste a chapter of 100,000 recipes into another chapter (two windows)", holdChapter,
           [](Pane& p) { p.view->SelectItem(p.Index(0, 1)); p.view->OnPaste(); });
    Report("paste a chapter of 100,000 recipes into itself (two windows)", holdChapter,
           [](Pane& p) { p.view->OnPaste(); });
    Report("drop a chapter of 100,000 recipes on the other chapter (two windows)",
           [&](Pane& p) { bigChapters(p); p.Open(true); },
           [](Pane& p) { p.view->DropItem(p.Index(0, 0), p.Index(0, 1)); });
    // The clipboard is not part of a Pane and keeps its content between cases. It is emptied
    // before the cases that measure memory.
    GetRcpClipboard().Clear();

    // 1,000,000 recipes.
    if (Selected("open: 1,000,000 recipes")) {
        Pane p;
        million(p);
        // Taken after the collection is filled, so the difference shows what Open added and not
        // the recipes themselves. This case runs once, without a best of three.
        const double before = ResidentMB();
        QElapsedTimer clock;
        clock.start();
        p.Open();
        const qint64 ms = clock.elapsed();
        std::printf("%-78s %6lld ms, %5.1f MB\n", "open: 1,000,000 recipes in 1,000 chapters, tree shown (time, memory)",
                    static_cast<long long>(ms), ResidentMB() - before);
    }
    if (Selected("open: one book of 1,000,000 recipes")) {
        Pane p;
        millionBook(p);
        const double before = ResidentMB();
        QElapsedTimer clock;
        clock.start();
        p.Open();
        const qint64 ms = clock.elapsed();
        std::printf("%-78s %6lld ms, %5.1f MB\n", "open: one book of 1,000,000 recipes, tree shown (time, memory)",
                    static_cast<long long>(ms), ResidentMB() - before);
    }

    // The second window follows edits made in the first, on one book of
    // 1,000,000 recipes: first with the book closed in both windows, then
    // with the book open in both (every open window lays out its rows again
    // when rows come, go or move under an open item).
    for (const bool open : {false, true}) {
        if (!Selected(open ? "1,000,000 recipes, book open" : "1,000,000 recipes, book closed"))
            continue;
        // One Pane serves all the edits below, each timed once. They build on one another: the
        // rows used later already reflect the two recipes added and the one deleted.
        Pane p;
        millionBook(p);
        p.Open(true);
        if (open) {
            p.view->expand(p.Index(0));
            p.second->expand(p.Index(0));
            // Puts the middle of the book on screen in the second window, so its visible rows are
            // far from both ends of the list.
            p.second->scrollTo(p.Index(0, 500000));
        }
        QApplication::processEvents();
        const auto time = [&](const char* what, const std::function<void()>& run) {
            QElapsedTimer clock;
            clock.start();
            run();
            QApplication::processEvents();
            char line[160];
            std::snprintf(line, sizeof line, "1,000,000 recipes, book %s in both windows: %s", open ? "open" : "closed",
                          what);
            std::printf("%-78s %6lld ms\n", line, static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);
        };
        time("add a recipe", [&] {
            Recipe recipe;
            recipe.m_strName = QStringLiteral("Новый");
            p.view->InsertRecipeItem(recipe, p.Index(0));
        });
        time("add another recipe", [&] {
            Recipe recipe;
            recipe.m_strName = QStringLiteral("Ещё один");
            p.view->InsertRecipeItem(recipe, p.Index(0));
        });
        time("delete a recipe in the middle", [&] { p.view->DeleteRecipeItem(p.Index(0, 400000)); });
        // The target decides the kind of move: here a neighbouring recipe, whose place is taken,
        // and in the next case the book itself, which puts the recipe at the end.
        time("move a recipe one up", [&] { p.view->MoveBranch(p.Index(0, 300000), p.Index(0, 299999)); });
        time("move a recipe to the end", [&] { p.view->MoveBranch(p.Index(0, 10), p.Index(0)); });
        // Calls the end-of-edit handler directly, so no label editor is opened and only the
        // renaming is timed.
        time("rename a recipe", [&] { p.view->OnEndLabelEdit(p.Index(0, 200000), QStringLiteral("Борщ")); });
    }

    Report("sort a book of 1,000,000 recipes, records and arrays only (no model)",
           [&](Pane& p) { millionBook(p); },
           [](Pane& p) {
               // No window is opened here, so view stays null. Building the CollectionEdit is part
               // of the timed run. The first chapter of the root is the first book.
               CollectionEdit edit(p.doc->m_books);
               edit.Sort(*edit.Root().ChapterAt(0));
           });
    Report("sort a book of 1,000,000 recipes (other window open on it)",
           [&](Pane& p) {
               millionBook(p);
               p.Open(true);
               p.second->expand(p.Index(0));
               p.view->SelectItem(p.Index(0));
           },
           [](Pane& p) { p.view->OnSort(); });
    return 0;
}
