/*
 * Checks the reading of ingredient lines, their scaling and conversion, and the servings and times
 * told from a recipe. IngredientReader::Read turns a line into an amount, unit, item and comment
 * with spans into the text; RecipeScaler takes that reading together with the same line and writes
 * the shown text. The helpers put a reading into one tab-separated form, so that lines from an
 * outside table can be compared as strings. Most slots are driven by rows in their _data partner.
 * The last two go for extreme input and for character classes, where a shortcut could go wrong
 * unnoticed.
 */
#include "kitchen/AmountFormat.h"
#include "kitchen/IngredientReader.h"
#include "kitchen/RecipeScaler.h"
#include "kitchen/RecipeFacts.h"
#include "kitchen/RecipeServings.h"
#include "model/Recipe.h"
#include "kitchen/ScaledRecipe.h"
#include "kitchen/TextChars.h"
#include "kitchen/Unit.h"
#include "kitchen/UnitWords.h"
#include "model/Recipe.h"

#include <QFile>
#include <QTest>

#include <cmath>

namespace {

// These letters are the kinds as the table file spells them. The default stands for a note, so a
// further kind would also be described as "n" until it gets a case.
const char* KindName(IngredientLine::Kind kind)
{
    switch (kind) {
    case IngredientLine::Ingredient: return "i";
    case IngredientLine::Section: return "s";
    default: return "n";
    }
}

// "2", "0.5", "1/3", "2-3", "-".
bool ParseExpectedAmount(const QString& text, bool* has, double* min, double* max)
{
    *has = text != QLatin1String("-");
    // A dash alone is a valid cell meaning no amount; min and max then keep what the caller put in
    // them.
    if (!*has)
        return true;
    const auto number = [](const QString& s, double* v) {
        bool ok = false;
        if (s.contains(u'/')) {
            const QStringList parts = s.split(u'/');
            *v = parts.value(0).toDouble(&ok) / parts.value(1).toDouble();
            return ok;
        }
        *v = s.toDouble(&ok);
        return ok;
    };
    // The search starts at the second character, so a sign at the front is not taken for the dash
    // of a range. In "2-3" the dash is at 1, which gives "2" and "3".
    const qsizetype dash = text.indexOf(u'-', 1);
    // A single number is a range with equal ends, the form that TableRows later tells from a true
    // range.
    if (dash < 0)
        return number(text, min) && number(text, max);
    return number(text.left(dash), min) && number(text.mid(dash + 1), max);
}

// Puts a reading into the form of the table: kind, amount, unit id and item, with a dash for what
// is absent. For a note the item is left out of the comparison, whatever the reader put there.
QString Describe(const IngredientLine& line)
{
    QString amount = QStringLiteral("-");
    if (line.hasAmount)
        amount = line.amount.IsRange() ? QStringLiteral("%1-%2").arg(line.amount.min).arg(line.amount.max)
                                       : QString::number(line.amount.min);
    // The four values go in with one arg() call, so a percent sign with a digit inside an item
    // cannot be taken for a place marker.
    return QStringLiteral("%1\t%2\t%3\t%4")
        .arg(QLatin1String(KindName(line.kind)), amount,
             line.unit ? QLatin1String(line.unit->id) : QLatin1String("-"),
             line.kind == IngredientLine::Note ? QStringLiteral("-") : line.item);
}

// One line of the table: the ingredient text, and the reading expected of it in the form Describe
// writes.
struct Row {
    QString text;
    QString expected;
};

// Reads the table of lines into rows. A file that cannot be opened gives an empty list, which the
// row count in readsTheTableOfRealLines turns into a failure.
QList<Row> TableRows()
{
    // The path is a macro that the build has to define as a string.
    QFile file(QStringLiteral(INGREDIENT_LINES));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Row> rows;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        // Empty lines and lines starting with # separate and explain the rows and carry no data.
        if (raw.isEmpty() || raw.startsWith('#'))
            continue;
        const QStringList cells = QString::fromUtf8(raw).split(u'\t');
        // The cells are text, kind, amount, unit and item. The check also keeps the indexes below
        // within the list.
        if (cells.size() != 5)
            continue;
        double min = 0;
        double max = 0;
        bool has = false;
        ParseExpectedAmount(cells[2], &has, &min, &max);
        // The amount is parsed and written again with the same default formatting as in Describe,
        // so both sides round alike: "1/3" in the table and a third from the reader both become
        // 0.333333.
        const QString amount = !has ? QStringLiteral("-")
            : min != max            ? QStringLiteral("%1-%2").arg(min).arg(max)
                                    : QString::number(min);
        rows.append({cells[0], QStringLiteral("%1\t%2\t%3\t%4").arg(cells[1], amount, cells[3], cells[4])});
    }
    return rows;
}

