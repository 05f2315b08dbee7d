// Timing of the search: 1,000,000 recipes searched in memory beside ripgrep
// on a UTF-8 text export of the same recipes, and the results window opened
// on 100,000 found recipes. Run with QT_QPA_PLATFORM=offscreen; prints the
// best of three runs of each case.

#include "app/TarvelApp.h"
#include "document/TarvelDoc.h"
#include "storage/CollectionFile.h"
#include "model/RcpBook.h"
#include "search/RecipeSearch.h"
#include "search/SearchCriteria.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// A kitchen vocabulary; the last three words are rare and are what the
// search looks for.
const char* const kWords[] = {
    "соль", "перец", "лук", "морковь", "картофель", "капуста", "свёкла", "чеснок", "масло", "мука",
    "яйцо", "молоко", "сметана", "творог", "сахар", "вода", "мясо", "говядина", "свинина", "курица",
    "рыба", "грибы", "укроп", "петрушка", "лавровый", "лист", "томат", "огурец", "рис", "гречка",
    "варить", "жарить", "тушить", "запекать", "нарезать", "смешать", "добавить", "посолить", "остудить",
    "подавать", "минут", "часа", "до", "готовности", "на", "медленном", "огне", "в", "духовке", "с",
    "Борщ", "Щи", "Суп", "Каша", "Пирог", "Блины", "Котлеты", "Салат", "Соус", "Жаркое",
    "salt", "pepper", "butter", "flour", "Sauce", "Soup", "bake", "boil", "stir", "serve",
    "Ёлочка", "ёрш", "Грибной", "Овощной", "Летний", "Зимний", "домашний", "бабушкин", "быстрый", "постный",
    "шафран", "трюфель", "lime",
};
// Leaves out the last three entries, so an index below it is a common word and kCommonWords + 0, 1
// or 2 is a rare one. New common words must go before those three.
constexpr int kCommonWords = int(std::size(kWords)) - 3;
// The rare words in a letter case other than the table's, so a match depends on folding Cyrillic
// as well as Latin letters. The single spaces matter too: SearchAgainstRipgrep splits on them to
// make one pattern per word.
const QString kQuery = QStringLiteral("ШАФРАН Трюфель LIME");

// Words drawn with repeats from the table. The separator goes only between words, so a count of 0
// gives an empty string and a count of 1 has no separator.
QString Words(QRandomGenerator& rng, int count, const char* separator)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += QLatin1String(separator);
        // One word in 2,000 is a rare one.
        const int index = rng.bounded(2000) == 0 ? kCommonWords + rng.bounded(3) : rng.bounded(kCommonWords);
        text += QString::fromUtf8(kWords[index]);
    }
    return text;
}

// Makes exactly nRecipes recipes, filling books of up to 50 chapters with up to 1,000 recipes
// each. 100,000 recipes thus make 2 books and 1,000,000 make 20; other counts end in a chapter
// that is only part full.
void Fill(RcpBookList& books, int nRecipes)
{
    // The seed is fixed, so the same count gives the same collection in each run of the program
    // and timings can be compared.
    QRandomGenerator rng(1251);
    const int perChapter = 1000;
    int made = 0;
    for (int b = 0; made < nRecipes; ++b) {
        RcpBookNode* book = books.InsertNew(nullptr, false);
        book->m_strName = QStringLiteral("Книга %1").arg(b);
        for (int c = 0; c < 50 && made < nRecipes; ++c) {
            RcpBookNode* chapter = book->m_chapters.InsertNew(nullptr, false);
            chapter->m_strName = QStringLiteral("Глава %1").arg(c);
            for (int r = 0; r < perChapter && made < nRecipes; ++r, ++made) {
                RecipeNode* recipe = chapter->m_recipes.InsertNew(nullptr, false);
                recipe->m_strName = Words(rng, 2 + rng.bounded(3), " ");
                recipe->m_strIngredients = Words(rng, 5 + rng.bounded(6), ", ");
                recipe->m_strMethod = Words(rng, 10 + rng.bounded(15), " ");
                // The count runs from 0 to 4, so some recipes have empty notes; the export still
                // writes a line for them.
                recipe->m_strNotes = Words(rng, rng.bounded(5), " ");
                // Ratings run from -2 to 2.
                recipe->m_nRating = qint16(rng.bounded(5) - 2);
            }
        }
    }
}

// Every recipe as four UTF-8 lines, line breaks inside a text as spaces.
bool WriteUtf8Export(const RcpBookList& books, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A std::function because the lambda calls itself for nested chapters. Chapters are written
    // before the recipes of the book that holds them, and each level gathers its own recipes into
    // one buffer and one write.
    std::function<void(const RcpBook&)> write = [&](const RcpBook& book) {
        for (const RcpBookNode* chapter = book.m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
            write(*chapter);
        QByteArray bytes;
        for (const RecipeNode* r = book.m_recipes.m_pHead; r; r = r->m_pNext) {
            for (const RcpText* text : {&r->m_strName, &r->m_strIngredients, &r->m_strMethod, &r->m_strNotes}) {
                text->AppendUtf8(bytes);
                bytes += '\n';
            }
        }
        file.write(bytes);
    };
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        write(*book);
    return file.error() == QFileDevice::NoError;
}

// Processor time of this process and of its finished children, in ms. On a
// busy machine the wall clock counts time spent waiting for a core; this does
// not, so both are shown.
double CpuMs()
{
    double ms = 0;
    // RUSAGE_CHILDREN covers only children that have ended and been waited for. User and system
    // time are added: 1 s and 250,000 µs come to 1,250 ms.
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        ms += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    return ms;
}

// The huge starting values let the first run replace them through std::min.
struct Timing {
    double wallMs = 1e100;
    double cpuMs = 1e100;
};

// after, if given, runs untimed after each run.
Timing BestOfThree(const std::function<void()>& run, const std::function<void()>& after = {})
{
    Timing best;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = CpuMs();
        run();
        // The two minimums are kept apart, so the wall time and the processor time reported may
        // come from different runs.
        best.wallMs = std::min(best.wallMs, timer.nsecsElapsed() / 1e6);
        best.cpuMs = std::min(best.cpuMs, CpuMs() - cpuStart);
        if (after)
            after();
    }
    return best;
}

