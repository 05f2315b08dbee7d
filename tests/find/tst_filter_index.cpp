#include "find/FilterIndex.h"
#include "find/FindQuery.h"
#include "find/WordStemmer.h"
#include "model/CollectionEdit.h"

#include <QtTest>

// The filter's look through every text, on a collection large enough to be
// read by several threads at once.
class TestFilterIndex : public QObject
{
    Q_OBJECT
private slots:
    void scanOverThreadsKeepsTheTreeOrder_data();
    void scanOverThreadsKeepsTheTreeOrder();
};

void TestFilterIndex::scanOverThreadsKeepsTheTreeOrder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("every"); // the recipes found are every n-th
    QTest::addColumn<bool>("typos");
    QTest::newRow("ingredients") << "есть: картофель" << 7 << false;
    QTest::newRow("every text, a word form") << "картофель" << 7 << false;
    QTest::newRow("without") << "без: картофель" << 1 << false;
    QTest::newRow("a typo") << "картафель" << 7 << true;
}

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
    QVERIFY(index->Find(query, RecipeFinder::Scope::AllTexts, stemmer, &cancel).cancelled);
}

QTEST_APPLESS_MAIN(TestFilterIndex)
#include "tst_filter_index.moc"