// The glass defaults to 200 ml here, so that the expected grams do not hang on the default in
// ScaleOptions.
ScaleOptions Options(double factor, bool metric, int glass = 200)
{
    ScaleOptions options;
    options.factor = factor;
    options.metric = metric;
    options.glassMillilitres = glass;
    return options;
}

// The scaler gets the line and its reading side by side. They have to belong together, because the
// spans in the reading are positions in that very text.
QString Shown(const QString& line, const ScaleOptions& options)
{
    return RecipeScaler(options).Line(line, IngredientReader::Read(line)).text;
}

} // namespace

class TestKitchen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in this order and calls a slot named with _data first, to fill the
    // table for the one it is named after.
    void readsTheTableOfRealLines();
    void keepsEveryLineAsWritten();
    void scalesAndConvertsLines_data();
    void scalesAndConvertsLines();
    void marksWhatChanged();
    void scalesQuantitiesInTheMethod_data();
    void scalesQuantitiesInTheMethod();
    void splitsItemAndComment_data();
    void splitsItemAndComment();
    void agreesRussianUnitWords_data();
    void agreesRussianUnitWords();
    void findsTheServings_data();
    void findsTheServings();
    void takesTheRecipesOwnServingsFirst_data();
    void takesTheRecipesOwnServingsFirst();
    void writesTimesAndServings_data();
    void writesTimesAndServings();
    void tellsTheLinesItIsNotSureOf();
    void survivesHostileLines();
    void classifiesCharactersAsQtDoes();
};

void TestKitchen::readsTheTableOfRealLines()
{
    const QList<Row> rows = TableRows();
    // Guards against a missing or cut table, with which the share of right lines below would mean
    // little.
    QVERIFY2(rows.size() >= 300, qPrintable(QStringLiteral("%1 rows").arg(rows.size())));
    int right = 0;
    QStringList wrong;
    for (const Row& row : rows) {
        const QString got = Describe(IngredientReader::Read(row.text));
        // Both strings hold the tabs and dashes of Describe, so a difference in kind, amount, unit
        // or item shows up here.
        if (got == row.expected)
            ++right;
        else
            wrong << QStringLiteral("%1\n    expected %2\n    got      %3").arg(row.text, row.expected, got);
    }
    // Misread lines are listed without failing the test by themselves; noquote keeps the Cyrillic
    // and the line breaks readable.
    if (!wrong.isEmpty())
        qInfo().noquote() << "Lines read otherwise than the table says:\n" + wrong.join(u'\n');
    // qsizetype differs in width between platforms, so it is cast to match %lld.
    qInfo("%d of %lld lines read right", right, qlonglong(rows.size()));
    // Some misreadings are allowed: of 300 rows 291 must be right, since 291 * 100 = 300 * 97. The
    // integer product avoids rounding a percentage.
    QVERIFY(right * 100 >= rows.size() * 97);
}

void TestKitchen::keepsEveryLineAsWritten()
{
    // Shown unscaled, every line is its text; scaled, all but its amount and
    // unit is, character for character.
    QString all;
    for (const Row& row : TableRows())
        all += row.text + QStringLiteral("\r\n");
    // The default options ask for no change, so the text must come back whole, down to the line
    // break after the last row.
    QCOMPARE(ScaledRecipe::Build(all, QString(), ScaleOptions()).m_ingredients.text, all);
    for (const Row& row : TableRows()) {
        const IngredientLine read = IngredientReader::Read(row.text);
        // One plain doubling and one halving with metric units, so that replaced unit words are
        // covered as well as replaced numbers.
        for (const ScaleOptions& options : {Options(2, false), Options(0.5, true)}) {
            const QString shown = Shown(row.text, options);
            // A line the reader does not call scalable must not be converted either, even when
            // metric is asked for.
            if (!read.scalable) {
                QCOMPARE(shown, row.text);
                continue;
            }
            // "пол-лимона ×2": all of it, and the factor.
            if (shown.startsWith(row.text) && shown.mid(row.text.size()).startsWith(u" ×"))
                continue;
            // The end of the replaceable part is whichever span ends later, as a line may have an
            // amount without a unit. What lies between the two spans, such as the size in "1 (400
            // g) can", is not checked here.
            const qsizetype end = std::max(read.amountSpan.end, read.unitSpan.end);
            QVERIFY2(shown.startsWith(row.text.left(read.amountSpan.first)), qPrintable(row.text));
            QVERIFY2(shown.endsWith(row.text.mid(end)), qPrintable(row.text + QStringLiteral(" -> ") + shown));
        }
    }
}

