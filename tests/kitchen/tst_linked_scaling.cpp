/*
 * Checks how a scaled ingredient list grows when its lines link to other recipes. Add fills an
 * in-memory map of recipes, Follower hands ScaledRecipe::Build a lookup into that map, and the
 * tests compare the text that comes out. One test runs a table of small cases; the other builds a
 * wide, deep chain to check the limits on lines and depth. Each clears the map first, since it
 * belongs to the test object and outlives a single case.
 */
#include "kitchen/ScaledRecipe.h"
#include "model/Recipe.h"

#include <QtTest>

#include <map>
#include <memory>

// Ingredient lines that link to another recipe, shown with that recipe's
// lines below them.
class TestLinkedScaling : public QObject
{
    Q_OBJECT
private slots:
    void followsLinks_data();
    void followsLinks();
    void staysBoundedOnHostileLinks();

private:
    const Recipe& Add(const QString& name, const QString& ingredients, const QString& notes = QString());
    ScaledRecipe::LinkFollower Follower() const;

    std::map<QString, std::unique_ptr<Recipe>> m_recipes;
};

const Recipe& TestLinkedScaling::Add(const QString& name, const QString& ingredients, const QString& notes)
{
    auto recipe = std::make_unique<Recipe>();
    recipe->m_strName = name;
    recipe->m_strIngredients = ingredients;
    recipe->m_strNotes = notes;
    // The map owns the recipe through a pointer, so the returned reference survives later
    // additions. Adding the same name again destroys the earlier recipe.
    return *(m_recipes[name] = std::move(recipe));
}

ScaledRecipe::LinkFollower TestLinkedScaling::Follower() const
{
    // The lookup happens when the link is followed, so recipes added later are found too, and an
    // unknown name gives null. The lambda holds this and must not outlive the test object.
    return [this](const QString& target) -> const Recipe* {
        const auto found = m_recipes.find(target);
        return found == m_recipes.end() ? nullptr : found->second.get();
    };
}

void TestLinkedScaling::followsLinks_data()
{
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("shown");

    // Бешамель is for 2 servings; Заправка says not for how many.
    QTest::newRow("servings of a recipe for two")
        << "1 порция [[Бешамель]]\r\n200 г макарон" << 1.0
        << "1 порция [[Бешамель]]\r\n    20 г масла\r\n    250 мл молока\r\n200 г макарон";
    // The dish's factor comes first: 2 times 2 is 4 servings, and 4 servings of a recipe for 2
    // double its 40 g and 500 ml.
    QTest::newRow("servings scaled with the dish")
        << "2 порции [[Бешамель]]" << 2.0 << "4 порции [[Бешамель]]\r\n    80 г масла\r\n    1000 мл молока";
    QTest::newRow("times a recipe of unknown servings")
        << "2 [[Заправка]]" << 1.0 << "2 [[Заправка]]\r\n    2 ст. л. масла\r\n    2 зубчика чеснока";
    // Grams say nothing about servings, so the linked lines take the factor 0.5 alone: 40 becomes
    // 20 and 500 becomes 250.
    QTest::newRow("a measure of its own takes the dish's scale")
        << "200 г [[Бешамель]]" << 0.5 << "100 г [[Бешамель]]\r\n    20 г масла\r\n    250 мл молока";
    QTest::newRow("no amount takes the dish's scale")
        << "[[Бешамель]] по вкусу\r\n" << 1.0 << "[[Бешамель]] по вкусу\r\n    40 г масла\r\n    500 мл молока\r\n";
    QTest::newRow("two levels, each indented once more")
        << "1 [[Лазанья]]" << 1.0
        << "1 [[Лазанья]]\r\n    1 порция [[Бешамель]]\r\n        20 г масла\r\n        250 мл молока\r\n"
           "    6 листов теста";
    // The second Кольцо А is still shown as a line, but its own lines are not opened again.
    QTest::newRow("a loop is followed once round")
        << "1 [[Кольцо А]]" << 1.0 << "1 [[Кольцо А]]\r\n    1 [[Кольцо Б]]\r\n        1 [[Кольцо А]]";
    QTest::newRow("a link to the recipe itself is not followed") << "1 [[Сам]]" << 1.0 << "1 [[Сам]]";
    QTest::newRow("a link that finds nothing") << "1 порция [[Нет такого]]" << 1.0 << "1 порция [[Нет такого]]";
}

void TestLinkedScaling::followsLinks()
{
    QFETCH(QString, ingredients);
    QFETCH(double, factor);
    QFETCH(QString, shown);
    m_recipes.clear();
    Add(QStringLiteral("Бешамель"), QStringLiteral("40 г масла\r\n\r\n500 мл молока"), QStringLiteral("Выход: 2 порции"));
    Add(QStringLiteral("Заправка"), QStringLiteral("1 ст. л. масла\r\n1 зубчик чеснока"));
    Add(QStringLiteral("Лазанья"), QStringLiteral("1 порция [[Бешамель]]\r\n6 листов теста"), QStringLiteral("Порций: 1"));
    Add(QStringLiteral("Кольцо А"), QStringLiteral("1 [[Кольцо Б]]"));
    Add(QStringLiteral("Кольцо Б"), QStringLiteral("1 [[Кольцо А]]"));
    // The dish goes into the map as well, so that [[Сам]] finds the very recipe being built.
    const Recipe& dish = Add(QStringLiteral("Сам"), ingredients);

    ScaleOptions options;
    options.factor = factor;
    const ScaledRecipe scaled = ScaledRecipe::Build(dish, options, Follower());
    QCOMPARE(scaled.m_ingredients.text, shown);
    // Without following, the lines are those of the plain scaling.
    QCOMPARE(ScaledRecipe::Build(dish, options, {}).m_ingredients.text,
             ScaledRecipe::Build(ingredients, QString(), options).m_ingredients.text);
}

void TestLinkedScaling::staysBoundedOnHostileLinks()
{
    // Each of a chain of recipes links ten times to the next: followed in
    // full it would be 10^20 lines.
    m_recipes.clear();
    for (int i = 0; i < 20; ++i) {
        QStringList lines;
        for (int j = 0; j < 10; ++j)
            lines << QStringLiteral("1 [[Р%1]]").arg(i + 1);
        // Р19 links to Р20, which is never added, so the chain ends there.
        Add(QStringLiteral("Р%1").arg(i), lines.join(QStringLiteral("\r\n")));
    }
    const ScaledRecipe scaled = ScaledRecipe::Build(*m_recipes[QStringLiteral("Р0")], ScaleOptions(), Follower());
    const qsizetype lines = scaled.m_ingredients.text.count(u'\n') + 1;
    // The dish's own ten lines come on top of the limit, which counts linked lines only.
    QVERIFY2(lines <= 10 + ScaledRecipe::kMaxLinkedLines, qPrintable(QString::number(lines)));
    // Nothing deeper than the depth allowed.
    const QString tooDeep = QString(4 * (ScaledRecipe::kMaxLinkDepth + 1), u' ') + u'1';
    // Each level adds four spaces and each line starts with 1, so this search also matches lines
    // that are deeper still.
    QVERIFY(!scaled.m_ingredients.text.contains(tooDeep));
    // The limit must also be reached: a build that stopped too early would pass the check above.
    QVERIFY(scaled.m_ingredients.text.contains(QString(4 * ScaledRecipe::kMaxLinkDepth, u' ') + u'1'));
}

QTEST_APPLESS_MAIN(TestLinkedScaling)
#include "tst_linked_scaling.moc"
