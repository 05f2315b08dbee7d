/*
 * Compares the bytes that WriteRecipeText and WriteBookText put on a device with spelled-out
 * expectations. Single recipes go through the data rows and a small tree of chapters through a
 * layout test. Two more tests look at where on the device the text lands and how a failed write
 * comes back.
 */
#include "model/ModelFixtures.h"

#include "storage/FileException.h"
#include "formats/TextExport.h"

#include <QBuffer>
#include <QtTest>

namespace {

QByteArray RecipeText(const Recipe& recipe)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteRecipeText(buffer, recipe);
    return buffer.data();
}

} // namespace

class TestModelText : public QObject
{
    Q_OBJECT

private slots:
    void recipeLayout_data()
    {
        QTest::addColumn<QStringList>("texts"); // name, ingredients, method, notes
        QTest::addColumn<QByteArray>("bytes");
        // The four texts each end with CR LF, the empty notes too, and one more CR LF closes the
        // recipe: after "Boil" come its own line end, that of the notes and the closing one.
        QTest::newRow("soup") << QStringList{"Soup", "Beet", "Boil", ""}
                              << QByteArray("Soup\r\nBeet\r\nBoil\r\n\r\n\r\n");
        QTest::newRow("Cyrillic in 1251") << QStringList{"Щи", "Капуста", "", "Ё"}
                                          << Hex("D9E8 0D0A CAE0EFF3F1F2E0 0D0A 0D0A A8 0D0A 0D0A");
        QTest::newRow("line breaks as stored") << QStringList{"a", "1\r\n2", "x\ny", ""}
                                               << QByteArray("a\r\n1\r\n2\r\nx\ny\r\n\r\n\r\n");
        // A text counts up to its first zero character, so "junk" is dropped and a method that
        // starts with a zero comes out as an empty line.
        QTest::newRow("a zero ends a text")
            << QStringList{QString("Soup") + QChar(0) + "junk", "Beet", QString(QChar(0)) + "x", ""}
            << QByteArray("Soup\r\nBeet\r\n\r\n\r\n\r\n");
        // The second character takes two QChar units, yet it must give a single question mark.
        QTest::newRow("missing characters become ?")
            << QStringList{"ü", QString::fromUtf8("\xF0\x9F\x8D\xB2"), "", ""} << QByteArray("?\r\n?\r\n\r\n\r\n\r\n");
    }

    void recipeLayout()
    {
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, bytes);
        RcpBook book;
        Recipe& recipe = *book.m_recipes.InsertNew(nullptr, false);
        recipe.m_strName = texts[0];
        recipe.m_strIngredients = texts[1];
        recipe.m_strMethod = texts[2];
        recipe.m_strNotes = texts[3];
        // No expected row shows the rating, so writing it to the text would fail the comparison.
        recipe.m_nRating = 2;
        QCOMPARE(RecipeText(recipe), bytes);
    }

    // A chapter's text, with all it holds, comes before the book's own recipes.
    void bookLayout()
    {
        RcpBookList books;
        RcpBookNode* soups = AddBook(books, "Soups");
        AddRecipe(*AddBook(soups->m_chapters, "Cold"), "Okroshka")->m_strIngredients = "Kvass";
        AddRecipe(*soups, "Borscht");
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteBookText(buffer, *soups);
        QCOMPARE(buffer.data(), QByteArray("Soups\r\n\r\n"
                                           "Cold\r\n\r\n"
                                           "Okroshka\r\nKvass\r\n\r\n\r\n\r\n"
                                           "Borscht\r\n\r\n\r\n\r\n\r\n"));
    }

    void appendsAtTheEnd()
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        buffer.write("head");
        // The position goes back to 0, where a plain write would overwrite "head".
        buffer.seek(0);
        RcpBook book;
        book.m_strName = "B";
        WriteBookText(buffer, book);
        QCOMPARE(buffer.data(), QByteArray("headB\r\n\r\n"));
    }

    void writeErrorThrows()
    {
        QFile full("/dev/full");
        // Unbuffered lets the full disk show on the write itself instead of at a later flush.
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("no /dev/full");
        RcpBook book;
        book.m_strName = "B";
        try {
            WriteBookText(full, book);
            QFAIL("no error");
        } catch (const FileException& e) {
            QCOMPARE(e.GetCause(), FileException::diskFull);
        }
    }
};

QTEST_GUILESS_MAIN(TestModelText)
#include "tst_text_export.moc"
