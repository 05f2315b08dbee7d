/*
 * Runs the program as a child process on collection files written into a temporary folder and
 * checks its exit code, JSON and messages. initTestCase generates dishes as item indexes and
 * amounts, turns them into ingredient text only when writing the two files, and keeps the numbers
 * of the planted recipes in m_pairs and m_sameName. plantedPairs reads those numbers back out of
 * the chapter names in the reported groups and scores the result against the two sets.
 * groupsAsJson pins down the exact output for a handful of hand-written recipes, and the usage
 * rows cover refused calls. Qt Test runs the slots in declared order, which matters because the
 * usage rows name small.tvl, written by groupsAsJson.
 */
#include "storage/CollectionFile.h"
#include "model/RcpBook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <random>

// tarvel --duplicates on generated collections: copies of recipes planted
// with the changes that make near-duplicates (renamed, lines reordered,
// amounts changed, a typo, a unit written in English), and other dishes
// planted under the same names, among recipes that have nothing to do with
// each other.
class TestDuplicatesCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void plantedPairs();
    void groupsAsJson();
    void usage_data();
    void usage();

private:
    // Run fills this by position in a braced return, so the order of the fields must stay code,
    // out, err.
    struct Result {
        int code;
        QByteArray out;
        QByteArray err;
    };
    Result Run(const QStringList& args) const;

    // Working directory of each child process, so the tests pass bare file names such as a.tvl.
    QTemporaryDir m_dir;
    // Each recipe alone in a chapter named after its number; planted pairs
    // and the recipes planted under another's name, by those numbers.
    QSet<QPair<int, int>> m_pairs;
    // Numbers of the added recipes, not of the originals whose names they borrow.
    QSet<int> m_sameName;
};