// The first block scales with the units kept, the second converts to metric. The names of the rows
// say which rule a row is there for; the last column is the glass in millilitres.
void TestKitchen::scalesAndConvertsLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("glass");

    QTest::newRow("grams") << "Мука — 300 г" << 1.5 << false << "Мука — 450 г" << 200;
    // 10 / 3 is 3.33, shown in whole grams.
    QTest::newRow("grams rounded") << "Сахар 10 г" << 1.0 / 3 << false << "Сахар 3 г" << 200;
    QTest::newRow("range") << "Мука — 200-250 г" << 2.0 << false << "Мука — 400-500 г" << 200;
    // Halving gives 2 and 2.5; pieces are written with a fraction glyph, not as a decimal.
    QTest::newRow("range of pieces") << "Картофель — 4-5 шт." << 0.5 << false << "Картофель — 2-2½ шт." << 200;
    QTest::newRow("glasses agree") << "2 стакана молока" << 2.5 << false << "5 стаканов молока" << 200;
    QTest::newRow("one glass") << "2 стакана молока" << 0.5 << false << "1 стакан молока" << 200;
    QTest::newRow("half a glass") << "1 стакан кефира" << 0.5 << false << "½ стакана кефира" << 200;
    QTest::newRow("spoons in thirds") << "1 ст. л. сахара" << 1.0 / 3 << false << "⅓ ст. л. сахара" << 200;
    QTest::newRow("spoon words") << "1 столовая ложка уксуса" << 2.0 << false << "2 столовые ложки уксуса" << 200;
    QTest::newRow("many spoons") << "1 столовая ложка уксуса" << 5.0 << false << "5 столовых ложек уксуса" << 200;
    // 1.5 * 1.5 = 2.25, written with the comma the line used. Litres stay decimal where spoons and
    // glasses get fractions.
    QTest::newRow("decimal comma") << "Вода — 1,5 л" << 1.5 << false << "Вода — 2,25 л" << 200;
    QTest::newRow("decimal point kept") << "1.5 cups water" << 2.0 << false << "3 cups water" << 200;
    // 1.5 * 0.5 = 0.75 comes out as 3/4 with a slash, because the line itself writes its fractions
    // that way.
    QTest::newRow("slashes kept") << "1 1/2 c Flour" << 0.5 << false << "3/4 c Flour" << 200;
    QTest::newRow("slashes mixed") << "1/2 cup butter, softened" << 3.0 << false << "1 1/2 cups butter, softened" << 200;
    // A third tripled has to come out as a whole number, without a leftover fraction part, and the
    // unit returns to the singular.
    QTest::newRow("never 1 0/1") << "1/3 cup honey" << 3.0 << false << "1 cup honey" << 200;
    QTest::newRow("glyph") << "Сода ½ ч. л." << 3.0 << false << "Сода 1½ ч. л." << 200;
    QTest::newRow("half word") << "полстакана сахара" << 2.0 << false << "1 стакан сахара" << 200;
    // After "пол" the item is in the genitive, right after 2 to 4 or a
    // fraction; for 1 or 5 the line stays, the factor after it.
    QTest::newRow("half word hyphen") << "пол-лимона" << 2.0 << false << "пол-лимона ×2" << 200;
    QTest::newRow("half word, five") << "пол-лимона" << 10.0 << false << "пол-лимона ×10" << 200;
    QTest::newRow("half word, two") << "пол-лимона" << 4.0 << false << "2 лимона" << 200;
    // 0.5 * 3 = 1.5, and after a fraction the genitive "лимона" is already right, so the half word
    // can give way to a number.
    QTest::newRow("half word, a fraction") << "пол-лимона" << 3.0 << false << "1½ лимона" << 200;
    QTest::newRow("half word, spaced") << "пол луковицы" << 1.5 << false << "¾ луковицы" << 200;
    QTest::newRow("half noun") << "половина луковицы" << 2.0 << false << "половина луковицы ×2" << 200;
    // 1.5 * ⅔ is 1, which would need "лимон" in place of "лимона". The item is not to be
    // rewritten, so the factor goes after the line.
    QTest::newRow("one and a half") << "полтора лимона" << 2.0 / 3 << false << "полтора лимона ×⅔" << 200;
    QTest::newRow("one and a half, three") << "полтора лимона" << 2.0 << false << "3 лимона" << 200;
    // 0.5 * 2.4 = 1.2 is shown as the nearby 1¼. In the next row 0.5 * 2.2 = 1.1 gets no such
    // fraction, and the line keeps its words with the factor as a decimal.
    QTest::newRow("half word, odd factor") << "пол-лимона" << 2.4 << false << "1¼ лимона" << 200;
    QTest::newRow("half word, decimal factor") << "пол-лимона" << 2.2 << false << "пол-лимона ×2,2" << 200;
    // The number before the percent sign describes the milk and is passed over; the amount is the
    // one after the dash. With metric off, 1000 мл is not turned into litres.
    QTest::newRow("percent stays") << "Молоко (3,2 %) — 500 мл" << 2.0 << false << "Молоко (3,2 %) — 1000 мл" << 200;
    QTest::newRow("fat stays") << "Масло 82,5% — 100 г" << 2.0 << false << "Масло 82,5% — 200 г" << 200;
    // The count is scaled and the size of a can is not: two cans of 400 g, not one of 800.
    QTest::newRow("size stays") << "1 (400 g) can tomatoes" << 2.0 << false << "2 (400 g) cans tomatoes" << 200;
    QTest::newRow("to taste") << "Соль — по вкусу" << 2.0 << false << "Соль — по вкусу" << 200;
    // Oil for frying does not grow with the recipe, so the amount stays although it could be read.
    QTest::newRow("frying") << "Масло растительное — 2 ст. л. для жарки" << 2.0 << false
                            << "Масло растительное — 2 ст. л. для жарки" << 200;
    QTest::newRow("section") << "Для соуса:" << 2.0 << true << "Для соуса:" << 200;
    QTest::newRow("pieces") << "Яйца 3 шт." << 1.5 << false << "Яйца 4½ шт." << 200;
    // The doubled range ends at 6, and the word follows that end: зубчиков.
    QTest::newRow("cloves") << "2-3 зубчика чеснока" << 2.0 << false << "4-6 зубчиков чеснока" << 200;
    QTest::newRow("English plural") << "1 cup sugar" << 2.0 << false << "2 cups sugar" << 200;
    QTest::newRow("English singular") << "2 cups sugar" << 0.5 << false << "1 cup sugar" << 200;

    // Two glasses of 200 ml are 400 ml, and 240 г of flour from that is 0.6 г per ml. With the
    // glass of 250 ml in the next row, 500 ml give 300 г.
    QTest::newRow("metric flour glass") << "2 стакана муки" << 1.0 << true << "240 г муки" << 200;
    QTest::newRow("metric glass of 250") << "2 стакана муки" << 1.0 << true << "300 г муки" << 250;
    // Milk stays in millilitres, as does an item whose weight is not known, like the cognac in the
    // next row: 2 spoons of 15 ml are 30 мл.
    QTest::newRow("metric milk stays volume") << "1 стакан молока" << 1.0 << true << "200 мл молока" << 200;
    QTest::newRow("metric unknown stays volume") << "2 ст. л. коньяка" << 1.0 << true << "30 мл коньяка" << 200;
    // 30 ml of sugar at 0.85 г per ml is 25.5, shown as 26.
    QTest::newRow("metric sugar spoon") << "Сахар — 2 ст. л." << 1.0 << true << "Сахар — 26 г" << 200;
    QTest::newRow("metric cup of flour") << "2 cups all-purpose flour" << 1.0 << true << "288 g all-purpose flour" << 200;
    QTest::newRow("metric pounds") << "2 lbs chicken thighs" << 1.0 << true << "907 g chicken thighs" << 200;
    QTest::newRow("metric ounces") << "8 oz cream cheese, softened" << 1.0 << true << "227 g cream cheese, softened" << 200;
    // Three pounds are about 1361 g, enough to be written in kilograms, with a decimal comma even
    // in an English line.
    QTest::newRow("metric to kilos") << "3 lb potatoes" << 1.0 << true << "1,36 kg potatoes" << 200;
    QTest::newRow("metric kilo to grams") << "Масло 0,5 кг" << 1.4 << true << "Масло 700 г" << 200;
    QTest::newRow("metric grams to kilo") << "Мука 800 г" << 2.0 << true << "Мука 1,6 кг" << 200;
    // Unlike the 1600 г above, this amount is neither scaled nor in a foreign unit, so it is left
    // as written and not turned into kilograms.
    QTest::newRow("metric grams kept") << "Мука 1500 г" << 1.0 << true << "Мука 1500 г" << 200;
    QTest::newRow("metric half glass") << "полстакана сахара" << 1.0 << true << "85 г сахара" << 200;
    QTest::newRow("metric pieces stay") << "Яйца 3 шт." << 1.0 << true << "Яйца 3 шт." << 200;
    // Metric leaves the size in brackets in ounces; the can itself is a count and has nothing to
    // convert.
    QTest::newRow("metric size kept") << "1 (14.5 ounce) can diced tomatoes" << 1.0 << true
                                      << "1 (14.5 ounce) can diced tomatoes" << 200;
    QTest::newRow("metric Meal-Master") << "1 c Milk" << 1.0 << true << "240 ml Milk" << 200;
    // Both ends are converted at 240 ml a cup: 3 * 240 = 720 and 4 * 240 = 960.
    QTest::newRow("metric range") << "3-4 cups chicken broth" << 1.0 << true << "720-960 ml chicken broth" << 200;
}

