#include "model/ModelFixtures.h"

#include "cli/CliCommands.h"
#include "support/CliRun.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Each entry of the JSON list in one line: "group/item: min-max unit ×sources",
// "-" for no amount or no unit.
QStringList Entries(const QByteArray& json)
{
    QStringList entries;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    for (const QJsonValue& group : doc.object().value("groups").toArray()) {
        for (const QJsonValue& value : group.toObject().value("items").toArray()) {
            const QJsonObject item = value.toObject();
            QString amount = "-";
            if (item.value("amount").isObject()) {
                const QJsonObject a = item.value("amount").toObject();
                amount = QString::number(a.value("min").toDouble());
                if (a.value("max").toDouble() != a.value("min").toDouble())
                    amount += '-' + QString::number(a.value("max").toDouble());
            }
            const QString unit = item.value("unit").isString() ? item.value("unit").toString() : QString("-");
            entries << QString("%1/%2: %3 %4 ×%5")
                           .arg(group.toObject().value("name").toString(), item.value("item").toString(), amount,
                                unit)
                           .arg(item.value("from").toArray().size());
        }
    }
    return entries;
}

} // namespace

class TestShoppingCli : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_strCollection;

    // One book of recipes "1", "2", ..., each with the lines given (split at "|").
    QString Collection(const QStringList& recipes, const QString& notes = QString())
    {
        RcpBookList books;
        RcpBookNode* book = AddBook(books, "Книга");
        for (int i = 0; i < recipes.size(); ++i) {
            RecipeNode* recipe = AddRecipe(*book, QString::number(i + 1));
            recipe->m_strIngredients = QString(recipes[i]).replace('|', "\r\n");
            recipe->m_strNotes = notes;
        }
        const QString path = m_dir.filePath(QString("set%1.tvl").arg(++m_nFiles));
        WriteCollectionFile(path, books);
        return path;
    }
    int m_nFiles = 0;

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        RcpBookList books;
        RcpBookNode* soups = AddBook(books, "Супы");
        RecipeNode* borscht = AddRecipe(*AddBook(soups->m_chapters, "Горячие"), "Борщ");
        borscht->m_strIngredients = "Свёкла — 2 шт.\r\nМука — 300 г\r\nСоль — по вкусу";
        borscht->m_strNotes = "Выход: 4 порции";
        AddRecipe(*soups, "Щи")->m_strIngredients = "2 стакана муки\r\nСвёкла — 1 шт.\r\nСыр — 2 стакана";
        AddRecipe(*soups, "Окрошка")->m_strIngredients = "Сыр — 100 г";
        m_strCollection = m_dir.filePath("soups.tvl");
        WriteCollectionFile(m_strCollection, books);
    }

    // Recipe sets and the list they merge to, in the groups' order and by
    // name within a group.
    void mergesRecipeSets_data()
    {
        QTest::addColumn<QStringList>("recipes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("grams and kilos") << QStringList{"200 г сахара", "Сахар — 0,3 кг"}
                                         << QStringList{"бакалея/сахар: 500 g ×2"};
        QTest::newRow("spoons in the unit that gives a whole number")
            << QStringList{"1 ст. л. сахара", "1 ч. л. сахара", "Соль — 1 ст. л.|3 ч. л. соли"}
            << QStringList{"бакалея/сахар: 4 tsp ×2", "специи/соль: 2 tbsp ×2"};
        QTest::newRow("pieces with and without their unit")
            << QStringList{"2 шт. яиц", "3 яйца", "Яйцо — 1", "5 яиц"}
            << QStringList{"молочное/яйца: 11 piece ×4"};
        QTest::newRow("kinds apart without a density")
            << QStringList{"Сыр — 300 г", "Сыр — 2 стакана"}
            << QStringList{"молочное/сыр: 300 g ×1", "молочное/сыр: 2 glass ×1"};
        QTest::newRow("a volume weighed by the density table")
            << QStringList{"Мука — 300 г", "2 стакана муки"} << QStringList{"бакалея/мука: 540 g ×2"};
        QTest::newRow("a liquid measured by its volume")
            << QStringList{"Вода — 1 стакан", "100 г воды"} << QStringList{"прочее/вода: 300 ml ×2"};
        QTest::newRow("ranges at both ends")
            << QStringList{"2-3 ст. л. сметаны", "1 ст. л. сметаны"}
            << QStringList{"молочное/сметана: 3-4 tbsp ×2"};
        QTest::newRow("to taste once, beside an amount")
            << QStringList{"Соль по вкусу", "соль — по вкусу|щепотка соли", "Перец по вкусу"}
            << QStringList{"специи/перец: - - ×1", "специи/соль: 1 pinch ×1", "специи/соль: - - ×2"};
        QTest::newRow("butter and oil apart")
            << QStringList{"50 г масла сливочного", "Масло растительное — 2 ст. л.|сливочное масло 100 г"}
            << QStringList{"молочное/масло сливочное: 150 g ×2", "бакалея/масло растительное: 2 tbsp ×1"};
        QTest::newRow("an onion is onion, spring onion is not")
            << QStringList{"1 луковица", "Лук — 2 шт.|Лук зелёный — 1 пучок"}
            << QStringList{"овощи и фрукты/лук: 3 piece ×2", "овощи и фрукты/лук зелёный: 1 bunch ×1"};
        QTest::newRow("counts of other units apart")
            << QStringList{"2 зубчика чеснока", "Чеснок — 1 головка|1 зубчик чеснока"}
            << QStringList{"овощи и фрукты/чеснок: 3 clove ×2", "овощи и фрукты/чеснок: 1 head ×1"};
        QTest::newRow("english") << QStringList{"2 cups flour|2 eggs", "1 cup Flour|1 egg|salt to taste"}
                                 << QStringList{"молочное/eggs: 3 - ×2", "бакалея/flour: 3 cup ×2",
                                                "специи/salt: - - ×1"};
        QTest::newRow("unknown items under прочее, named as a line that writes the item first")
            << QStringList{"Для соуса:|2 ст. л. кунжута|* можно без него", "Кунжут — 1 ст. л."}
            << QStringList{"прочее/кунжут: 3 tbsp ×2"};
        QTest::newRow("what the reader is unsure of, as written")
            << QStringList{"яблоки 2 или 3", "Яблоки — 2 шт."}
            << QStringList{"овощи и фрукты/яблоки: 2 piece ×1", "овощи и фрукты/яблоки 2 или 3: - - ×1"};
    }
    void mergesRecipeSets()
    {
        QFETCH(QStringList, recipes);
        QFETCH(QStringList, expected);
        const CliResult result = Run({"--shopping-list", Collection(recipes), "--json"});
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.code, 0);
        QCOMPARE(Entries(result.out), expected);
    }

    // The recipes asked for by path, each scaled to the servings, a path
    // given twice counting twice; the sources name the recipe and the line.
    void choosesAndScalesRecipes()
    {
        const CliResult result = Run({"--shopping-list", m_strCollection, "--recipe", "Супы/Горячие/Борщ", "--recipe",
                                      "Супы/Щи", "--recipe", "Супы/Щи", "--servings", "8", "--json"});
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.code, 0);
        // Borscht for 8 instead of 4; cabbage soup has no servings and counts as written, twice.
        QCOMPARE(Entries(result.out),
                 QStringList({"овощи и фрукты/свёкла: 6 piece ×3", "молочное/сыр: 4 glass ×2",
                              "бакалея/мука: 1.08 kg ×3", "специи/соль: - - ×1"}));
        const QJsonObject beet = QJsonDocument::fromJson(result.out)
                                     .object()["groups"].toArray()[0].toObject()["items"].toArray()[0].toObject();
        QCOMPARE(beet["from"].toArray()[0].toObject(),
                 QJsonObject({{"recipe", "Супы/Горячие/Борщ"}, {"line", "Свёкла — 2 шт."}}));
    }

    // Text: the group's name, then a line per item with its parts joined.
    void writesText()
    {
        const CliResult result = Run({"--shopping-list", m_strCollection});
        QCOMPARE(result.code, 0);
        QCOMPARE(QString::fromUtf8(result.out), QString("Овощи и фрукты\n"
                                                        "  свёкла: 3 шт.\n"
                                                        "\n"
                                                        "Молочное\n"
                                                        "  сыр: 100 г + 2 стакана\n"
                                                        "\n"
                                                        "Бакалея\n"
                                                        "  мука: 540 г\n"
                                                        "\n"
                                                        "Специи\n"
                                                        "  соль: по вкусу\n"));
        const QString out = m_dir.filePath("list.txt");
        QCOMPARE(Run({"--shopping-list", m_strCollection, "-o", out}).code, 0);
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), result.out);
    }

    // A total as the text shows it is never less than the recipes need, and
    // what is counted in pieces is bought whole.
    void writesTotalsThatAreEnough_data()
    {
        QTest::addColumn<QStringList>("recipes");
        QTest::addColumn<QString>("line");
        QTest::newRow("spoons and a glass: a third of a spoon kept")
            << QStringList{"5 ст. л. сахара", "Сахар — 1 стакан"} << "сахар: 18⅓ ст. л.";
        QTest::newRow("a third past ten") << QStringList{"Сахар — 15⅓ ст. л."} << "сахар: 15⅓ ст. л.";
        QTest::newRow("up to the next fraction") << QStringList{"Сахар — 2,4 ч. л."} << "сахар: 2½ ч. л.";
        QTest::newRow("grams up") << QStringList{"Сыр — 100,2 г", "Сыр — 20 г"} << "сыр: 121 г";
        QTest::newRow("kilos up") << QStringList{"Мука — 1,231 кг"} << "мука: 1,24 кг";
        QTest::newRow("half an egg is a whole one") << QStringList{"Яйца — 4,5 шт."} << "яйца: 5 шт.";
        QTest::newRow("a merged count up") << QStringList{"Яйца — 4,25 шт.", "Яйца — 6 шт."} << "яйца: 11 шт.";
        QTest::newRow("cans") << QStringList{"Горошек — ½ банки", "Горошек — 1 банка"} << "горошек: 2 банки";
        QTest::newRow("what it is for, once")
            << QStringList{"Масло растительное для жарки", "масло растительное — для жарки|Зелень для подачи"}
            << "масло растительное: для жарки";
        QTest::newRow("to taste and what it is for")
            << QStringList{"Соль по вкусу", "Соль для посыпки"} << "соль: по вкусу, для посыпки";
        QTest::newRow("to taste alone") << QStringList{"Перец по вкусу"} << "перец: по вкусу";
        QTest::newRow("a range of cloves") << QStringList{"Чеснок — 1,5-2,5 зубчика"} << "чеснок: 2-3 зубчика";
    }
    void writesTotalsThatAreEnough()
    {
        QFETCH(QStringList, recipes);
        QFETCH(QString, line);
        const CliResult result = Run({"--shopping-list", Collection(recipes)});
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.code, 0);
        const QStringList lines = QString::fromUtf8(result.out).split('\n');
        QVERIFY2(lines.contains("  " + line), result.out.constData());
    }

    // In metric units every weight and volume is first what the recipe
    // pane shows in them, then added up.
    void writesMetricUnits_data()
    {
        QTest::addColumn<QStringList>("recipes");
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("metric");
        QTest::newRow("glasses of flour weighed") << QStringList{"2¼ стакана муки"} << "мука: 2¼ стакана"
                                                  << "мука: 270 г";
        QTest::newRow("spoons of sugar weighed")
            << QStringList{"1 ст. л. сахара", "Сахар — 2 ч. л."} << "сахар: 5 ч. л." << "сахар: 22 г";
        QTest::newRow("a liquid stays a volume") << QStringList{"Молоко — 1 стакан", "Молоко — ½ стакана"}
                                                 << "молоко: 1½ стакана" << "молоко: 300 мл";
        QTest::newRow("spoons of what has no density")
            << QStringList{"Кунжут — 2 ст. л."} << "кунжут: 2 ст. л." << "кунжут: 30 мл";
        QTest::newRow("cups") << QStringList{"2 cups flour"} << "flour: 2 cups" << "flour: 288 g";
        QTest::newRow("pieces stay pieces") << QStringList{"3 яйца"} << "яйца: 3 шт." << "яйца: 3 шт.";
    }
    void writesMetricUnits()
    {
        QFETCH(QStringList, recipes);
        QFETCH(QString, original);
        QFETCH(QString, metric);
        const QString collection = Collection(recipes);
        for (const auto& [units, line] : {std::pair{QString("original"), original}, std::pair{QString("metric"), metric}}) {
            const CliResult result = Run({"--shopping-list", collection, "--units", units});
            QCOMPARE(result.err, QByteArray());
            QCOMPARE(result.code, 0);
            QVERIFY2(QString::fromUtf8(result.out).split('\n').contains("  " + line), result.out.constData());
        }
    }

    void refusesWhatItCannotDo_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no such recipe") << QStringList{"--recipe", "Супы/Уха"} << 1
                                        << "soups.tvl has no recipe \"Супы/Уха\".";
        QTest::newRow("a book is no recipe") << QStringList{"--recipe", "Супы"} << 1 << "has no recipe \"Супы\".";
        QTest::newRow("servings not a number") << QStringList{"--servings", "много"} << 2
                                               << "--servings takes a number above 0";
        QTest::newRow("servings twice") << QStringList{"--servings", "2", "--servings", "3"} << 2
                                        << "--servings given more than once";
        QTest::newRow("empty path") << QStringList{"--recipe", ""} << 2 << "--recipe takes a path";
        QTest::newRow("units unknown") << QStringList{"--units", "imperial"} << 2
                                       << "--units takes original or metric, not imperial";
        QTest::newRow("output is the collection") << QStringList{"-o", "SELF"} << 2 << "is the collection file";
    }
    void refusesWhatItCannotDo()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        args.replaceInStrings("SELF", m_strCollection);
        const QString out = m_dir.filePath("untouched.txt");
        const CliResult result = Run(QStringList{"--shopping-list", m_strCollection} + args);
        QCOMPARE(result.code, code);
        QVERIFY2(QString::fromLocal8Bit(result.err).contains(message), result.err.constData());
        QCOMPARE(result.out, QByteArray());
    }

    // A file that is no collection says so and writes nothing, an old OUT
    // included.
    void leavesTheOutputOfAFailedRead()
    {
        const QString bad = m_dir.filePath("bad.tvl");
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a collection");
        file.close();
        const QString out = m_dir.filePath("old.txt");
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const CliResult result = Run({"--shopping-list", bad, "-o", out});
        QCOMPARE(result.code, 1);
        QCOMPARE(result.err, QByteArray("Unexpected file format.\n"));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }

    void listedInTheHelp()
    {
        const CliResult result = Run({"--help"});
        QCOMPARE(result.code, 0);
        QVERIFY(result.out.contains("tarvel --shopping-list FILE [--recipe PATH]... [--servings N] [--units original|metric] [--json] [-o OUT]"));
    }
};

QTEST_GUILESS_MAIN(TestShoppingCli)
#include "tst_shopping_cli.moc"