namespace {

// The strings are UTF-8 and go through QString::fromUtf8 before any letter is counted or changed.
struct Item {
    const char* name;
    const char* unit;    // as Russian recipes write it
    const char* english; // the same unit in English
};

// Items are drawn as random() modulo the size of this table, so adding or removing an entry
// changes the generated collections. It must stay well above 20 entries: a dish takes up to 10
// different items, and SameName may have to avoid nearly all of another dish's 10.
const Item kItems[] = {
    {"Свёкла", "шт.", "pcs"}, {"Картофель", "г", "g"}, {"Морковь", "шт.", "pcs"}, {"Лук репчатый", "шт.", "pcs"},
    {"Капуста белокочанная", "г", "g"}, {"Томатная паста", "ст. л.", "tbsp"}, {"Говядина", "г", "g"},
    {"Свинина", "г", "g"}, {"Куриное филе", "г", "g"}, {"Мука пшеничная", "стакан", "cup"},
    {"Молоко", "мл", "ml"}, {"Сметана", "ст. л.", "tbsp"}, {"Сахар", "ч. л.", "tsp"}, {"Масло сливочное", "г", "g"},
    {"Масло растительное", "ст. л.", "tbsp"}, {"Чеснок", "зубчик", "clove"}, {"Укроп", "пучок", "bunch"},
    {"Петрушка", "пучок", "bunch"}, {"Рис круглозёрный", "стакан", "cup"}, {"Гречка", "стакан", "cup"},
    {"Шампиньоны", "г", "g"}, {"Лисички", "г", "g"}, {"Творог", "г", "g"}, {"Изюм", "г", "g"},
    {"Фасоль красная", "г", "g"}, {"Горошек зелёный", "г", "g"}, {"Огурцы солёные", "шт.", "pcs"},
    {"Колбаса варёная", "г", "g"}, {"Сыр твёрдый", "г", "g"}, {"Баклажаны", "шт.", "pcs"},
    {"Кабачки", "шт.", "pcs"}, {"Перец болгарский", "шт.", "pcs"}, {"Помидоры", "шт.", "pcs"},
    {"Тыква", "г", "g"}, {"Яблоки", "шт.", "pcs"}, {"Корица", "ч. л.", "tsp"}, {"Ванилин", "щепотка", "pinch"},
    {"Дрожжи сухие", "ч. л.", "tsp"}, {"Кефир", "мл", "ml"}, {"Сода", "ч. л.", "tsp"}, {"Мёд", "ст. л.", "tbsp"},
    {"Орехи грецкие", "г", "g"}, {"Чернослив", "г", "g"}, {"Курага", "г", "g"}, {"Лосось", "г", "g"},
    {"Треска", "г", "g"}, {"Креветки", "г", "g"}, {"Кальмары", "г", "g"}, {"Лимон", "шт.", "pcs"},
    {"Имбирь", "г", "g"}, {"Соевый соус", "ст. л.", "tbsp"}, {"Кунжут", "ч. л.", "tsp"},
    {"Брокколи", "г", "g"}, {"Цветная капуста", "г", "g"}, {"Шпинат", "г", "g"}, {"Сельдерей", "стебель", "stalk"},
    {"Пармезан", "г", "g"}, {"Моцарелла", "г", "g"}, {"Базилик", "пучок", "bunch"}, {"Оливки", "г", "g"},
};
// Each entry has to be a single word, because NearCopy keeps only the text before the first space
// when it renames a dish.
const char* const kDishes[] = {"Борщ", "Щи", "Солянка", "Рассольник", "Плов", "Рагу", "Запеканка", "Пирог",
                               "Салат", "Суп", "Гуляш", "Котлеты", "Блины", "Оладьи", "Каша", "Пудинг",
                               "Ризотто", "Паста", "Омлет", "Жаркое"};
// 30 kinds with 20 dishes give 600 different names, exactly the number of originals. With fewer
// entries here, or more originals, unrelated recipes would begin to share names.
const char* const kKinds[] = {"домашний", "по-деревенски", "праздничный", "постный", "бабушкин", "быстрый",
                              "летний", "зимний", "острый", "нежный", "сытный", "лёгкий", "с зеленью",
                              "по-купечески", "фирменный", "классический", "весенний", "осенний", "пряный",
                              "по-милански", "воскресный", "дачный", "студенческий", "семейный", "любимый",
                              "гостевой", "новогодний", "походный", "детский", "старинный"};

// One ingredient: item is an index into kItems, and english selects which of its two unit
// spellings is written.
struct Line {
    int item;
    int amount;
    bool english = false;
};
struct Dish {
    QString name;
    std::vector<Line> lines;
    int typoLine = -1; // a letter changed in this line's item
};

// Returns a random index, not the element. The generator comes by reference, here and in the other
// helpers, so that each draw advances the one shared sequence; a copy would repeat the same
// numbers.
template <size_t N>
int Pick(const char* const (&list)[N], std::mt19937& random)
{
    return int(random() % std::size(list));
}

// Writes each line at random in one of two layouts, "Картофель — 300 г" or "300 г картофель", the
// second in lower case. An original and its copy are written by separate calls, so their layouts
// differ even where NearCopy changed nothing.
QString Ingredients(const Dish& dish, std::mt19937& random)
{
    QStringList lines;
    for (size_t i = 0; i < dish.lines.size(); ++i) {
        const Line& line = dish.lines[i];
        const Item& item = kItems[line.item];
        QString name = QString::fromUtf8(item.name);
        if (int(i) == dish.typoLine) {
            // A letter in the middle of the longest word struck as its neighbour.
            const QStringList words = name.split(QLatin1Char(' '));
            // On equal lengths max_element keeps the first word.
            const QString longest = *std::max_element(words.begin(), words.end(), [](const QString& a, const QString& b) {
                return a.size() < b.size();
            });
            // The position is counted in the whole name, not in the word. For "Масло сливочное"
            // the longest word starts at 6 and has 9 letters, so at is 6 + 4 = 10 and the name
            // becomes "Масло сливачное".
            const qsizetype at = name.indexOf(longest) + longest.size() / 2;
            // The letter put in differs from the one replaced in both cases, so the typo is never
            // a silent no-op.
            name[at] = name[at] == QChar(u'а') ? QChar(u'о') : QChar(u'а');
        }
        const QString unit = QString::fromUtf8(line.english ? item.english : item.unit);
        if (random() % 2)
            lines << QStringLiteral("%1 — %2 %3").arg(name).arg(line.amount).arg(unit);
        else
            lines << QStringLiteral("%1 %2 %3").arg(line.amount).arg(unit, name.toLower());
    }
    return lines.join(QStringLiteral("\r\n"));
}

// The name follows from number alone: 47 gives dish 47 % 20 = 7 and kind 47 / 20 = 2, "Пирог
// праздничный". The 5 to 10 items are random, and an item already used is drawn again, so none
// appears twice.
Dish RandomDish(std::mt19937& random, int number)
{
    Dish dish;
    const int dishes = int(std::size(kDishes));
    dish.name = QString::fromUtf8(kDishes[number % dishes]) + QLatin1Char(' ')
        + QString::fromUtf8(kKinds[(number / dishes) % int(std::size(kKinds))]);
    const int count = 5 + int(random() % 6);
    QSet<int> used;
    while (int(dish.lines.size()) < count) {
        const int item = int(random() % std::size(kItems));
        if (!used.contains(item)) {
            used.insert(item);
            dish.lines.push_back({item, 1 + int(random() % 500)});
        }
    }
    return dish;
}

// A copy of dish with two of the five changes, chosen by kind.
Dish NearCopy(const Dish& dish, int kind, std::mt19937& random)
{
    Dish copy = dish;
    // The two changes are always different: kind 3 gives 3 and 0, a typo and a new name. Where
    // shuffling and the typo meet, at kind 1, shuffling comes first, so typoLine is an index into
    // the final order.
    for (const int change : {kind % 5, (kind + 2) % 5}) {
        switch (change) {
        case 0: { // renamed: another kind of the same dish
            const QString dishWord = copy.name.section(QLatin1Char(' '), 0, 0);
            // The draw may hit the kind the dish already has, and then the name stays the same.
            copy.name = dishWord + QLatin1Char(' ') + QString::fromUtf8(kKinds[Pick(kKinds, random)]);
            break;
        }
        case 1:
            std::shuffle(copy.lines.begin(), copy.lines.end(), random);
            break;
        case 2:
            for (Line& line : copy.lines)
                line.amount = line.amount * 2 + 1;
            break;
        case 3:
            copy.typoLine = int(random() % copy.lines.size());
            break;
        case 4:
            for (Line& line : copy.lines)
                line.english = random() % 2;
            break;
        }
    }
    return copy;
}

// Another dish under the same name: at most two of its items in common.
Dish SameName(const Dish& dish, std::mt19937& random)
{
    Dish other;
    other.name = dish.name;
    QSet<int> theirs;
    for (const Line& line : dish.lines)
        theirs.insert(line.item);
    const int count = 5 + int(random() % 6);
    QSet<int> used;
    int shared = 0;
    while (int(other.lines.size()) < count) {
        const int item = int(random() % std::size(kItems));
        // Once two items are shared, further items of the original are refused and drawn again, so
        // the rest of the lines come from outside it.
        if (used.contains(item) || (theirs.contains(item) && shared == 2))
            continue;
        shared += theirs.contains(item);
        used.insert(item);
        other.lines.push_back({item, 1 + int(random() % 500)});
    }
    return other;
}

} // namespace