void TestKitchen::scalesAndConvertsLines()
{
    QFETCH(QString, line);
    QFETCH(double, factor);
    QFETCH(bool, metric);
    QFETCH(QString, shown);
    QFETCH(int, glass);
    QCOMPARE(Shown(line, Options(factor, metric, glass)), shown);
}

void TestKitchen::marksWhatChanged()
{
    const QString line = QStringLiteral("Чеснок — 2 зубчика");
    const ShownText shown = RecipeScaler(Options(3, false)).Line(line, IngredientReader::Read(line));
    QCOMPARE(shown.text, QStringLiteral("Чеснок — 6 зубчиков"));
    // One mark for the number and one for the word, which changed from зубчика to зубчиков. The
    // size is a size_t because QCOMPARE wants the same type on both sides.
    QCOMPARE(shown.marks.size(), size_t(2));
    // Marks are positions in the shown text, not in the original line, and end is one past the
    // last character.
    QCOMPARE(shown.text.mid(shown.marks[0].first, shown.marks[0].end - shown.marks[0].first), QStringLiteral("6"));
    QCOMPARE(shown.text.mid(shown.marks[1].first, shown.marks[1].end - shown.marks[1].first),
             QStringLiteral("зубчиков"));
    // Nothing changes, nothing is marked.
    QVERIFY(RecipeScaler(Options(1, false)).Line(line, IngredientReader::Read(line)).marks.empty());
}

