/*
 * Checks the conversions between recipe text, whose lines end in \r\n, and the text of an edit
 * field, where a paragraph separator stands for the break. roundTrip() takes its rows both ways,
 * and oneLine() checks that breaks become spaces. The column names and types in the _data slots
 * must match the QFETCH lines.
 */
#include "edit/FieldText.h"

#include <QObject>
#include <QTest>

class TestFieldText : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void oneLine_data();
    void oneLine();
};

namespace {
// U+2029, which QTextCursor::selectedText() also gives for a paragraph break.
const QChar PS = QChar::ParagraphSeparator;
}

void TestFieldText::roundTrip_data()
{
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("back"); // recipe text read back from the field

    QTest::newRow("empty") << QString() << QString() << QString();
    QTest::newRow("crlf") << QStringLiteral("Мука\r\nСахар") << QStringLiteral("Мука") + PS + QStringLiteral("Сахар")
                          << QStringLiteral("Мука\r\nСахар");
    // Breaks at either end must survive, so nothing may be trimmed.
    QTest::newRow("break at both ends") << QStringLiteral("\r\nа\r\n") << QString(PS) + u'а' + PS
                                        << QStringLiteral("\r\nа\r\n");
    QTest::newRow("empty lines") << QStringLiteral("а\r\n\r\nб") << QStringLiteral("а") + PS + PS + u'б'
                                 << QStringLiteral("а\r\n\r\nб");
    // Lone \n and \r come back as \r\n, so "back" needs a column of its own.
    QTest::newRow("lone lf and cr") << QStringLiteral("а\nб\rв") << QStringLiteral("а") + PS + u'б' + PS + u'в'
                                    << QStringLiteral("а\r\nб\r\nв");
    // The first \r stands alone and the second belongs to the \r\n pair: two breaks, not three.
    QTest::newRow("cr cr lf is two breaks") << QStringLiteral("а\r\r\nб") << QStringLiteral("а") + PS + PS + u'б'
                                            << QStringLiteral("а\r\n\r\nб");
    QTest::newRow("tab and nbsp kept") << QStringLiteral("1\t2\u00A0кг") << QStringLiteral("1\t2\u00A0кг")
                                       << QStringLiteral("1\t2\u00A0кг");
}

void TestFieldText::roundTrip()
{
    QFETCH(QString, recipe);
    QFETCH(QString, field);
    QFETCH(QString, back);
    QCOMPARE(RecipeToFieldText(recipe), field);
    QCOMPARE(FieldToRecipeText(field), back);
    // A line separator (Shift+Enter in the field) is a line break as well.
    QCOMPARE(FieldToRecipeText(QStringLiteral("а\u2028б")), QStringLiteral("а\r\nб"));
}

void TestFieldText::oneLine_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("plain") << QStringLiteral("Борщ") << QStringLiteral("Борщ");
    // The pair counts as one break, so it gives one space.
    QTest::newRow("crlf one space") << QStringLiteral("Борщ\r\nукраинский") << QStringLiteral("Борщ украинский");
    // Four different breaks between five letters give four spaces.
    QTest::newRow("every kind of break") << QStringLiteral("а\nб\rв") + PS + u'г' + QChar::LineSeparator + u'д'
                                         << QStringLiteral("а б в г д");
}

void TestFieldText::oneLine()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(ToOneLine(in), out);
}

QTEST_MAIN(TestFieldText)
#include "tst_field_text.moc"
