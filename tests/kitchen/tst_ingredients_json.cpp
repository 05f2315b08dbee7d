#include "model/ModelFixtures.h"
#include "support/StopAfterSink.h"

#include "formats/ExportBuffer.h"
#include "kitchen/IngredientsJsonSink.h"
#include "storage/CollectionSink.h"
#include "storage/FileException.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <stdexcept>

namespace {

// Enough recipes for many batches, in books and chapters that change in the
// middle of a batch, with wide texts, servings, times, and a recipe with
// huge notes that is laid out apart from its batch.
void FillCollection(RcpBookList& books)
{
    static const char* const lines[] = {
        "Свёкла — 2 шт.", "⅓ стакана сметаны", "Соль — по вкусу", "Для заправки:", "1 1/2 c Flour",
        "Мука — 200 г", "2-3 ст. л. масла", "пол-лимона", "Яйца — 3 шт.", "",
    };
    int n = 0;
    const auto fill = [&n](RcpBook& book, int count) {
        for (int i = 0; i < count; ++i, ++n) {
            RecipeNode* recipe = AddRecipe(book, QStringLiteral("Рецепт %1").arg(n));
            QStringList ingredients;
            for (int j = 0; j < 1 + n % 7; ++j)
                ingredients << QString::fromUtf8(lines[(n + j) % std::size(lines)]);
            // "½" is not in the code page: the text is kept wide.
            if (n % 11 == 0)
                ingredients << QStringLiteral("½ ч. л. соды");
            recipe->m_strIngredients = ingredients.join(QStringLiteral("\r\n"));
            recipe->m_strMethod = QStringLiteral("Добавить %1 г сахара и варить %2 минут, затем 1 ч 30 мин.")
                                      .arg(100 + n)
                                      .arg(n % 40);
            if (n % 3 == 0)
                recipe->m_strNotes = QStringLiteral("Выход: %1 порции").arg(2 + n % 5);
            if (n == 150)
                recipe->m_strNotes = QString(1100000, u'ж');
        }
    };
    RcpBookNode* soups = AddBook(books, "Супы");
    RcpBookNode* hot = AddBook(soups->m_chapters, "Горячие \"с\" кавычками");
    fill(*AddBook(hot->m_chapters, "Густые"), 70);
    fill(*hot, 45);
    fill(*soups, 3);
    fill(*AddBook(books, "Пустая"), 0);
    fill(*AddBook(books, "Выпечка"), 200);
}

QByteArray Json(const RcpBookList& books, const ScaleOptions& options, double servings, int workers)
{
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    ExportBuffer out(device);
    IngredientsJsonSink sink(out, options, servings, workers);
    sink.Start();
    SendCollection(books, sink);
    sink.Finish();
    out.Flush();
    return device.data();
}

} // namespace

class TestIngredientsJson : public QObject
{
    Q_OBJECT

private:
    RcpBookList m_books;

private slots:
    void initTestCase() { FillCollection(m_books); }

    // The workers write the same bytes as laying out each recipe as it comes.
    void workersWriteTheSameBytes_data()
    {
        QTest::addColumn<double>("factor");
        QTest::addColumn<bool>("metric");
        QTest::addColumn<double>("servings");
        QTest::addColumn<int>("workers");
        for (int workers : {1, 3, 8}) {
            QTest::addRow("as stored, %d", workers) << 1.0 << false << 0.0 << workers;
            QTest::addRow("factor 1.5 metric, %d", workers) << 1.5 << true << 0.0 << workers;
            QTest::addRow("6 servings, %d", workers) << 1.0 << false << 6.0 << workers;
        }
    }
    void workersWriteTheSameBytes()
    {
        QFETCH(double, factor);
        QFETCH(bool, metric);
        QFETCH(double, servings);
        QFETCH(int, workers);
        ScaleOptions options;
        options.factor = factor;
        options.metric = metric;
        const QByteArray alone = Json(m_books, options, servings, 0);
        const QJsonArray recipes = QJsonDocument::fromJson(alone).object().value("recipes").toArray();
        QCOMPARE(recipes.size(), 318);
        QCOMPARE(recipes.at(0).toObject().value("book").toArray(),
                 QJsonArray({"Супы", "Горячие \"с\" кавычками", "Густые"}));
        QCOMPARE(recipes.at(317).toObject().value("book").toArray(), QJsonArray({"Выпечка"}));
        const QByteArray parallel = Json(m_books, options, servings, workers);
        QCOMPARE(parallel.size(), alone.size());
        QVERIFY(parallel == alone);
    }

    // A read that ends part way leaves the recipes before it in order, or
    // fewer of them, and nothing waiting on the workers.
    void stopsPartWay()
    {
        const QByteArray whole = Json(m_books, ScaleOptions(), 0, 0);
        for (int recipes : {0, 10, 149, 151, 300}) {
            QBuffer device;
            device.open(QIODevice::WriteOnly);
            {
                ExportBuffer out(device);
                {
                    // The buffer is the sink's writer's until the sink is
                    // gone, and only then flushed, as the command does.
                    IngredientsJsonSink sink(out, ScaleOptions(), 0, 4);
                    sink.Start();
                    StopAfterSink stop(sink, recipes);
                    QVERIFY_THROWS_EXCEPTION(std::runtime_error, SendCollection(m_books, stop));
                }
                out.Flush();
            }
            QVERIFY(whole.startsWith(device.data()));
        }
    }

    // A file that takes no more bytes fails the export with its name.
    void failsOnAFailedWrite()
    {
        QBuffer device;
        device.open(QIODevice::ReadOnly);
        ExportBuffer out(device, QStringLiteral("out.json"));
        IngredientsJsonSink sink(out, ScaleOptions(), 0, 3);
        try {
            sink.Start();
            SendCollection(m_books, sink);
            sink.Finish();
            out.Flush();
            QFAIL("no error");
        } catch (const FileException& e) {
            QCOMPARE(e.GetPath(), QStringLiteral("out.json"));
        }
    }
};

QTEST_GUILESS_MAIN(TestIngredientsJson)
#include "tst_ingredients_json.moc"
