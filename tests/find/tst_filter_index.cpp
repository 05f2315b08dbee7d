/*
 * Checks that a search through a built index gives the same entries, in the same order, as a
 * search that reads the recipes. A collection is filled with recipes and wrapped in a
 * CollectionEdit, whose tree goes to FilterIndex::Take; Build then prepares the index and Find
 * answers a parsed query. Some tests go on to edit the tree, derive the next index from the
 * previous one and count the runs the two share. The reference is mostly a fresh index taken from
 * the same tree and left unbuilt, so edits must reach the tree before the two are compared.
 */
#include "find/FilterIndex.h"
#include "find/FindQuery.h"
#include "find/WordStemmer.h"
#include "model/CollectionEdit.h"
#include "model/Recipe.h"

#include "model/RcpExtras.h"

#include <QRandomGenerator>
#include <QThread>
#include <QtTest>

#include <thread>

namespace {

// A collection of many short recipes made of a few words in several forms,
// some tagged, with ingredient lines of one and of several words.
void FillRandom(RcpBookList& books, int count, quint32 seed)
{
    // Several words come in more than one case form or with letters such as ё and ù, so a query
    // like борщ also has to find борщи, and ragu has to find ragù.
    static const char* const words[] = {"борщ", "борщи", "картофель", "картофеля", "картошка", "лук", "луковица",
                                        "сметана", "сметаной", "говядина", "говядины", "масло", "сливочное",
                                        "растительное", "ragù", "ёжик", "pasta", "пасты", "соль", "украинский"};
    static const char* const tags[] = {"Суп", "быстро", "ужин на двоих", "Постное"};
    // The seed alone decides the recipes, so a failure can be repeated on the same collection.
    QRandomGenerator random(seed);
    const auto word = [&] { return QString::fromUtf8(words[random.bounded(int(std::size(words)))]); };
    // The upper bound is left out of the draw, hence most + 1: phrase(3) gives one to three words
    // and is not empty. A word may occur twice in a phrase.
    const auto phrase = [&](int most) {
        QStringList out;
        for (int i = random.bounded(1, most + 1); i > 0; --i)
            out << word();
        return out.join(QLatin1Char(' '));
    };
    RcpBookNode* book = nullptr;
    RcpBookNode* chapter = nullptr;
    for (int i = 0; i < count; ++i) {
        // A book with one chapter starts at 0, 5000, 10000 and so on, so 30000 recipes make six
        // books. The first pass has to enter here, as book and chapter are null until then.
        if (i % 5000 == 0) {
            book = books.InsertNew(nullptr, false);
            book->m_strName = QStringLiteral("Книга %1").arg(i);
            chapter = book->m_chapters.InsertNew(nullptr, false);
            chapter->m_strName = QStringLiteral("Глава");
        }
        // Recipe 0 goes straight into the book, 1 and 2 into its chapter, and so on, so both
        // depths of the tree hold recipes.
        RcpBook& into = i % 3 ? *chapter : *book;
        RecipeNode* recipe = into.m_recipes.InsertNew(nullptr, false);
        recipe->m_strName = phrase(3);
        QStringList lines;
        // Between none and three lines; with none, and no separator added below, the ingredients
        // stay empty.
        for (int l = random.bounded(0, 4); l > 0; --l)
            lines << QStringLiteral("%1 г %2").arg(random.bounded(1, 500)).arg(phrase(2));
        if (random.bounded(10) == 0)
            lines << QStringLiteral("---");
        recipe->m_strIngredients = lines.join(QStringLiteral("\r\n"));
        if (random.bounded(2))
            recipe->m_strMethod = phrase(6);
        if (random.bounded(4) == 0)
            recipe->m_strNotes = phrase(2);
        if (random.bounded(3) == 0) {
            RcpRecipeExtras extras;
            extras.m_tags << QString::fromUtf8(tags[random.bounded(int(std::size(tags)))]);
            recipe->SetExtras(std::move(extras));
        }
    }
}

// What the postings answer, next to what reading every recipe answers.
void CompareWithScan(const CollectionFolder& root, const FilterIndex& built, const QString& typed,
                     RecipeFinder::Scope scope)
{
    WordStemmer stemmer;
    const FindQuery query = FindQuery::Parse(typed, stemmer, true);
    // Build is not called on this index, so its Find has to read the recipes. It is taken anew for
    // each comparison and therefore shows the tree as it is now.
    const std::shared_ptr<FilterIndex> unbuilt = FilterIndex::Take(root);
    const FilterIndex::Result read = unbuilt->Find(query, scope, stemmer);
    const FilterIndex::Result looked = built.Find(query, scope, stemmer);
    // A failed check returns from this helper and not from the test that called it: the caller
    // goes on, though the test is still marked as failed. The sizes come first because QCOMPARE
    // prints both numbers, which the QVERIFY of the whole vectors does not.
    QCOMPARE(looked.typos, read.typos);
    QCOMPARE(looked.entries.size(), read.entries.size());
    QVERIFY(looked.entries == read.entries);
}

} // namespace