// The method is running text, so the rows are mostly about numbers that must be left alone among
// those to be scaled.
void TestKitchen::scalesQuantitiesInTheMethod_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<double>("factor");
    QTest::addColumn<bool>("metric");
    QTest::addColumn<QString>("shown");

    QTest::newRow("sugar") << "Добавить 200 г сахара и перемешать." << 1.5 << false
                           << "Добавить 300 г сахара и перемешать.";
    // Times and temperatures do not grow with the portions, and the range before "мин." has to be
    // recognised as a time as well.
    QTest::newRow("time and heat") << "Варить 20 минут, затем выпекать при 180 °C 25-30 мин." << 2.0 << false
                                   << "Варить 20 минут, затем выпекать при 180 °C 25-30 мин.";
    QTest::newRow("percent") << "Взять молоко 3,2 % жирности." << 2.0 << false << "Взять молоко 3,2 % жирности.";
    // A number that opens a line with a dot after it counts a step. The CR LF between the steps
    // must come through unchanged.
    QTest::newRow("step numbers") << "1. Нарезать лук.\r\n2. Обжарить 5 минут." << 2.0 << false
                                  << "1. Нарезать лук.\r\n2. Обжарить 5 минут.";
    // Two quantities in one sentence are scaled separately: 2 * 2.5 = 5 and 1 * 2.5 = 2½, with
    // each unit word agreeing with its own number.
    QTest::newRow("glasses") << "Влить 2 стакана молока, всыпать 1 ст. л. муки." << 2.5 << false
                             << "Влить 5 стаканов молока, всыпать 2½ ст. л. муки.";
    QTest::newRow("English") << "Whisk in 1 cup milk and bake at 350 F for 20 minutes." << 2.0 << false
                             << "Whisk in 2 cups milk and bake at 350 F for 20 minutes.";
    // Single letters such as "c" count as units in an ingredient line; in prose they are too
    // easily something else, here degrees.
    QTest::newRow("no codes in text") << "Heat to 180 C, about 2 t." << 2.0 << false << "Heat to 180 C, about 2 t.";
    QTest::newRow("metric") << "Всыпать 1 стакан муки." << 1.0 << true << "Всыпать 120 г муки.";
    QTest::newRow("range") << "Добавить 2-3 ст. л. воды." << 2.0 << false << "Добавить 4-6 ст. л. воды.";
}

void TestKitchen::scalesQuantitiesInTheMethod()
{
    QFETCH(QString, method);
    QFETCH(double, factor);
    QFETCH(bool, metric);
    QFETCH(QString, shown);
    // The text goes in whole, without a reading from IngredientReader as Line needs it.
    QCOMPARE(RecipeScaler(Options(factor, metric)).Method(method).text, shown);
}

