#include "document/ItemRules.h"

#include <QTest>

// The widget-free rules of the tree: which picture a record gets, how
// labels and typed names are cut.
class TestItemRules : public QObject
{
    Q_OBJECT
private slots:
    void recipeImages_data();
    void recipeImages();
    void folderImages();
    void labels_data();
    void labels();
    void trimLeft_data();
    void trimLeft();
};

void TestItemRules::recipeImages_data()
{
    QTest::addColumn<int>("rating");
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("selected");
    QTest::newRow("-2") << -2 << 4 << 9;
    QTest::newRow("-1") << -1 << 5 << 10;
    QTest::newRow("0") << 0 << 6 << 11;
    QTest::newRow("+1") << 1 << 7 << 12;
    QTest::newRow("+2") << 2 << 8 << 13;
    // A file may hold any rating; it must not borrow a book's picture.
    QTest::newRow("-7 from a file") << -7 << 4 << 9;
    QTest::newRow("+9 from a file") << 9 << 8 << 13;
}

void TestItemRules::recipeImages()
{
    QFETCH(int, rating);
    QFETCH(int, image);
    QFETCH(int, selected);
    QCOMPARE(RecipeImage(rating), image);
    QCOMPARE(RecipeSelectedImage(rating), selected);
}

void TestItemRules::folderImages()
{
    QCOMPARE(FolderImage(itemBook, false), 0);
    QCOMPARE(FolderImage(itemChapter, false), 1);
    QCOMPARE(FolderImage(itemBook, true), 2);
    QCOMPARE(FolderImage(itemChapter, true), 3);
}

void TestItemRules::labels_data()
{
    // Names of 254 'Б', then 'Ю', then 'х' up to the length.
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("label");
    const QString label254(254, QChar(0x0411));
    const QString label255 = label254 + QChar(0x042E);
    QTest::newRow("254") << 254 << label254;
    QTest::newRow("255") << 255 << label255;
    QTest::newRow("256") << 256 << label255;
    QTest::newRow("300") << 300 << label255;
    QTest::newRow("short") << 2 << QString(2, QChar(0x0411));
}

void TestItemRules::labels()
{
    QFETCH(int, length);
    QFETCH(QString, label);
    QString name(qMin(length, 254), QChar(0x0411));
    if (length > 254)
        name += QChar(0x042E) + QString(length - 255, QChar(0x0445));
    QCOMPARE(LabelFromName(name), label);
}

void TestItemRules::trimLeft_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("two blanks") << "  Борщ" << "Борщ";
    QTest::newRow("tab and blank, trailing kept") << "\t Борщ  " << "Борщ  ";
    QTest::newRow("only blanks") << "   " << "";
    QTest::newRow("nothing to trim") << "Борщ" << "Борщ";
    QTest::newRow("line breaks, vertical tab and form feed") << "\r\n\v\fБорщ" << "Борщ";
    // Only the ASCII blanks: a no-break space or another Unicode space is
    // part of the name.
    QTest::newRow("no-break space kept") << "\u00A0Борщ" << "\u00A0Борщ";
    QTest::newRow("blank before a no-break space") << " \u00A0Борщ" << "\u00A0Борщ";
    QTest::newRow("other spaces kept") << "\u2003\u2028\u0085Борщ" << "\u2003\u2028\u0085Борщ";
}

void TestItemRules::trimLeft()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QCOMPARE(TrimLeft(typed), stored);
}

QTEST_APPLESS_MAIN(TestItemRules)
#include "tst_item_rules.moc"