TestDuplicatesCli::Result TestDuplicatesCli::Run(const QStringList& args) const
{
    // The file names in args are relative and resolve against the temporary folder. The wait is
    // limited to 60000 ms, and the output is read after it.
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral(TARVEL_EXE), args);
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void TestDuplicatesCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // A fixed seed makes runs repeatable with the same standard library. The sequence of mt19937
    // is laid down by the standard, but the way std::shuffle uses it is not, so the collections
    // can differ between libraries.
    std::mt19937 random(2024);
    std::vector<Dish> dishes;
    const int originals = 600;
    for (int i = 0; i < originals; ++i)
        dishes.push_back(RandomDish(random, i));
    // These are 200 attempts, not 200 recipes: a draw that hits an original already in a pair is
    // dropped. Every third attempt plants a same-name dish, the others a near copy, with i also
    // choosing the changes.
    for (int i = 0; i < 200; ++i) {
        const int of = int(random() % originals);
        bool planted = false;
        for (const auto& pair : std::as_const(m_pairs))
            planted = planted || pair.first == of;
        if (planted || m_sameName.contains(of))
            continue;
        if (i % 3 == 2) {
            m_sameName.insert(int(dishes.size()));
            dishes.push_back(SameName(dishes[size_t(of)], random));
        } else {
            // The size before push_back is the number the copy is about to get, so the insert has
            // to come first.
            m_pairs.insert({of, int(dishes.size())});
            dishes.push_back(NearCopy(dishes[size_t(of)], i, random));
        }
    }
    // Two files: the first holds the originals, the second the rest.
    for (const bool second : {false, true}) {
        RcpBookList books;
        RcpBookNode* book = books.InsertNew(nullptr, false);
        book->m_strName = second ? QStringLiteral("Архив") : QStringLiteral("Рецепты");
        for (int i = second ? originals : 0; i < (second ? int(dishes.size()) : originals); ++i) {
            RcpBookNode* chapter = book->m_chapters.InsertNew(nullptr, false);
            // The number runs on through both files, so it identifies a recipe across them, and
            // plantedPairs depends on it.
            chapter->m_strName = QString::number(i);
            RecipeNode* recipe = chapter->m_recipes.InsertNew(nullptr, false);
            recipe->m_strName = dishes[size_t(i)].name;
            recipe->m_strIngredients = Ingredients(dishes[size_t(i)], random);
            recipe->m_strMethod = QStringLiteral("Смешать и приготовить.");
        }
        WriteCollectionFile(m_dir.filePath(second ? QStringLiteral("b.tvl") : QStringLiteral("a.tvl")), books);
    }
    // Guards the percentages in plantedPairs: with too few planted recipes, one miss would weigh
    // too much.
    QVERIFY(m_pairs.size() >= 100);
    QVERIFY(m_sameName.size() >= 50);
}

