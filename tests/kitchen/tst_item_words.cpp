/*
 * Checks how item names are folded into keys for a shopping list, and how the merged list is
 * written out. ItemWords::Of turns a written name into a key, a department and, for some items, a
 * table name; two names come together when their keys are equal. ShoppingLayout then writes
 * amounts and the Markdown list from what ShoppingMerge has grouped. The expected texts are
 * Russian for the most part, so the rows also fix case endings and number agreement.
 */
#include "kitchen/ItemWords.h"
#include "kitchen/ShoppingLayout.h"

#include <QtTest>

class TestItemWords : public QObject
{
    Q_OBJECT

private slots:
    // Which written forms come together on a shopping list, and which stay
    // apart, and the department the first one is bought in.
    void foldsItems_data()
    {
        // The group column is about a alone; where the two stay apart, nothing is said of the
        // department of b.
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("same");
        QTest::addColumn<QString>("group");
        QTest::newRow("case and ending") << "Сахар" << "сахара" << true << "бакалея";
        QTest::newRow("ё and е") << "свёкла" << "свеклы" << true << "овощи и фрукты";
        QTest::newRow("the vowel that goes") << "яиц" << "яйца" << true << "молочное";
        QTest::newRow("яйцо") << "яйцо" << "Яйца" << true << "молочное";
        QTest::newRow("word order and declension") << "сливочное масло" << "масла сливочного" << true
                                                   << "молочное";
        // Both share the word масло, so the second word has to reach the key. The department
        // differs with it: butter is dairy, while the oil in the next row is grocery.
        QTest::newRow("butter is not oil") << "масло сливочное" << "масло растительное" << false << "молочное";
        QTest::newRow("oil") << "масло растительное" << "масло подсолнечное" << false << "бакалея";
        QTest::newRow("an onion by the table") << "луковица" << "лук" << true << "овощи и фрукты";
        QTest::newRow("a size makes no difference") << "крупная луковица" << "лук репчатый" << true
                                                    << "овощи и фрукты";
        QTest::newRow("spring onion apart") << "лук зелёный" << "лук" << false << "овощи и фрукты";
        QTest::newRow("sweet pepper is a vegetable") << "перец болгарский" << "перец" << false << "овощи и фрукты";
        QTest::newRow("pepper alone a spice") << "перца" << "перец" << true << "специи";
        QTest::newRow("condensed milk is no milk") << "сгущёнка" << "молоко" << false << "бакалея";
        // The two-word name has to win over молоко, the word inside it, or condensed milk would be
        // merged with milk.
        QTest::newRow("condensed milk by either name") << "сгущенное молоко" << "сгущенка" << true << "бакалея";
        QTest::newRow("english plural") << "Eggs" << "egg" << true << "молочное";
        QTest::newRow("tomatoes") << "tomato" << "tomatoes" << true << "овощи и фрукты";
        QTest::newRow("other words stay apart") << "мука пшеничная" << "мука" << false << "бакалея";
        QTest::newRow("fish by a word of it") << "филе трески" << "треска" << false << "мясо и рыба";
        QTest::newRow("unknown") << "кунжут" << "кунжута" << true << "прочее";
        // With no letters to fold, digits and an empty name end up with one and the same key.
        QTest::newRow("no letters") << "123" << "" << true << "прочее";
    }
    void foldsItems()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, same);
        QFETCH(QString, group);
        const ItemWords::Item first = ItemWords::Of(a);
        // Comparing the equality with same lets one check serve both kinds of row, those that must
        // merge and those that must not.
        QCOMPARE(first.key == ItemWords::Of(b).key, same);
        QCOMPARE(ItemWords::GroupName(first.group), group);
    }

    // An item that is only a word of the table goes by the table's name.
    void namesItemsByTheTable()
    {
        QCOMPARE(ItemWords::Of(u"яиц").name, QStringLiteral("яйца"));
        QCOMPARE(ItemWords::Of(u"Масла сливочного").name, QStringLiteral("масло сливочное"));
        // "филе" is more than the table's word, so the name stays empty even though the item still
        // finds its department.
        QCOMPARE(ItemWords::Of(u"филе трески").name, QString());
    }

    void writesParts_data()
    {
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("russian");
        QTest::addColumn<QString>("text");
        QTest::newRow("grams") << 500.0 << 500.0 << "g" << true << "500 г";
        QTest::newRow("kilos with a comma") << 1.25 << 1.25 << "kg" << true << "1,25 кг";
        QTest::newRow("spoons") << 4.0 << 4.0 << "tsp" << true << "4 ч. л.";
        // A fraction takes the genitive singular, стакана, while 5 takes the genitive plural in
        // the next row.
        QTest::newRow("glasses agree") << 1.5 << 1.5 << "glass" << true << "1½ стакана";
        QTest::newRow("five glasses") << 5.0 << 5.0 << "glass" << true << "5 стаканов";
        // An amount without a unit counts pieces. Russian text says so with "шт."; English text,
        // in the last row, leaves the bare number.
        QTest::newRow("pieces without a unit") << 5.0 << 5.0 << "" << true << "5 шт.";
        // The word agrees with the upper end of the range: 3 зубчика.
        QTest::newRow("a range") << 2.0 << 3.0 << "clove" << true << "2-3 зубчика";
        QTest::newRow("cups") << 3.0 << 3.0 << "cup" << false << "3 cups";
        QTest::newRow("english pieces") << 3.0 << 3.0 << "" << false << "3";
    }
    void writesParts()
    {
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(QString, unit);
        QFETCH(bool, russian);
        QFETCH(QString, text);
        ShoppingMerge::Part part;
        part.hasAmount = true;
        part.min = min;
        part.max = max;
        // A null unit is how a part says it has none, so the empty cell is not looked up.
        part.unit = unit.isEmpty() ? nullptr : Unit::ById(unit);
        QCOMPARE(ShoppingLayout::PartText(part, russian), text);
    }

    // Markdown: a check box per item, ticked for what is bought, and no
    // markup from a name.
    void writesMarkdown()
    {
        ShoppingMerge merge;
        // Entered as sugar, salt, cheese, but expected as dairy, grocery, spices: the order of
        // departments decides, not the order of the recipe's lines.
        merge.AddRecipe("1", u"200 г сахара\nСоль по вкусу\nСыр_дор_блю — 100 г");
        const auto groups = merge.Groups();
        // What is bought is given by key, so the tick finds its item whatever form the recipe
        // used. The underscores are escaped because Markdown could take them for emphasis.
        QCOMPARE(ShoppingLayout::Markdown(groups, {ItemWords::Of(u"сахар").key}),
                 QStringLiteral("## Молочное\n\n- [ ] сыр\\_дор\\_блю: 100 г\n\n"
                                "## Бакалея\n\n- [x] сахар: 200 г\n\n"
                                "## Специи\n\n- [ ] соль: по вкусу\n"));
    }
};

QTEST_GUILESS_MAIN(TestItemWords)
#include "tst_item_words.moc"