void TestKitchen::splitsItemAndComment_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("comment");

    QTest::newRow("comma") << "2 cups all-purpose flour, sifted" << "all-purpose flour" << "sifted";
    QTest::newRow("parentheses") << "Курица — 1 шт. (около 1,5 кг)" << "Курица" << "около 1,5 кг";
    // A size in brackets between count and unit goes to the comment, and "can" is taken as the
    // unit, which leaves "tomatoes" as the item.
    QTest::newRow("size") << "1 (400 g) can tomatoes" << "tomatoes" << "400 g";
    // The item may stand before the amount and the comment after it; the amount between them
    // belongs to neither.
    QTest::newRow("after the amount") << "Сыр 100 г, натереть" << "Сыр" << "натереть";
    QTest::newRow("to taste") << "Соль — по вкусу" << "Соль" << "по вкусу";
    // The split does not need an amount: "для жарки" is cut off the item by its words.
    QTest::newRow("for frying") << "Масло растительное для жарки" << "Масло растительное" << "для жарки";
    QTest::newRow("semicolon") << "1 md Onion; chopped" << "Onion" << "chopped";
}

void TestKitchen::splitsItemAndComment()
{
    QFETCH(QString, line);
    QFETCH(QString, item);
    QFETCH(QString, comment);
    const IngredientLine read = IngredientReader::Read(line);
    QCOMPARE(read.item, item);
    QCOMPARE(read.comment, comment);
}

void TestKitchen::agreesRussianUnitWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("agreed");

    // The given form does not matter: a genitive plural goes back to the nominative for 1.
    QTest::newRow("1") << "стаканов" << 1.0 << "стакан";
    QTest::newRow("2") << "стакан" << 2.0 << "стакана";
    QTest::newRow("5") << "стакан" << 5.0 << "стаканов";
    // 11 takes the plural although it ends in 1, while 21 follows its last digit. The rows for 12
    // and 22 show the same for 2.
    QTest::newRow("11") << "стакан" << 11.0 << "стаканов";
    QTest::newRow("21") << "стакана" << 21.0 << "стакан";
    QTest::newRow("12") << "ложки" << 12.0 << "ложек";
    QTest::newRow("22") << "ложек" << 22.0 << "ложки";
    QTest::newRow("fraction") << "стакан" << 1.5 << "стакана";
    // Both words are declined, and the capital letter of the first is kept.
    QTest::newRow("two words") << "Столовая ложка" << 5.0 << "Столовых ложек";
    QTest::newRow("abbreviation") << "ст. л." << 5.0 << "ст. л.";
    // English takes the plural for an amount above one, fractions included.
    QTest::newRow("English") << "cup" << 1.5 << "cups";
}

void TestKitchen::agreesRussianUnitWords()
{
    QFETCH(QString, word);
    QFETCH(double, value);
    QFETCH(QString, agreed);
    QCOMPARE(UnitWords::Agree(word, value), agreed);
}

void TestKitchen::findsTheServings_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<double>("own");  // the record's own servings, and their word
    QTest::addColumn<QString>("word");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");

    // The label may stand on a later line of the notes; the text is what follows it, without the
    // label.
    QTest::newRow("Выход") << "Категории: Супы\r\nВыход: 4 порции" << 0.0 << "" << 4.0 << "4 порции";
    QTest::newRow("Порций") << "Порций: 6" << 0.0 << "" << 6.0 << "6";
    QTest::newRow("Servings") << "Servings: 4" << 0.0 << "" << 4.0 << "4";
    QTest::newRow("Yield") << "Yield: 12 cookies" << 0.0 << "" << 12.0 << "12 cookies";
    // The lower end of a range becomes the amount to scale from, while the text keeps the range as
    // written.
    QTest::newRow("range") << "Выход: 4-6 порций" << 0.0 << "" << 4.0 << "4-6 порций";
    QTest::newRow("no number") << "Выход: много" << 0.0 << "" << 0.0 << "";
    // The line begins with the letters of "Выход", yet the word goes on, so the 8 further along
    // must not be taken for the servings.
    QTest::newRow("not a label") << "Выходные — лучшее время для пирога на 8 порций" << 0.0 << "" << 0.0 << "";
    QTest::newRow("none") << "" << 0.0 << "" << 0.0 << "";
    // The record's own amount wins, and its text is made from number and word, with a decimal
    // comma.
    QTest::newRow("the record's own before a notes line") << "Выход: 4 порции" << 1.5 << "л" << 1.5 << "1,5 л";
    QTest::newRow("the record's own alone") << "" << 6.0 << "" << 6.0 << "6";
    // Zero means the record has no amount of its own. Its word is then ignored and the notes are
    // searched.
    QTest::newRow("a word without an amount") << "Выход: 4 порции" << 0.0 << "много" << 4.0 << "4 порции";
    QTest::newRow("second line") << "Суп на каждый день\nПорций: 6" << 0.0 << "" << 6.0 << "6";
    // A lone CR ends a line too, and both a plain and a no-break space before the label are
    // skipped.
    QTest::newRow("after a lone CR") << "Суп\r  \u00A0Servings: 3" << 0.0 << "" << 3.0 << "3";
    QTest::newRow("beyond the code page") << "Суп 🍲\r\nВыход: 2 порции" << 0.0 << "" << 2.0 << "2 порции";
}