// The same words go into all four text fields. Sorting is off so that the figure holds no sort
// time that ripgrep does not have either.
SearchCriteria AnyFieldQuery()
{
    SearchCriteria crit;
    crit.SetTexts(kQuery, kQuery, kQuery, kQuery);
    crit.m_bSortResults = false;
    return crit;
}

void SearchAgainstRipgrep(const QString& dir)
{
    RcpBookList books;
    Fill(books, 1000000);
    const QString exportPath = dir + QStringLiteral("/recipes.txt");
    if (!WriteUtf8Export(books, exportPath)) {
        std::printf("cannot write %s\n", qPrintable(exportPath));
        return;
    }
    std::printf("1,000,000 recipes; UTF-8 export %.0f MB; words \"%s\" in any field, case ignored\n",
                QFile(exportPath).size() / 1e6, qPrintable(kQuery));

    qint32 found = 0;
    const Timing search = BestOfThree([&] {
        // The criteria are made anew for each run, since the search leaves its count in m_nFound
        // of this object. They are declared before the search that uses them and so outlive it.
        SearchCriteria crit = AnyFieldQuery();
        RecipeSearch search(crit, QStringLiteral("SearchResults"));
        search.SearchBooks(books);
        found = crit.m_nFound;
    });
    std::printf("  search, in memory        %8.1f ms wall %8.1f ms processor  (%d recipes found)\n",
                search.wallMs, search.cpuMs, found);

    QByteArray rgCount;
    // The arguments become -i -c -e ШАФРАН -e Трюфель -e LIME and the path. Several -e patterns
    // are alternatives: a line counts once if it holds one or more of them. As a recipe takes four
    // lines, the line count need not equal the number of recipes found.
    QStringList rgArgs{QStringLiteral("-i"), QStringLiteral("-c")};
    for (const QString& word : kQuery.split(QLatin1Char(' ')))
        rgArgs << QStringLiteral("-e") << word;
    rgArgs << exportPath;
    const Timing rg = BestOfThree([&] {
        QProcess rg;
        rg.start(QStringLiteral("rg"), rgArgs);
        // -1 waits without a time limit. The wait also collects the ended child, without which
        // CpuMs would not see ripgrep's processor time.
        rg.waitForFinished(-1);
        rgCount = rg.readAllStandardOutput().trimmed();
    });
    std::printf("  rg -i -c, export file    %8.1f ms wall %8.1f ms processor  (%s lines)\n",
                rg.wallMs, rg.cpuMs, rgCount.constData());
}

// The Search command's run with every recipe of a 100,000-recipe collection
// found: the search, the sort, the new window with its tree and the first
// paint of it.
void ResultsWindow(const QString& dir)
{
    RcpBookList books;
    Fill(books, 100000);
    const QString path = dir + QStringLiteral("/100k.tvl");
    WriteCollectionFile(path, books);

    for (bool bSort : {false, true}) {
        const Timing timing = BestOfThree([&] {
            // No texts are set, so every recipe is found. Both objects are destroyed inside the
            // lambda, so their clean-up is timed as well.
            SearchCriteria crit;
            crit.m_bSortResults = bSort;
            RecipeSearch search(crit, QStringLiteral("SearchResults"));
            search.SearchBooks(books);
            search.TakeResults();
        });
        std::printf("search and copy of 100,000 recipes, %-8s %8.1f ms wall %8.1f ms processor\n",
                    bSort ? "sorted:" : "unsorted:", timing.wallMs, timing.cpuMs);
    }
    // Must come before the application object: setPath affects only QSettings objects created
    // later. It keeps the run's INI settings in the temporary directory, away from the user's own.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir + QStringLiteral("/config"));
    CTarvelApp tarvel;
    tarvel.InitInstance({path});
    // Handles the events left over from opening the collection, so that the first timed search
    // does not pay for them.
    QApplication::processEvents();
    std::printf("results window with 100,000 found recipes (open, fill the tree, expand, paint)\n");
    for (bool bSort : {false, true}) {
        SearchCriteria& crit = tarvel.GetSearchCriteria();
        crit.m_bSortResults = bSort;
        // Each run searches the collection alone: its results window goes
        // before the next run.
        const Timing timing = BestOfThree(
            [&] {
                tarvel.RunSearch(crit);
                // Brings the pending layout and paint of the new window into the timed part.
                QApplication::processEvents();
            },
            [&] { tarvel.DestroyDocument(tarvel.GetDocuments().back().get()); });
        std::printf("  %-22s %8.1f ms wall %8.1f ms processor\n", bSort ? "sorted by name" : "in found order",
                    timing.wallMs, timing.cpuMs);
    }
    tarvel.OnAppExit();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    // With --window the slow comparison on 1,000,000 recipes is skipped and only the results
    // window cases run.
    const bool bWindowOnly = app.arguments().contains(QStringLiteral("--window"));
    if (!bWindowOnly)
        SearchAgainstRipgrep(dir.path());
    ResultsWindow(dir.path());
    return 0;
}
