#include "ModelFixtures.h"

#include "model/CodePage1251.h"
#include "model/RcpText.h"

#include <QtTest>

#include <vector>

// The record text: its two forms, its conversions, and the blocks a read
// shares among the texts it makes.
class TestRcpText : public QObject
{
    Q_OBJECT

private slots:
    // Every byte of the page decodes, and goes to UTF-8, as the page says.
    void everyByteConverts()
    {
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            const RcpText text = RcpText::FromCodePage(&byte, 1);
            const QString expected = CodePage1251::Decode(&byte, 1);
            QCOMPARE(text.ToString(), expected);
            QByteArray utf8 = "x";
            text.AppendUtf8(utf8);
            QCOMPARE(utf8, "x" + expected.toUtf8());
            // Made from its characters it takes the same 8-bit form.
            QVERIFY(!RcpText(expected).IsWide());
            QCOMPARE(RcpText(expected), text);
        }
    }

    void forms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wide");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("page letters") << QString("Щи €") << false;
        QTest::newRow("one letter off the page") << QString("Щи ü") << true;
        QTest::newRow("pair of surrogates") << QString::fromUtf8("\xF0\x9F\x8D\xB2 суп") << true;
        QTest::newRow("zero inside") << QString("ab").append(QChar(0)).append("cd") << false;
    }

    void forms()
    {
        QFETCH(QString, text);
        QFETCH(bool, wide);
        const RcpText stored(text);
        QCOMPARE(stored.IsWide(), wide);
        QCOMPARE(stored.size(), text.size());
        QCOMPARE(stored.isEmpty(), text.isEmpty());
        QCOMPARE(stored.ToString(), text);
        QCOMPARE(QString(stored), text);
        QByteArray utf8;
        stored.AppendUtf8(utf8);
        QCOMPARE(utf8, text.toUtf8());
        const qsizetype zero = text.indexOf(QChar(0));
        QCOMPARE(stored.UpToZero().ToString(), zero < 0 ? text : text.left(zero));
        // Copies share and compare equal; a changed copy leaves the source.
        RcpText copy = stored;
        QVERIFY(copy == stored && copy == text && text == copy);
        copy = text + "!";
        QVERIFY(copy != stored);
        QCOMPARE(stored.ToString(), text);
    }

    // Another program may store a text of the page in the wide form: it is
    // read into the 8-bit form, and a text off the page stays as stored.
    void wideFormReadBack_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("page text") << Hex("FF FEFF 03 1F04 3804 AC20") << QString("Пи€") << false << Hex("03 CFE888");
        QTest::newRow("off the page") << Hex("FF FEFF 02 1F04 FC00") << QString("Пü") << true
                                      << Hex("FF FEFF 02 1F04 FC00");
        QTest::newRow("page text, long") << Hex("FF FEFF FF 0001") + QByteArray(256, 'A').replace("A", QByteArray("A\0", 2))
                                         << QString(256, 'A') << false << Hex("FF 0001") + QByteArray(256, 'A');
    }

    void wideFormReadBack()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QString, text);
        QFETCH(bool, wide);
        QFETCH(QByteArray, saved);
        const QByteArray head = Hex("54564C00 01 01000000");
        const QByteArray tail = Hex("00000000 00000000");
        RcpBookList books;
        QCOMPARE(LoadFromBytes(head + stored + tail, books), QString());
        QCOMPARE(books.m_pHead->m_strName.ToString(), text);
        QCOMPARE(books.m_pHead->m_strName.IsWide(), wide);
        QCOMPARE(SaveToBytes(books), head + saved + tail);
    }

    // Texts outlive the read and the records they came from.
    void textsOutliveTheirRecords()
    {
        RcpBookList books;
        Recipe* recipe = AddRecipe(*AddBook(books, "Супы"), "Щи");
        recipe->m_strMethod = QString("Варить ü");
        RcpBookList back;
        QCOMPARE(LoadFromBytes(SaveToBytes(books), back), QString());
        const RcpText name = back.m_pHead->m_recipes.m_pHead->m_strName;
        const RcpText method = back.m_pHead->m_recipes.m_pHead->m_strMethod;
        back.DeleteAll();
        QCOMPARE(name.ToString(), QString("Щи"));
        QCOMPARE(method.ToString(), QString("Варить ü"));
        // Moved together into a block of their own, the texts stay whole.
        RcpText odd(QString("abc")), empty, wide = method;
        RcpText::Detach({&odd, &empty, &wide});
        QCOMPARE(odd.ToString(), QString("abc"));
        QVERIFY(empty.isEmpty());
        QCOMPARE(wide.ToString(), QString("Варить ü"));
        QVERIFY(odd.Data() + 4 == wide.Data());
    }

    // A reader that keeps one record at a time fills small blocks again, but
    // never one that a text kept elsewhere still lies in.
    void smallBlocksAreFilledAgainOnlyWhenFree()
    {
        RcpBookList books;
        RcpBook* book = AddBook(books, "b");
        for (int i = 0; i < 200; ++i)
            AddRecipe(*book, QString("рецепт %1").arg(i))->m_strNotes = QString(i % 7 == 0 ? "ü %1" : "%1").arg(i);
        const QByteArray bytes = SaveToBytes(books);
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        Archive ar(buffer, Archive::load);
        ar.SetTextBlockSize(64);
        char head[9];
        ar.Read(head, sizeof head);
        QCOMPARE(ar.ReadText().ToString(), QString("b"));
        QCOMPARE(ar.ReadDWord(), 0u);
        QCOMPARE(ar.ReadDWord(), 200u);
        std::vector<RcpText> kept;
        Recipe current;
        for (int i = 0; i < 200; ++i) {
            ReadRecipeRecord(ar, current);
            QCOMPARE(current.m_strName.ToString(), QString("рецепт %1").arg(i));
            if (i % 10 == 0) {
                kept.push_back(current.m_strName);
                kept.push_back(current.m_strNotes);
            }
        }
        for (int i = 0; i < 200; i += 10) {
            QCOMPARE(kept[size_t(i / 10 * 2)].ToString(), QString("рецепт %1").arg(i));
            QCOMPARE(kept[size_t(i / 10 * 2 + 1)].ToString(), QString(i % 7 == 0 ? "ü %1" : "%1").arg(i));
        }
    }
};

QTEST_GUILESS_MAIN(TestRcpText)
#include "tst_rcp_text.moc"