void TestKitchen::findsTheServings()
{
    QFETCH(QString, notes);
    QFETCH(double, own);
    QFETCH(QString, word);
    QFETCH(double, amount);
    QFETCH(QString, text);
    RecipeNode recipe;
    recipe.m_strNotes = notes;
    RcpRecipeExtras extras;
    extras.m_dServings = own;
    extras.m_strServingsUnit = word;
    // extras lives until the end of this function, so it is still there when the servings are read
    // below.
    recipe.SetExtras(&extras);
    const RecipeServings servings = RecipeServings::Of(recipe);
    QCOMPARE(servings.amount, amount);
    QCOMPARE(servings.text, text);
    // Notes alone, kept in the code page or beyond it, say the same.
    if (own == 0) {
        Recipe plain;
        plain.m_strNotes = notes;
        QCOMPARE(RecipeServings::Of(plain).amount, amount);
        QCOMPARE(RecipeServings::Of(plain).text, text);
    }
}

void TestKitchen::takesTheRecipesOwnServingsFirst_data()
{
    QTest::addColumn<double>("own");
    QTest::addColumn<QString>("word");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("text");

    QTest::newRow("own over the notes") << 2.0 << "л" << 2.0 << "2 л";
    // Without a word the text is the number by itself, with no space left after it.
    QTest::newRow("own without a word") << 1.5 << "" << 1.5 << "1,5";
    // A word alone says no amount: the notes line still tells it.
    QTest::newRow("word only") << 0.0 << "порции" << 4.0 << "4 порции";
    QTest::newRow("none") << 0.0 << "" << 4.0 << "4 порции";
}

void TestKitchen::takesTheRecipesOwnServingsFirst()
{
    QFETCH(double, own);
    QFETCH(QString, word);
    QFETCH(double, amount);
    QFETCH(QString, text);
    RecipeNode recipe;
    // The notes are the same for every row, so a result of 4 means the notes were used and another
    // amount that the record was.
    recipe.m_strNotes = QStringLiteral("Выход: 4 порции");
    RcpRecipeExtras extras;
    extras.m_dServings = own;
    extras.m_strServingsUnit = word;
    recipe.SetExtras(&extras);
    const RecipeServings servings = RecipeServings::Of(recipe);
    QCOMPARE(servings.amount, amount);
    QCOMPARE(servings.text, text);
}

void TestKitchen::writesTimesAndServings_data()
{
    QTest::addColumn<int>("prep");
    QTest::addColumn<int>("cook");
    QTest::addColumn<int>("total");
    QTest::addColumn<double>("servings");
    QTest::addColumn<QStringList>("pieces");

    // A time of zero means not given and yields no piece. The total is not worked out from the
    // others either: with 45 minutes of preparation alone there is no "всего".
    QTest::newRow("minutes") << 45 << 0 << 0 << 0.0 << QStringList{"подготовка 45 мин"};
    // Whole hours are written without "0 мин".
    QTest::newRow("hours") << 0 << 120 << 0 << 0.0 << QStringList{"готовка 2 ч"};
    // Servings come first, then preparation, cooking and the total. 70 minutes are 1 ч 10 мин and
    // 90 are 1 ч 30 мин.
    QTest::newRow("both") << 20 << 70 << 90 << 4.0
                          << QStringList{"4 порции", "подготовка 20 мин", "готовка 1 ч 10 мин", "всего 1 ч 30 мин"};
    // 1501 = 25 * 60 + 1, so hours run past 24 and are not turned into days.
    QTest::newRow("a day and more") << 0 << 0 << 1501 << 0.25 << QStringList{"0,25 порции", "всего 25 ч 1 мин"};
    QTest::newRow("nothing") << 0 << 0 << 0 << 0.0 << QStringList{};
}