// The filter's look through every text, on a collection large enough to be
// read by several threads at once.
class TestFilterIndex : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls the slot ending in _data first, then runs its namesake once for each row added
    // there.
    void scanOverThreadsKeepsTheTreeOrder_data();
    void scanOverThreadsKeepsTheTreeOrder();
    void postingsAnswerAsReading_data();
    void postingsAnswerAsReading();
    void changeRebuildsOnlyItsRun();
    void rowChangedInPlaceReadsOneRun();
    void recipesRemovedAndInsertedKeepThePicture();
    void namesAnswerWhileTheTextsAreBuilt();
};

void TestFilterIndex::scanOverThreadsKeepsTheTreeOrder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("every"); // the recipes found are every n-th
    QTest::addColumn<bool>("typos");
    QTest::newRow("ingredients") << "есть: картофель" << 7 << false;
    QTest::newRow("every text, a word form") << "картофель" << 7 << false;
    // Here 1 is not a step: it marks the opposite set, the recipes whose number is not a multiple
    // of 7.
    QTest::newRow("without") << "без: картофель" << 1 << false;
    QTest::newRow("a typo") << "картафель" << 7 << true;
}

// Recipes 0, 7, 14 and so on contain картофеля and the others an onion, so the answer can be
// worked out without a search. The expected entry numbers equal the loop counter because the
// collection is one book without chapters, filled in order.
void TestFilterIndex::scanOverThreadsKeepsTheTreeOrder()
{
    QFETCH(QString, typed);
    QFETCH(int, every);
    QFETCH(bool, typos);
    // Enough recipes for several parts, not a multiple of their number.
    const int count = int(FilterIndex::kEntriesPerThread) * 3 + 777;
    RcpBookList books;
    RcpBookNode* book = books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Книга");
    for (int i = 0; i < count; ++i) {
        RecipeNode* recipe = book->m_recipes.InsertNew(nullptr, false);
        recipe->m_strName = QStringLiteral("Рецепт %1").arg(i);
        recipe->m_strIngredients = i % 7 == 0 ? QStringLiteral("300 г картофеля\r\nсоль") : QStringLiteral("1 луковица");
    }
    CollectionEdit edit(books);
    const std::shared_ptr<FilterIndex> index = FilterIndex::Take(edit.Root());
    index->Build();
    WordStemmer stemmer;
    const FindQuery query = FindQuery::Parse(typed, stemmer);
    const FilterIndex::Result result = index->Find(query, RecipeFinder::Scope::AllTexts, stemmer);
    QVERIFY(!result.cancelled);
    QCOMPARE(result.typos, typos);
    std::vector<std::uint32_t> expected;
    // With every at 7 both sides agree for i = 0, 7, 14; with 1 they agree for 1 to 6, 8 to 13 and
    // so on.
    for (int i = 0; i < count; ++i)
        if ((every == 1) == (i % 7 != 0))
            expected.push_back(std::uint32_t(i));
    if (every == 7) {
        expected.clear();
        for (int i = 0; i < count; i += 7)
            expected.push_back(std::uint32_t(i));
    }
    QCOMPARE(result.entries.size(), expected.size());
    QVERIFY(result.entries == expected);

    // Asked to stop, every part stops and nothing is taken for found.
    std::atomic<bool> cancel{true};
    // The flag is set before the call, so the outcome does not depend on timing. The search above
    // passes no flag and must report that it was not cancelled.
    QVERIFY(index->Find(query, RecipeFinder::Scope::AllTexts, stemmer, &cancel).cancelled);
}

