#include "find/RecipeDuplicates.h"

#include <QtTest>

#include <random>
#include <thread>
#include <utility>
#include <vector>

// The finder of near-duplicates stopped part way: by its progress hook or
// from another thread, while the recipes are added, while the bands are
// compared and while the groups are made.
class TestRecipeDuplicates : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cancelStopsTheWorkWhereItIs_data();
    void cancelStopsTheWorkWhereItIs();
    void typoForgivenByTheWordsSize_data();
    void typoForgivenByTheWordsSize();

private:
    // Names and ingredients of many recipes alike enough to share bands,
    // several batches of them.
    std::vector<std::pair<QString, QString>> m_recipes;
};

void TestRecipeDuplicates::initTestCase()
{
    const char* const dishes[] = {"Борщ", "Щи", "Плов", "Рагу", "Пирог", "Салат", "Суп", "Каша"};
    const char* const kinds[] = {"домашний", "постный", "летний", "быстрый"};
    const char* const items[] = {"свёкла", "картофель", "морковь", "лук репчатый", "капуста", "сметана",
                                 "говядина", "мука", "яйца", "масло сливочное", "чеснок", "укроп",
                                 "рис", "гречка", "творог", "изюм", "фасоль", "сыр твёрдый"};
    std::mt19937 random(11);
    for (int i = 0; i < 20000; ++i) {
        QString ingredients;
        const int lines = 4 + int(random() % 5);
        for (int l = 0; l < lines; ++l)
            ingredients += QStringLiteral("%1 г %2\r\n")
                               .arg(1 + random() % 500)
                               .arg(QString::fromUtf8(items[random() % std::size(items)]));
        m_recipes.emplace_back(QString::fromUtf8(dishes[random() % std::size(dishes)]) + QLatin1Char(' ')
                                   + QString::fromUtf8(kinds[random() % std::size(kinds)]),
                               ingredients);
    }
}

void TestRecipeDuplicates::cancelStopsTheWorkWhereItIs_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("fromAnotherThread");
    QTest::newRow("never") << QString() << false;
    QTest::newRow("adding, by the hook") << QStringLiteral("adding") << false;
    QTest::newRow("adding, from another thread") << QStringLiteral("adding") << true;
    QTest::newRow("comparing, by the hook") << QStringLiteral("comparing") << false;
    QTest::newRow("comparing, from another thread") << QStringLiteral("comparing") << true;
    QTest::newRow("grouping, from another thread") << QStringLiteral("grouping") << true;
}

void TestRecipeDuplicates::cancelStopsTheWorkWhereItIs()
{
    QFETCH(QString, stage);
    QFETCH(bool, fromAnotherThread);
    const qint64 count = qint64(m_recipes.size());
    RecipeDuplicates duplicates;
    bool cancelled = false;
    int reportsAfter = 0;
    bool sawAdding = false;
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
    duplicates.SetProgress([&](qint64 done, qint64 total) {
        if (cancelled) {
            ++reportsAfter;
            return false;
        }
        sawAdding = sawAdding || total < 0;
        lastDone = done;
        lastTotal = total;
        const bool reached = stage == QLatin1String("adding") ? total < 0
            : stage == QLatin1String("comparing")             ? total > 0 && done >= total / 2
            : stage == QLatin1String("grouping")              ? total > 0 && done >= total - count && done < total
                                                              : false;
        if (!reached)
            return true;
        cancelled = true;
        if (!fromAnotherThread)
            return false;
        std::thread([&duplicates] { duplicates.Cancel(); }).join();
        return true;
    });
    Recipe recipe;
    for (const auto& [name, ingredients] : m_recipes) {
        recipe.m_strName = name;
        recipe.m_strIngredients = ingredients;
        duplicates.Add(recipe);
    }
    const std::optional<std::vector<RecipeDuplicates::Group>> groups = duplicates.Groups();

    if (stage.isEmpty()) {
        // The fixture reaches every stage, and the progress its end.
        QVERIFY(groups && !groups->empty());
        QVERIFY(sawAdding);
        QCOMPARE(lastDone, lastTotal);
        QVERIFY(lastTotal > count);
        return;
    }
    QVERIFY(cancelled);
    // Nothing found is reported as the groups, and nothing is done that
    // would be reported.
    QVERIFY(!groups);
    QCOMPARE(reportsAfter, 0);
    QVERIFY(duplicates.IsCancelled());
    QVERIFY(!duplicates.Groups());
}

void TestRecipeDuplicates::typoForgivenByTheWordsSize_data()
{
    QTest::addColumn<int>("letters");
    QTest::addColumn<bool>("forgiven");
    QTest::newRow("3") << 3 << false;
    QTest::newRow("4") << 4 << true;
    QTest::newRow("64") << 64 << true;
    // A run of letters this long is matched whole or not at all, so that
    // two damaged texts take no longer to compare than to read.
    QTest::newRow("65") << 65 << false;
    QTest::newRow("30000") << 30000 << false;
}

void TestRecipeDuplicates::typoForgivenByTheWordsSize()
{
    QFETCH(int, letters);
    QFETCH(bool, forgiven);
    // Letters without a vowel, which the stemmer leaves whole, one of them
    // struck in the copy.
    QString word(letters, u'ж');
    QString typo = word;
    typo[letters / 2] = u'ш';
    Recipe a;
    a.m_strName = QStringLiteral("Пирог");
    a.m_strIngredients = QStringLiteral("мука\r\nсахар\r\n") + word;
    Recipe b;
    b.m_strName = a.m_strName;
    b.m_strIngredients = QStringLiteral("мука\r\nсахар\r\n") + typo;
    const double similarity = RecipeDuplicates::Similarity(a, b);
    QCOMPARE(similarity, forgiven ? 1.0 : 0.75 * 2 / 4 + 0.25);
}

QTEST_GUILESS_MAIN(TestRecipeDuplicates)
#include "tst_recipe_duplicates.moc"