void TestKitchen::writesTimesAndServings()
{
    QFETCH(int, prep);
    QFETCH(int, cook);
    QFETCH(int, total);
    QFETCH(double, servings);
    QFETCH(QStringList, pieces);
    RcpRecipeExtras extras;
    extras.m_nPrepMinutes = prep;
    extras.m_nCookMinutes = cook;
    extras.m_nTotalMinutes = total;
    extras.m_dServings = servings;
    // The word goes in only together with an amount, so the rows with zero servings have neither.
    extras.m_strServingsUnit = servings > 0 ? QStringLiteral("порции") : QString();
    QCOMPARE(RecipeFacts::Pieces(extras), pieces);
}

void TestKitchen::tellsTheLinesItIsNotSureOf()
{
    const QString ingredients = QStringLiteral("Мука — 300 г\r\nЯйца — 2 шт. + 1 желток\r\n2 или 3 яйца\r\n");
    const ScaledRecipe scaled = ScaledRecipe::Build(ingredients, QString(), Options(2, false));
    // Both doubtful lines hold two numbers, where scaling one would make the line wrong. They are
    // listed in the order of the recipe, without their line breaks.
    QCOMPARE(scaled.m_unsure, QStringList({QStringLiteral("Яйца — 2 шт. + 1 желток"), QStringLiteral("2 или 3 яйца")}));
    // What it is not sure of it leaves as written.
    QCOMPARE(scaled.m_ingredients.text,
             QStringLiteral("Мука — 600 г\r\nЯйца — 2 шт. + 1 желток\r\n2 или 3 яйца\r\n"));
}

void TestKitchen::survivesHostileLines()
{
    // A division by zero, numbers too long for a double, unclosed brackets, a reversed range and
    // lines that are little but a dash: each has to be read without a crash and without an
    // infinite amount.
    const QStringList lines = {
        QStringLiteral("1/0 стакана"), QStringLiteral("999999999999999999 г"), QStringLiteral("0 г соли"),
        QStringLiteral("((((((( 2 г"), QStringLiteral("2-1 стакана"), QStringLiteral("пол"),
        QString(100000, u'1'), QString(100000, u'('), QStringLiteral("½½½½ стакана"),
        QStringLiteral("1\u2044"), QStringLiteral("- "), QStringLiteral("—"),
        // Many numbers, none an amount, before a long tail: each number
        // once looked at the whole tail.
        QStringLiteral("Соль") + QStringLiteral(" 1").repeated(40000) + QString(40000, u','),
        QStringLiteral("Соль") + QStringLiteral(" 1").repeated(40000) + QString(40000, QChar(0x85)),
    };
    for (const QString& line : lines) {
        const IngredientLine read = IngredientReader::Read(line);
        // A factor close to zero, a huge one and a plain one, two of them with conversion, to push
        // the number formatting to both ends.
        for (const ScaleOptions& options : {Options(1e-9, true), Options(1e6, false), Options(3, true)}) {
            const QString shown = Shown(line, options);
            // Scaling may replace a number or add a factor, but must not blow up the line: the
            // result may be at most 63 characters longer.
            QVERIFY(shown.size() < line.size() + 64);
            // A run of 100000 digits is beyond what a double holds, so a plain conversion would
            // give infinity here.
            QVERIFY(std::isfinite(read.amount.min) && std::isfinite(read.amount.max));
        }
        // The result is not looked at; the call has to come back, and in reasonable time for the
        // long lines.
        RecipeScaler(Options(2, true)).Method(line);
    }
}

void TestKitchen::classifiesCharactersAsQtDoes()
{
    // The reader's inline character classes take shortcuts for Latin,
    // Cyrillic and punctuation; they must say what QChar says of every
    // character (but U+0085, which the reader does not take for a space).
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const QChar c{char16_t(u)};
        // The code in hex serves as the failure message, as many of these characters could not be
        // printed.
        const QByteArray where = QByteArray::number(uint(u), 16);
        // The exception is written into the expected side, so U+0085 must come out as no space;
        // the long line of them in survivesHostileLines leans on the same rule.
        QVERIFY2(TextChars::IsSpace(c) == (c.isSpace() && u != 0x85), where);
        QVERIFY2(TextChars::IsLetter(c) == c.isLetter(), where);
        QVERIFY2(TextChars::IsLetterOrNumber(c) == c.isLetterOrNumber(), where);
        QVERIFY2(TextChars::IsLower(c) == c.isLower(), where);
        QVERIFY2(TextChars::ToLower(c) == c.toLower(), where);
        QVERIFY2(TextChars::Fold(c) == c.toCaseFolded(), where);
    }
}

// Runs without an application object. A test that needs an event loop or other services of
// QCoreApplication would need a different main macro.
QTEST_APPLESS_MAIN(TestKitchen)
#include "tst_kitchen.moc"
