// Timing of the tree's filter on a generated collection (1,000,000 recipes
// unless a number is given). Run with QT_QPA_PLATFORM=offscreen. A keystroke
// is what the worker does (the query read, the index searched, the rows made)
// plus what the window does with them (the view filled and expanded); the
// window's part must stay well within a frame, the whole within 30 ms.

#include "CollectionGenerator.h"

#include "find/FilterIndex.h"
#include "find/FindQuery.h"
#include "find/WordStemmer.h"
#include "model/CollectionEdit.h"
#include "tree/FilterTreeModel.h"
#include "tree/TreeFilter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

namespace {

// Builds a generated collection and its filter index, then replays typed queries through the
// stages a keystroke passes: parse, search, make rows, show them in a tree view. One timer serves
// every stage and is restarted before each, so a reading covers the work since the last restart.
// The names and the other texts are indexed up front, before the query lists that search them. The
// edits come last, because they derive new indexes from the one the queries used and then let the
// older one go.
double Ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Text that is no number reads as 0 and is raised to 1, so such an argument measures a single
    // recipe, not the default million.
    const int recipes = argc > 1 ? std::max(1, atoi(argv[1])) : 1000000;
    RcpBookList books;
    CollectionGenerator::Fill(books, recipes);
    CollectionEdit edit(books);
    std::printf("%d recipes\n", recipes);

    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<FilterIndex> index = FilterIndex::Take(edit.Root());
    std::printf("%-44s %9.1f ms  (window thread, once per change)\n", "picture of the collection", Ms(timer));
    timer.restart();
    index->Build();
    std::printf("%-44s %9.1f ms  (worker, once)\n", "index of the names", Ms(timer));
    timer.restart();
    index->Build(true);
    std::printf("%-44s %9.1f ms  (worker, once, when first needed)\n", "index of the other texts", Ms(timer));
    std::printf("%-44s %9.1f MB  (%zu runs)\n", "picture and postings", double(index->MemoryUse()) / 1e6,
                index->Segments().size());

    FilterTreeModel model(nullptr);
    QTreeView view;
    view.setModel(&model);
    // Lets the view take one row's height for all rows instead of asking for each, which matters
    // when expandAll lays out a long result.
    view.setUniformRowHeights(true);
    view.resize(300, 800);
    view.show();

    WordStemmer stemmer;
    // Takes the fastest of three runs for each text and returns the slowest of those. Runs of 12,
    // 9 and 10 ms count as 9; if another text's best is 14, the result is 14.
    const auto keystrokes = [&](RecipeFinder::Scope scope, const std::vector<const char*>& typed) {
        std::printf("\n%-24s %9s %9s %9s %9s\n", "typed", "found", "worker", "window", "whole");
        double worst = 0;
        for (const char* text : typed) {
            double best = 1e18;
            double bestWindow = 0;
            double bestWorker = 0;
            qsizetype found = 0;
            for (int run = 0; run < 3; ++run) {
                timer.restart();
                const FindQuery query = FindQuery::Parse(QString::fromUtf8(text), stemmer, true);
                const FilterIndex::Result result = index->Find(query, scope, stemmer);
                // The limit goes to Make and not to Find, so the found column counts the entries
                // of the search, however many rows are made of them.
                std::unique_ptr<FilterTreeModel::Rows> rows =
                    FilterTreeModel::Make(*index, result.entries, CTreeFilter::kMaxShown);
                const double worker = Ms(timer);
                timer.restart();
                model.Show(std::move(rows));
                view.expandAll();
                // Runs the layout and paint events the new rows have queued, so that they count in
                // the window's share.
                app.processEvents();
                const double window = Ms(timer);
                // Both parts are kept from the same run, so the two columns add up to the whole;
                // separate minima might come from different runs.
                if (worker + window < best) {
                    best = worker + window;
                    bestWorker = worker;
                    bestWindow = window;
                }
                found = qsizetype(result.entries.size());
            }
            worst = std::max(worst, best);
            // Padded as characters before the conversion, since printf's width counts bytes:
            // "борщ" is 8 bytes in UTF-8, and %-24s would leave it four columns short.
            std::printf("%s %9lld %7.1fms %7.1fms %7.1fms\n",
                        QString::fromUtf8(text).leftJustified(24).toUtf8().constData(),
                        static_cast<long long>(found), bestWorker, bestWindow, best);
        }
        return worst;
    };
    const double names = keystrokes(RecipeFinder::Scope::Name,
                                    {"б", "бо", "бор", "борщ", "борщ у", "борщ укр", "борщ украинский", "борщи",
                                     "брощ украинский", "pasta", "risoto", "#суп", "есть: картофель",
                                     "есть: картофель, лук", "борщ без: говядина", "без: говядина"});
    std::printf("\nslowest keystroke over the names: %.1f ms\n", names);
    const double all = keystrokes(RecipeFinder::Scope::AllTexts,
                                  {"с", "см", "сме", "смета", "сметана", "сметана ук", "сметаной", "сметанв",
                                   "борщ", "картофель есть: лук", "сметана без: говядина"});
    std::printf("\nslowest keystroke over every text: %.1f ms\n", all);

    // Edits while filtering: a recipe renamed or deleted reads one run
    // again. Either shares the postings of every run
    // the edit left alone.
    CollectionFolder* folder = edit.Root().m_chapters[edit.Root().m_chapters.size() / 2].get();
    while (folder->m_recipes.empty() && !folder->m_chapters.empty())
        folder = folder->m_chapters.front().get();
    // Changed is given a folder and a row but no name, so the rename has to be in the collection
    // first.
    edit.Rename(*folder, folder->RowCount() - 1, QStringLiteral("Борщ переименованный"));
    timer.restart();
    std::shared_ptr<FilterIndex> renamed = FilterIndex::Changed(index, *folder, folder->RowCount() - 1);
    std::printf("\n%-44s %9.1f ms  (window thread)\n", "picture after a rename", Ms(timer));
    timer.restart();
    renamed->Build(true);
    std::printf("%-44s %9.1f ms  (worker; %zu of %zu runs shared)\n", "postings after a rename", Ms(timer),
                renamed->SharedSegments(), renamed->Segments().size());
    // Let go before the timer restarts, so that any freeing this causes stays out of the next
    // reading.
    index.reset();
    timer.restart();
    // Here the index comes before the edit: the row still has to name the recipe when it is
    // passed. First and last row are the same, a range of one.
    std::shared_ptr<FilterIndex> deleted =
        FilterIndex::RecipesRemoved(renamed, *folder, folder->RowCount() - 1, folder->RowCount() - 1);
    edit.Delete(*folder, folder->RowCount() - 1);
    std::printf("%-44s %9.1f ms  (window thread)\n", "picture after a delete", Ms(timer));
    renamed.reset();
    timer.restart();
    deleted->Build(true);
    std::printf("%-44s %9.1f ms  (worker; %zu of %zu runs shared)\n", "postings after a delete", Ms(timer),
                deleted->SharedSegments(), deleted->Segments().size());
    return 0;
}
