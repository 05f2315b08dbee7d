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

double Ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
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
    std::printf("%-44s %9.1f ms  (worker, once per change)\n", "index of the names", Ms(timer));

    FilterTreeModel model(nullptr);
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.resize(300, 800);
    view.show();

    WordStemmer stemmer;
    const char* const typed[] = {"б", "бо", "бор", "борщ", "борщ у", "борщ укр", "борщ украинский", "борщи",
                                 "брощ украинский", "pasta", "risoto", "#суп", "есть: картофель",
                                 "борщ без: говядина"};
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
            const FilterIndex::Result result = index->Find(query, RecipeFinder::Scope::Name, stemmer);
            std::unique_ptr<FilterTreeModel::Rows> rows =
                FilterTreeModel::Make(*index, result.entries, CTreeFilter::kMaxShown);
            const double worker = Ms(timer);
            timer.restart();
            model.Show(std::move(rows));
            view.expandAll();
            app.processEvents();
            const double window = Ms(timer);
            if (worker + window < best) {
                best = worker + window;
                bestWorker = worker;
                bestWindow = window;
            }
            found = qsizetype(result.entries.size());
        }
        worst = std::max(worst, best);
        std::printf("%s %9lld %7.1fms %7.1fms %7.1fms\n",
                    QString::fromUtf8(text).leftJustified(24).toUtf8().constData(), static_cast<long long>(found),
                    bestWorker, bestWindow, best);
    }
    std::printf("\nslowest keystroke over the names: %.1f ms\n", worst);

    // Every text, each recipe read in turn: off the window thread, cancelled
    // by the next keystroke.
    for (const char* text : {"борщ", "сметана"}) {
        timer.restart();
        const FindQuery query = FindQuery::Parse(QString::fromUtf8(text), stemmer, false);
        const FilterIndex::Result result = index->Find(query, RecipeFinder::Scope::AllTexts, stemmer);
        std::printf("all texts, \"%s\": %lld found in %.1f ms (worker)\n", text,
                    static_cast<long long>(result.entries.size()), Ms(timer));
    }
    return 0;
}