void TestFilterIndex::postingsAnswerAsReading_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("allTexts");
    // No expected answers are listed, as the test takes them from the scan. The texts range over
    // single letters, cut-off words, case forms, typos, tags, ingredient lists after есть: and
    // без:, words found nowhere and bare numbers.
    const char* const typed[] = {
        "б", "бор", "борщ", "борщи", "картошку", "картофель лук", "ragu", "ежик", "ЁЖИК", "pas", "сметанв",
        "картафель", "говядинв лук", "луко", "#суп", "#у", "#ужин на", "#бястро", "есть: картофель",
        "есть: картофель, лук", "есть: масло сливочное", "есть: сливочное масло, соль", "есть: картафеля",
        "без: говядина", "без: масло растительное", "борщ без: говядина", "есть: лук без: сметана",
        "украинский #постное", "zzz", "есть: zzz", "без: zzz", "1", "300"};
    for (const char* text : typed) {
        // Each text makes two rows, such as "борщ names" and "борщ all", since a word absent from
        // the names may still stand in another text.
        for (const bool allTexts : {false, true})
            QTest::newRow(QStringLiteral("%1 %2").arg(QString::fromUtf8(text), allTexts ? "all" : "names").toUtf8())
                << QString::fromUtf8(text) << allTexts;
    }
}

void TestFilterIndex::postingsAnswerAsReading()
{
    QFETCH(QString, typed);
    QFETCH(bool, allTexts);
    // More recipes than a run holds.
    static RcpBookList books;
    // The first row fills these statics and the later rows reuse them, which holds as long as no
    // row edits the tree. built is declared after edit and so destroyed before it, which keeps the
    // index from outliving the tree it was taken from.
    static std::unique_ptr<CollectionEdit> edit;
    static std::shared_ptr<FilterIndex> built;
    if (!built) {
        FillRandom(books, int(FilterIndex::kMaxSegment) + 5000, 7);
        edit = std::make_unique<CollectionEdit>(books);
        built = FilterIndex::Take(edit->Root());
        built->Build(true);
        // With a single run, the joining of answers from several runs would go untested.
        QVERIFY(built->Segments().size() > 1);
    }
    CompareWithScan(edit->Root(), *built, typed,
                    allTexts ? RecipeFinder::Scope::AllTexts : RecipeFinder::Scope::Name);
}

// Makes one edit after another in the same tree, so each starts from what the earlier ones left.
// After an edit the next index is taken with the previous one as second argument, built, checked
// for the number of runs shared and compared with a scan.
void TestFilterIndex::changeRebuildsOnlyItsRun()
{
    RcpBookList books;
    // The changes are made in the last book, after the first run ends
    // (runs are at most kMaxSegment long), so at least that run is left as
    // it was wherever the others end.
    FillRandom(books, int(FilterIndex::kMaxSegment) + 15000, 11);
    CollectionEdit edit(books);
    std::shared_ptr<FilterIndex> index = FilterIndex::Take(edit.Root());
    index->Build(true);
    CollectionFolder& book = *edit.Root().m_chapters.back();
    CollectionFolder& chapter = *book.m_chapters[0];
    Recipe changed;
    changed.m_strName = QStringLiteral("Жаркое");
    changed.m_strIngredients = QStringLiteral("2 луковицы\nсметана");
    // A folder's rows list its chapters before its recipes, so ChapterCount() + 2 is the third
    // recipe of the book. Over 15000 recipes make at least four books, so row 2 of the root
    // exists.
    const std::function<void()> changes[] = {
        [&] { QVERIFY(edit.Rename(chapter, 10, QStringLiteral("Борщ переименованный"))); },
        [&] { QVERIFY(edit.ChangeRecipe(chapter, 11, changed)); },
        [&] { QVERIFY(edit.Delete(book, book.ChapterCount() + 2)); },
        [&] { QVERIFY(edit.AddRecipe(chapter, changed)); },
        [&] { QVERIFY(edit.MoveRow(chapter, 5, book, book.RowCount())); },
        [&] { QVERIFY(edit.Rename(edit.Root(), 2, QStringLiteral("Другая книга"))); },
    };
    const auto check = [&](FilterIndex& next) {
        next.Build(true);
        // A change touches one run, a move two; the others are shared.
        QVERIFY2(next.SharedSegments() + 2 >= next.Segments().size(),
                 qPrintable(QStringLiteral("%1 of %2").arg(next.SharedSegments()).arg(next.Segments().size())));
        // With two runs in total the check above passes even if none is shared, as 0 + 2 >= 2.
        // This one rules that out.
        QVERIFY(next.SharedSegments() > 0);
        for (const char* typed : {"жаркое", "борщ переименованный", "есть: луковица, сметана", "лук"})
            CompareWithScan(edit.Root(), next, QString::fromUtf8(typed), RecipeFinder::Scope::AllTexts);
    };
    for (const auto& change : changes) {
        change();
        std::shared_ptr<FilterIndex> next = FilterIndex::Take(edit.Root(), index);
        // The test lets go of the old index before the build, so the new one has to keep alive by
        // itself whatever it takes over.
        index.reset();
        check(*next);
        index = std::move(next);
    }
    // The same through the pictures made from the change alone.
    const int row = chapter.ChapterCount() + 4;
    // RecipesRemoved is called before the tree is edited, while the rows still stand for the
    // recipes about to go. The range includes its last row, so this is two recipes. Both deletions
    // below name the same row because the first moves the next recipe up into it.
    std::shared_ptr<FilterIndex> removed = FilterIndex::RecipesRemoved(index, chapter, row, row + 1);
    QVERIFY(removed);
    QVERIFY(edit.Delete(chapter, row));
    QVERIFY(edit.Delete(chapter, row));
    check(*removed);
    QVERIFY(edit.AddRecipe(chapter, changed));
    // RecipesInserted, in contrast, is called after the edit. The recipe was added at the end of
    // the chapter, so its row is RowCount() - 1, given as both ends of the range.
    std::shared_ptr<FilterIndex> inserted =
        FilterIndex::RecipesInserted(removed, chapter, chapter.RowCount() - 1, chapter.RowCount() - 1);
    QVERIFY(inserted);
    check(*inserted);
}