void TestDuplicatesCli::plantedPairs()
{
    const Result result = Run({QStringLiteral("--duplicates"), QStringLiteral("a.tvl"), QStringLiteral("b.tvl"),
                               QStringLiteral("-o"), QStringLiteral("groups.json")});
    QCOMPARE(result.code, 0);
    QFile file(m_dir.filePath(QStringLiteral("groups.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Output that fails to parse gives an empty array here, which the next check catches.
    const QJsonArray groups = QJsonDocument::fromJson(file.readAll())["groups"].toArray();
    QVERIFY(!groups.isEmpty());
    QCOMPARE(result.err.trimmed(), QByteArray::number(groups.size()) + " groups of near-duplicates found.");

    QHash<int, int> groupOf;
    int falseGroups = 0;
    for (int g = 0; g < groups.size(); ++g) {
        std::vector<int> members;
        for (const QJsonValue& recipe : groups[g]["recipes"].toArray()) {
            // The book field is the path of names from the book down, so element 1 is the chapter,
            // that is, the recipe's number.
            members.push_back(recipe["book"][1].toString().toInt());
            groupOf.insert(members.back(), g);
        }
        // A true group is one planted pair, nothing else.
        const bool planted = members.size() == 2
            && (m_pairs.contains({members[0], members[1]}) || m_pairs.contains({members[1], members[0]}));
        falseGroups += !planted;
        QVERIFY(groups[g]["similarity"].toDouble() >= 0.7);
    }
    int found = 0;
    for (const auto& pair : std::as_const(m_pairs)) {
        // A missing recipe must not count as found. value() gives 0 for a missing first, which is
        // a real group, hence the contains() test; a missing second gives -1, which no group has.
        const bool together = groupOf.contains(pair.first) && groupOf.value(pair.first) == groupOf.value(pair.second, -1);
        found += together;
        if (!together)
            qInfo("not found: %d and %d", pair.first, pair.second);
    }
    qInfo("%d of %d planted pairs found; %d of %d groups false", found, int(m_pairs.size()), falseGroups,
          int(groups.size()));
    // With 100 pairs at least 95 must be found. A pair inside a larger group counts as found here,
    // while that group also counts as false.
    QVERIFY2(found >= 0.95 * m_pairs.size(), qPrintable(QStringLiteral("%1 found").arg(found)));
    QVERIFY2(falseGroups <= 0.05 * groups.size(), qPrintable(QStringLiteral("%1 false").arg(falseGroups)));
    // No tolerance here: a same-name recipe may not appear in any group, whatever the other
    // members are.
    for (const int same : std::as_const(m_sameName))
        QVERIFY2(!groupOf.contains(same), qPrintable(QStringLiteral("recipe %1 grouped").arg(same)));
}

void TestDuplicatesCli::groupsAsJson()
{
    RcpBookList books;
    RcpBookNode* book = books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Супы");
    RcpBookNode* chapter = book->m_chapters.InsertNew(nullptr, false);
    chapter->m_strName = QStringLiteral("Горячие");
    // Takes RcpBook by reference so that it serves both the chapter and the book itself.
    const auto add = [](RcpBook& in, const char* name, const char* ingredients) {
        RecipeNode* recipe = in.m_recipes.InsertNew(nullptr, false);
        recipe->m_strName = QString::fromUtf8(name);
        recipe->m_strIngredients = QString::fromUtf8(ingredients);
    };
    // This and the next recipe list the same three items in another order, with different amounts,
    // unit spellings and word forms. The quotes in the name check that the JSON escapes them.
    add(*chapter, "Щи \"суточные\"", "Капуста квашеная — 500 г\nКартофель — 3 шт.\nМорковь — 1 шт.");
    add(*book, "Щи", "3 pcs картофеля\n1 морковь\nКапуста квашеная 400 g");
    add(*book, "Щи", "");                           // no items: takes no part
    add(*book, "Компот", "Яблоки — 3 шт.\nСахар");
    WriteCollectionFile(m_dir.filePath(QStringLiteral("small.tvl")), books);

    const Result result = Run({QStringLiteral("--duplicates"), QStringLiteral("small.tvl")});
    QCOMPARE(result.code, 0);
    QCOMPARE(result.err, QByteArray("1 group of near-duplicates found.\n"));
    const QJsonArray groups = QJsonDocument::fromJson(result.out)["groups"].toArray();
    QCOMPARE(groups.size(), 1);
    const QJsonObject group = groups[0].toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical; an extra key
    // would fail the test.
    QCOMPARE(group.keys(), (QStringList{"recipes", "similarity"}));
    QCOMPARE(group["similarity"].toDouble(), 0.88); // items the same, one name word of two
    const QJsonArray recipes = group["recipes"].toArray();
    QCOMPARE(recipes.size(), 2);
    QCOMPARE(recipes[0].toObject(), (QJsonObject{{"file", "small.tvl"},
                                                 {"book", QJsonArray{"Супы", "Горячие"}},
                                                 {"name", "Щи \"суточные\""}}));
    // A recipe directly in the book has a path of one name, and it is expected after the one in
    // the chapter.
    QCOMPARE(recipes[1].toObject(),
             (QJsonObject{{"file", "small.tvl"}, {"book", QJsonArray{"Супы"}}, {"name", "Щи"}}));

    // The pair scores 0.88, below 0.95, so it drops out; finding nothing still exits with 0.
    const Result none = Run({QStringLiteral("--duplicates"), QStringLiteral("small.tvl"), QStringLiteral("--threshold"),
                             QStringLiteral("0.95")});
    QCOMPARE(none.code, 0);
    QCOMPARE(QJsonDocument::fromJson(none.out)["groups"].toArray().size(), 0);
    QCOMPARE(none.err, QByteArray("0 groups of near-duplicates found.\n"));
}

void TestDuplicatesCli::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    // Code 2 is expected where the arguments themselves are refused, 1 where a named input cannot
    // be read as a file.
    QTest::newRow("no file") << QStringList{QStringLiteral("--duplicates")} << 2;
    QTest::newRow("threshold 0") << QStringList{"--duplicates", "small.tvl", "--threshold", "0"} << 2;
    QTest::newRow("threshold above 1") << QStringList{"--duplicates", "small.tvl", "--threshold", "1.5"} << 2;
    QTest::newRow("threshold no number") << QStringList{"--duplicates", "small.tvl", "--threshold", "x"} << 2;
    // Expected to be refused, since writing the groups would replace the collection being read.
    QTest::newRow("output is a file read") << QStringList{"--duplicates", "small.tvl", "-o", "small.tvl"} << 2;
    QTest::newRow("missing file") << QStringList{"--duplicates", "small.tvl", "nothing.tvl"} << 1;
    QTest::newRow("a folder") << QStringList{"--duplicates", "."} << 1;
}

void TestDuplicatesCli::usage()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    const Result result = Run(args);
    QCOMPARE(result.code, code);
    // Errors belong on stderr alone, so that a caller reading JSON from stdout never gets message
    // text.
    QVERIFY(result.out.isEmpty());
    QVERIFY(!result.err.isEmpty());
}

// Starts without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestDuplicatesCli)
#include "tst_duplicates_cli.moc"
