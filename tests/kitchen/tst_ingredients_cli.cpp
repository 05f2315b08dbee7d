/*
 * Runs the --ingredients command on small recipe collections and checks the JSON it prints, its
 * exit code and its error text. initTestCase writes one shared collection file into a temporary
 * directory; the later slots pass its path to Run, parse the output and find recipes and lines by
 * position. Those positions and amounts are fixed by the fixture, so a change there has to be
 * followed in the expected values. The huge line gets a collection file of its own, and bad
 * options are expected to end with code 2 and nothing on standard output.
 */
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

} // namespace

class TestIngredientsCli : public QObject
{
    Q_OBJECT

private:
    // Removed with its files when the test object goes, so neither collection outlives the run.
    QTemporaryDir m_dir;
    // Path of the shared collection, set in initTestCase, which Qt Test runs before the other
    // slots.
    QString m_strCollection;

private slots:
    void initTestCase()
    {
        // Standard paths then point to test locations, which keeps a run away from the user's own
        // settings and data.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
        RcpBookList books;
        RcpBookNode* soups = AddBook(books, "Супы");
        // Борщ sits in a chapter and Щи straight in the book. The chapter's recipe is expected
        // first in the output, which is why the tests find Борщ at index 0 and Щи at index 1.
        RecipeNode* borscht = AddRecipe(*AddBook(soups->m_chapters, "Горячие"), "Борщ");
        // Six lines, the empty one counted: it takes index 4 and is expected as a note, which puts
        // the flour at index 5.
        borscht->m_strIngredients = "Свёкла — 2 шт.\r\n⅓ стакана сметаны\r\nСоль — по вкусу\r\nДля заправки:\r\n\r\n"
                                    "Мука — 2 ст. л.";
        borscht->m_strMethod = "Добавить 200 г сахара и варить 20 минут при 180 °C.";
        borscht->m_strNotes = "Выход: 4 порции";
        RecipeNode* shchi = AddRecipe(*soups, "Щи");
        shchi->m_strIngredients = "1 1/2 c Flour";
        shchi->m_strMethod = "Положить 1 ч. л. соли, варить 10-15 минут, затем 1 ч 30 мин.";
        m_strCollection = m_dir.filePath("soups.tvl");
        WriteCollectionFile(m_strCollection, books);
    }