void TestFilterIndex::rowChangedInPlaceReadsOneRun()
{
    RcpBookList books;
    FillRandom(books, 30000, 13);
    CollectionEdit edit(books);
    std::shared_ptr<FilterIndex> index = FilterIndex::Take(edit.Root());
    index->Build(true);
    // The 30000 recipes make six books; index 4 is the fifth, with recipes 20000 to 24999.
    CollectionFolder& book = *edit.Root().m_chapters[4];
    CollectionFolder& chapter = *book.m_chapters[0];
    Recipe changed;
    changed.m_strName = QStringLiteral("Жаркое");
    changed.m_strMethod = QStringLiteral("тушить со сметаной");
    RcpRecipeExtras tags;
    tags.m_tags << QStringLiteral("Праздничное");
    // One edit and what is expected of it: make changes the tree, while parent and row tell
    // FilterIndex::Changed where.
    struct Change {
        std::function<bool()> make;
        CollectionFolder* parent;
        int row;
        size_t rebuilt; // runs read again
    };
    // The first three entries change recipes. Row 0 of book is its chapter and row 1 of the root
    // is the second book, so the last two rename folders.
    const Change changes[] = {
        {[&] { return edit.Rename(chapter, 7, QStringLiteral("Борщ переименованный")); }, &chapter, 7, 1},
        {[&] { return edit.ChangeRecipe(book, book.ChapterCount() + 3, changed); }, &book, book.ChapterCount() + 3, 1},
        {[&] { return edit.ChangeRecipeExtras(chapter, 9, &tags); }, &chapter, 9, 1},
        {[&] { return edit.Rename(book, 0, QStringLiteral("Глава вторая")); }, &book, 0, 0},
        {[&] { return edit.Rename(edit.Root(), 1, QStringLiteral("Книга вторая")); }, &edit.Root(), 1, 0},
    };
    for (const Change& change : changes) {
        QVERIFY(change.make());
        // The tree must hold the new content before this call, and the row must still be where
        // index has it.
        std::shared_ptr<FilterIndex> next = FilterIndex::Changed(index, *change.parent, change.row);
        QVERIFY(next);
        // A folder renamed leaves every run's postings as they were.
        QCOMPARE(next->AreTextsBuilt(), change.rebuilt == 0);
        next->Build(true);
        // The count is exact here: with one run of eight read again, seven must be shared.
        if (change.rebuilt)
            QCOMPARE(next->SharedSegments() + change.rebuilt, next->Segments().size());
        for (const char* typed : {"жаркое", "борщ переименованный", "сметаной", "#праздничное", "лук"})
            CompareWithScan(edit.Root(), *next, QString::fromUtf8(typed), RecipeFinder::Scope::AllTexts);
        // The folders shown on the way carry their names as they are now.
        const std::shared_ptr<FilterIndex> fresh = FilterIndex::Take(edit.Root());
        QCOMPARE(next->Folders().size(), fresh->Folders().size());
        for (size_t f = 0; f < fresh->Folders().size(); ++f)
            QCOMPARE(next->Folders()[f].name.ToString(), fresh->Folders()[f].name.ToString());
        index = std::move(next);
    }
    // A row the picture does not hold where it says is left to a new picture.
    QVERIFY(edit.Delete(chapter, 2));
    // Row 2 now holds the recipe that was in row 3, while index still has the deleted one there,
    // so the result is null.
    QVERIFY(!FilterIndex::Changed(index, chapter, 2));
}

