// Timing of the tree pane on collections of 100,000 recipes. Run with
// QT_QPA_PLATFORM=offscreen; prints the best of three runs of each case.

#include "app/AppSettings.h"
#include "app/TarvelDoc.h"
#include "tree/LeftView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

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
    QRandomGenerator rng(42);
    for (int b = 0; b < nBooks; ++b) {
        RcpBookNode* book = books.InsertNew(nullptr, false);
        book->m_strName = QStringLiteral("Книга %1").arg(b);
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

struct Pane {
    std::unique_ptr<CTarvelDoc> doc = std::make_unique<CTarvelDoc>();
    std::unique_ptr<CLeftView> view;
    std::unique_ptr<CLeftView> second;

    void Open(bool twoWindows = false)
    {
        view = std::make_unique<CLeftView>();
        view->resize(300, 800);
        doc->AddView(view.get());
        view->OnInitialUpdate();
        view->show();
        QApplication::processEvents();
        if (twoWindows) {
            second = std::make_unique<CLeftView>();
            doc->AddView(second.get());
            second->OnInitialUpdate();
        }
    }
    ~Pane()
    {
        second.reset();
        view.reset();
    }
};

void Report(const char* what, const std::function<void(Pane&)>& prepare, const std::function<void(Pane&)>& run)
{
    qint64 best = -1;
    for (int i = 0; i < 3; ++i) {
        Pane pane;
        prepare(pane);
        QElapsedTimer clock;
        clock.start();
        run(pane);
        QApplication::processEvents();
        const qint64 ms = clock.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
    }
    std::printf("%-68s %6lld ms\n", what, static_cast<long long>(best));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    GetAppSettings().m_fontTreeLabel.bEmpty = true;

    const auto chapters = [](Pane& p) { Fill(p.doc->m_books, 10, 100, 100); };
    const auto oneBook = [](Pane& p) { Fill(p.doc->m_books, 1, 0, 100000); };
    const auto oneChapter = [](Pane& p) {
        Fill(p.doc->m_books, 1, 2, 50000);
    };

    Report("open: 100,000 recipes in 1,000 chapters, tree shown", chapters, [](Pane& p) { p.Open(); });
    Report("open: one book of 100,000 recipes, tree shown", oneBook, [](Pane& p) { p.Open(); });
    Report("second window rebuilds after a change (100,000 recipes)",
           [&](Pane& p) {
               chapters(p);
               p.Open(true);
               p.second->topLevelItem(3)->setExpanded(true);
               p.view->SelectItem(p.view->topLevelItem(0)->child(0)->child(5));
           },
           [](Pane& p) { p.view->OnAddChapter(); });
    Report("expand a book of 100,000 recipes and select its last",
           [&](Pane& p) { oneBook(p); p.Open(); },
           [](Pane& p) {
               QTreeWidgetItem* book = p.view->topLevelItem(0);
               p.view->SelectItem(book->child(book->childCount() - 1));
           });
    Report("sort a book of 100,000 recipes",
           [&](Pane& p) { oneBook(p); p.Open(); p.view->SelectItem(p.view->topLevelItem(0)); },
           [](Pane& p) { p.view->OnSort(); });
    Report("move a chapter of 50,000 recipes down",
           [&](Pane& p) { oneChapter(p); p.Open(); p.view->SelectItem(p.view->topLevelItem(0)->child(0)); },
           [](Pane& p) { p.view->OnMoveDown(); });
    Report("delete a chapter of 50,000 recipes (helper)",
           [&](Pane& p) { oneChapter(p); p.Open(); p.view->SelectItem(p.view->topLevelItem(0)->child(0)); },
           [](Pane& p) {
               p.view->DeleteBranch(p.view->topLevelItem(0)->child(0));
               p.view->MarkRecordsChanged();
           });
    Report("move the last of 100,000 recipes up",
           [&](Pane& p) {
               oneBook(p);
               p.Open();
               QTreeWidgetItem* book = p.view->topLevelItem(0);
               p.view->SelectItem(book->child(book->childCount() - 1));
           },
           [](Pane& p) { p.view->OnMoveUp(); });
    return 0;
}