    // What the reader makes of each line, its place in the collection, and
    // the recipe as shown for six instead of four.
    void writesWhatItReads()
    {
        // Six servings of a recipe that yields four make a factor of 1.5: 2 beets become 3, ⅓ of a
        // glass becomes ½, and the 200 г of sugar in the method 300 г.
        const CliResult result = Run({"--ingredients", m_strCollection, "--servings", "6"});
        QCOMPARE(result.code, 0);
        QCOMPARE(result.err, QByteArray());
        // Numbers in full, as the shortest form that reads back the same.
        QVERIFY(result.out.contains("\"min\":0.3333333333333333,"));
        const QJsonArray recipes = QJsonDocument::fromJson(result.out).object().value("recipes").toArray();
        QCOMPARE(recipes.size(), 2);
        const QJsonObject borscht = recipes.at(0).toObject();
        QCOMPARE(borscht.value("book").toArray(), QJsonArray({"Супы", "Горячие"}));
        QCOMPARE(borscht.value("name").toString(), QStringLiteral("Борщ"));
        QCOMPARE(borscht.value("servings").toObject(), QJsonObject({{"amount", 4}, {"text", "4 порции"}}));
        const QJsonArray lines = borscht.value("lines").toArray();
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.at(0).toObject(),
                 QJsonObject({{"text", "Свёкла — 2 шт."}, {"kind", "ingredient"},
                              {"amount", QJsonObject({{"min", 2}, {"max", 2}})}, {"unit", "piece"},
                              {"item", "Свёкла"}, {"comment", ""}, {"scalable", true}, {"shown", "Свёкла — 3 шт."}}));
        QCOMPARE(lines.at(1).toObject().value("shown").toString(), QStringLiteral("½ стакана сметаны"));
        const QJsonObject salt = lines.at(2).toObject();
        // Null has to be written out: value() gives Undefined for a missing key, and that does not
        // equal Null.
        QCOMPARE(salt.value("amount"), QJsonValue(QJsonValue::Null));
        QCOMPARE(salt.value("unit"), QJsonValue(QJsonValue::Null));
        QCOMPARE(salt.value("scalable").toBool(), false);
        QCOMPARE(salt.value("shown").toString(), QStringLiteral("Соль — по вкусу"));
        QCOMPARE(lines.at(3).toObject().value("kind").toString(), QStringLiteral("section"));
        QCOMPARE(lines.at(4).toObject().value("kind").toString(), QStringLiteral("note"));
        QCOMPARE(lines.at(5).toObject().value("shown").toString(), QStringLiteral("Мука — 3 ст. л."));
        QCOMPARE(borscht.value("method").toString(),
                 QStringLiteral("Добавить 300 г сахара и варить 20 минут при 180 °C."));
        // The method's times, which no scaling changes.
        QCOMPARE(borscht.value("timers").toArray(),
                 QJsonArray({QJsonObject({{"text", "20 минут"}, {"seconds", QJsonObject({{"min", 1200}, {"max", 1200}})}})}));
        // A recipe without servings is not scaled to a number of servings.
        const QJsonObject shchi = recipes.at(1).toObject();
        // 10-15 minutes give 600 to 900 seconds, and "1 ч 30 мин" is one time of 3600 + 1800 =
        // 5400. The "ч." of "1 ч. л." belongs to a spoon and must not start a timer.
        QCOMPARE(shchi.value("timers").toArray(),
                 QJsonArray({QJsonObject({{"text", "10-15 минут"}, {"seconds", QJsonObject({{"min", 600}, {"max", 900}})}}),
                             QJsonObject({{"text", "1 ч 30 мин"}, {"seconds", QJsonObject({{"min", 5400}, {"max", 5400}})}})}));
        QCOMPARE(shchi.value("book").toArray(), QJsonArray({"Супы"}));
        QCOMPARE(shchi.value("servings"), QJsonValue(QJsonValue::Null));
        QCOMPARE(shchi.value("lines").toArray().at(0).toObject().value("shown").toString(),
                 QStringLiteral("1 1/2 c Flour"));
    }

    void factorAndUnits()
    {
        // A factor needs no servings, so it reaches Щи too: 1 1/2 cups doubled are 3 cups, and at
        // 144 g of flour a cup that is 432 g.
        const CliResult result = Run({"--ingredients", m_strCollection, "--factor", "2", "--units", "metric"});
        QCOMPARE(result.code, 0);
        const QJsonArray recipes = QJsonDocument::fromJson(result.out).object().value("recipes").toArray();
        QCOMPARE(recipes.at(1).toObject().value("lines").toArray().at(0).toObject().value("shown").toString(),
                 QStringLiteral("432 g Flour"));
        QCOMPARE(recipes.at(0).toObject().value("lines").toArray().at(1).toObject().value("shown").toString(),
                 QStringLiteral("140 г сметаны"));
    }

    // A line too long to be laid out in one piece reads and shows the same.
    void writesAHugeLine()
    {
        // The first 14 characters are the item, the amount and the comma with its space, so
        // mid(14) below is the comment. The quote and the backslash at the end need escaping in
        // JSON and must come back unchanged.
        const QString line = QStringLiteral("Мука — 300 г, ") + QString(300000, u'ё') + QStringLiteral(" \"\\");
        RcpBookList books;
        // The short line after the huge one shows that reading and scaling go on correctly behind
        // it.
        AddRecipe(*AddBook(books, "Книга"), "Хлеб")->m_strIngredients = line + QStringLiteral("\r\n2 яйца");
        const QString collection = m_dir.filePath("huge.tvl");
        WriteCollectionFile(collection, books);
        // Once as stored and once doubled, since the shown text is the line itself in the first
        // case and a rebuilt one in the second.
        for (const QStringList& options : {QStringList(), QStringList{"--factor", "2"}}) {
            const CliResult result = Run(QStringList{"--ingredients", collection} + options);
            QCOMPARE(result.code, 0);
            const QJsonArray lines = QJsonDocument::fromJson(result.out)
                                         .object().value("recipes").toArray().at(0).toObject().value("lines").toArray();
            QCOMPARE(lines.size(), 2);
            const QJsonObject huge = lines.at(0).toObject();
            QCOMPARE(huge.value("text").toString(), line);
            QCOMPARE(huge.value("comment").toString(), line.mid(14));
            QCOMPARE(huge.value("shown").toString(),
                     options.isEmpty() ? line : QStringLiteral("Мука — 600 г, ") + line.mid(14));
            QCOMPARE(lines.at(1).toObject().value("shown").toString(),
                     options.isEmpty() ? QStringLiteral("2 яйца") : QStringLiteral("4 яйца"));
        }
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        // A factor and a number of servings both set the scale, so giving the two together is
        // refused.
        QTest::newRow("both") << QStringList{"--factor", "2", "--servings", "6"} << QByteArray("not both");
        QTest::newRow("zero factor") << QStringList{"--factor", "0"} << QByteArray("--factor takes a number above 0");
        QTest::newRow("no number") << QStringList{"--servings", "many"} << QByteArray("--servings takes a number");
        QTest::newRow("units") << QStringList{"--units", "imperial"} << QByteArray("--units takes original or metric");
    }

    void usageErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        // The collection is a valid one, so the failure can be put down to the options under test.
        const CliResult result = Run(QStringList{"--ingredients", m_strCollection} + args);
        QCOMPARE(result.code, 2);
        QVERIFY2(result.err.contains(message), result.err.constData());
        // Whoever reads standard output must not get half a document along with the error.
        QCOMPARE(result.out, QByteArray());
    }
};

QTEST_GUILESS_MAIN(TestIngredientsCli)
#include "tst_ingredients_cli.moc"