void TestFilterIndex::recipesRemovedAndInsertedKeepThePicture()
{
    RcpBookList books;
    FillRandom(books, 30000, 17);
    CollectionEdit edit(books);
    // These pointers are gathered once and used to the end, which works because the steps below
    // edit recipes and leave the folders in place.
    std::vector<CollectionFolder*> folders;
    for (const auto& book : edit.Root().m_chapters) {
        folders.push_back(book.get());
        for (const auto& chapter : book->m_chapters)
            folders.push_back(chapter.get());
    }
    // An empty chapter, recipes put in and taken out of it again.
    RcpBookNode* empty = edit.AddChapter(*folders.front(), QStringLiteral("Пустая"));
    // FolderOf turns the node that AddChapter returns into the folder type of the edited tree.
    // That makes 13 folders: six books, six chapters and the empty one.
    folders.push_back(edit.FolderOf(empty));
    std::shared_ptr<FilterIndex> index = FilterIndex::Take(edit.Root());
    index->Build(true);
    QRandomGenerator random(5);
    Recipe added;
    added.m_strIngredients = QStringLiteral("луковица\nсметана");
    for (int step = 0; step < 300; ++step) {
        CollectionFolder& folder = *folders[size_t(random.bounded(int(folders.size())))];
        const int recipes = int(folder.m_recipes.size());
        std::shared_ptr<FilterIndex> next;
        // A folder without recipes gets an insertion, as it has nothing to remove.
        if (recipes > 0 && random.bounded(2)) {
            const int row = folder.ChapterCount() + random.bounded(recipes);
            // A removal is passed on before the tree is edited, an insertion below after it. The
            // other way round, the row would stand for a different recipe or for none.
            next = FilterIndex::RecipesRemoved(index, folder, row, row);
            QVERIFY(edit.Delete(folder, row));
        } else {
            added.m_strName = QStringLiteral("Жаркое %1").arg(step);
            // The bound is recipes + 1 so that at can equal recipes, which puts the new one last.
            const int at = random.bounded(recipes + 1);
            auto recipe = std::make_unique<RecipeNode>();
            recipe->CopyFrom(added);
            QVERIFY(edit.InsertRecipe(folder, at, std::move(recipe)));
            next = FilterIndex::RecipesInserted(index, folder, folder.ChapterCount() + at, folder.ChapterCount() + at);
        }
        QVERIFY2(next, qPrintable(QStringLiteral("step %1").arg(step)));
        index = std::move(next);
        // The comparison runs at steps 49, 99 and so on up to 299, so fifty indexes are derived
        // one from another before the next Build.
        if (step % 50 != 49)
            continue;
        index->Build(true);
        const std::shared_ptr<FilterIndex> fresh = FilterIndex::Take(edit.Root());
        QCOMPARE(index->EntryCount(), fresh->EntryCount());
        // Search results are entry numbers, so the same number must lead to the same record and
        // folder in both indexes.
        for (std::uint32_t e = 0; e < fresh->EntryCount(); ++e) {
            QVERIFY(index->EntryAt(e).record == fresh->EntryAt(e).record);
            QCOMPARE(index->EntryAt(e).folder, fresh->EntryAt(e).folder);
        }
        // A recipe more or less shifts the first entry of the folders after it; a missed shift
        // shows up here.
        for (size_t f = 0; f < fresh->Folders().size(); ++f)
            QCOMPARE(index->Folders()[f].firstEntry, fresh->Folders()[f].firstEntry);
        for (const char* typed : {"жаркое", "есть: луковица, сметана", "борщ"})
            CompareWithScan(edit.Root(), *index, QString::fromUtf8(typed), RecipeFinder::Scope::AllTexts);
    }
}

// While a second thread builds the texts, the main thread asks for the names again. That call must
// return without waiting for the other build; had it waited, AreTextsBuilt would already be true.
void TestFilterIndex::namesAnswerWhileTheTextsAreBuilt()
{
    RcpBookList books;
    FillRandom(books, int(FilterIndex::kMaxSegment) + 5000, 19);
    CollectionEdit edit(books);
    const std::shared_ptr<FilterIndex> index = FilterIndex::Take(edit.Root());
    index->Build(false);
    std::thread texts([&] { index->Build(true); });
    // The other texts take far longer than this to index: the build has
    // begun, and holds the picture's build until it ends.
    QThread::msleep(5);
    index->Build(false);
    // The value is read before join but checked after it: a failed QVERIFY returns at once, and
    // destroying a thread that is still joinable ends the program.
    const bool builtMeanwhile = index->AreTextsBuilt();
    texts.join();
    QVERIFY(!builtMeanwhile);
    QVERIFY(index->AreTextsBuilt());
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_APPLESS_MAIN(TestFilterIndex)
#include "tst_filter_index.moc"
