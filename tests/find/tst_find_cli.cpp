/*
 * Runs the real program as a separate process and compares its exit code and output with expected
 * text. initTestCase first writes two collections, book.tvl and linked.tvl, into a temporary
 * folder, and the rows of both data tables then start the program there through Run. The search
 * rows read JSON from standard output and a count from standard error; the link rows read a plain
 * list of broken links. A changed recipe, rating or folder in the collections can therefore alter
 * the expected answers of several rows.
 */
#include "storage/CollectionFile.h"
#include "model/RcpBook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The find and the link check of the real program, on collections written
// into a temporary folder.
class TestFindCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void find_data();
    void find();
    void checkLinks_data();
    void checkLinks();

private:
    // code is the program's exit code, or -1 if it did not start or finish in time; err then holds
    // a message from Run itself.
    struct Result {
        int code;
        QByteArray out;
        QByteArray err;
    };
    Result Run(const QStringList& args) const;

    // The folder is deleted with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
};

namespace {

// Takes a list of books, so it serves for the top level and, given a book's m_chapters, for a
// chapter inside it.
RcpBookNode* AddBook(RcpBookList& books, const char* name)
{
    RcpBookNode* book = books.InsertNew(nullptr, false);
    book->m_strName = QString::fromUtf8(name);
    return book;
}

RecipeNode* AddRecipe(RcpBook& book, const char* name, const char* ingredients, qint16 rating = 0,
                      const char* method = "")
{
    RecipeNode* recipe = book.m_recipes.InsertNew(nullptr, false);
    recipe->m_strName = QString::fromUtf8(name);
    recipe->m_strIngredients = QString::fromUtf8(ingredients);
    recipe->m_strMethod = QString::fromUtf8(method);
    recipe->m_nRating = rating;
    return recipe;
}

void Tag(RecipeNode* recipe, const QStringList& tags)
{
    RcpRecipeExtras extras;
    extras.m_tags = tags;
    recipe->SetExtras(&extras);
}

// Reading the first book is enough because the answer gathers recipes of different books in one:
// капусту gives Щи from Супы and Блины from Разное. Unreadable JSON yields an empty string, just
// as nothing found does, so the exit code has to be checked too.
QString Found(const QByteArray& json)
{
    QStringList names;
    for (const QJsonValue& recipe : QJsonDocument::fromJson(json)["books"][0]["recipes"].toArray())
        names << recipe["name"].toString();
    return names.join(',');
}

} // namespace

void TestFindCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    RcpBookList books;
    RcpBookNode* soups = AddBook(books, "Супы");
    AddRecipe(*soups, "Щи из капусты", "капуста 500 г\nкартофель 3 шт\nлук\nмясо 300 г", 1);
    Tag(AddRecipe(*soups, "Борщ", "свёкла\nкартофель\nлук репчатый", 2), {"Суп", "на праздник"});
    Tag(AddRecipe(*soups, "Суп грибной", "грибы\nкартофель", 0, "Как борщ, но с грибами."), {"постное", "суп"});
    RcpBookNode* other = AddBook(books, "Разное");
    AddRecipe(*other, "Ragù alla bolognese", "beef\nonions", 0, "Cook the sauce slowly.");
    AddRecipe(*other, "Блины", "мука\nмолоко\nяйца", -1, "Подать с капустой.");
    AddRecipe(*other, "Ёжики", "фарш\nрис", 0);
    AddRecipe(*other, "Картофельные драники", "картофель\nлук", 0);
    WriteCollectionFile(m_dir.filePath(QStringLiteral("book.tvl")), books);

    RcpBookList linked;
    RcpBookNode* sauces = AddBook(linked, "Соусы");
    AddRecipe(*sauces, "Бешамель", "масло\nмука");
    RcpBookNode* dishes = AddBook(linked, "Блюда");
    RcpBookNode* baked = AddBook(dishes->m_chapters, "Запеканки");
    // Three of the four links lead to Бешамель: by name, by place and in lower case. Соус
    // болоньезе is in neither file.
    AddRecipe(*baked, "Лазанья", "1 порция [[Бешамель]]\n[[Соусы/Бешамель]]", 0, "См. [[Соус болоньезе]] и [[бешамель]].");
    // Запеканки is the folder right above Лазанья, so the first link is found, while Щи из капусты
    // exists in book.tvl alone.
    AddRecipe(*baked, "Мусака", "[[Запеканки/Лазанья]]", 0, "[[Блюда/Лазанья]] и [[Щи из капусты]]");
    WriteCollectionFile(m_dir.filePath(QStringLiteral("linked.tvl")), linked);
}

TestFindCli::Result TestFindCli::Run(const QStringList& args) const
{
    QProcess process;
    // Bare file names are enough from this folder, and the link check then prints them without the
    // temporary path.
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral(TARVEL_EXE), args);
    // False comes back after 30 seconds and also when the program could not be started. A process
    // still running is killed when process is destroyed.
    if (!process.waitForFinished(30000))
        return {-1, {}, "did not finish"};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void TestFindCli::find_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("found");

    // Name matches first, then by rating, then in the order of the file.
    QTest::newRow("case form of the name, then of a text") << "капусту" << "Щи из капусты,Блины";
    QTest::newRow("plural genitive") << "блинов" << "Блины";
    QTest::newRow("word in a text ranks below the name") << "борщ" << "Борщ,Суп грибной";
    QTest::newRow("ё typed as е") << "ежики" << "Ёжики";
    QTest::newRow("е found as ё in a text") << "свекла" << "Борщ";
    QTest::newRow("accent dropped") << "ragu" << "Ragù alla bolognese";
    QTest::newRow("accent typed, none stored") << "bolognése" << "Ragù alla bolognese";
    QTest::newRow("English endings") << "onion" << "Ragù alla bolognese";
    QTest::newRow("capitals") << "КАРТОФЕЛЬНЫЕ" << "Картофельные драники";
    QTest::newRow("every word must be found") << "суп капуста" << "";
    QTest::newRow("typo: a letter changed") << "бримы" << "";
    QTest::newRow("typo: a letter dropped, long word") << "капуты" << "Щи из капусты,Блины";
    QTest::newRow("typo: neighbours swapped") << "драинки" << "Картофельные драники";
    // Both words occur, but in no recipe together, so the answer is empty.
    QTest::newRow("typo only when nothing is exact") << "борщ капустой" << "";
    QTest::newRow("no typo in a short word") << "борш" << "";
    QTest::newRow("two typos are too many") << "дарнинки" << "";
    // The order comes from the ratings: Борщ has 2, Щи 1 and the драники 0.
    QTest::newRow("ingredients: all of them") << "есть: картофель, лук" << "Борщ,Щи из капусты,Картофельные драники";
    QTest::newRow("ingredients: an item's words on one line") << "есть: лук репчатый" << "Борщ";
    // Four recipes have картофель; мясо rules out Щи and грибы rules out Суп грибной, which leaves
    // two.
    QTest::newRow("ingredients: none of these") << "есть: картофель без: мясо, грибы"
                                                << "Борщ,Картофельные драники";
    QTest::newRow("words with ingredients") << "щи есть: лук" << "Щи из капусты";
    // The four items between them rule out all seven recipes: картофель takes four, мука Блины,
    // фарш Ёжики and beef the ragù.
    QTest::newRow("without only") << "без: картофель, мука, фарш, beef" << "";
    QTest::newRow("keyword in capitals, no space") << "ЕСТЬ:рис" << "Ёжики";
    QTest::newRow("a tag, case aside") << "#суп" << "Борщ,Суп грибной";
    QTest::newRow("a tag with a word") << "#суп грибы" << "Суп грибной";
    QTest::newRow("a tag no recipe carries") << "#сладкое" << "";
    QTest::newRow("a word that is a tag") << "постное" << "Суп грибной";
}

void TestFindCli::find()
{
    QFETCH(QString, query);
    QFETCH(QString, found);
    const Result result = Run({"--find", query, "book.tvl"});
    QCOMPARE(Found(result.out), found);
    QCOMPARE(result.code, found.isEmpty() ? 1 : 0);
    // Names are joined by commas, so one comma means two recipes. A recipe name with a comma in it
    // would upset this count.
    const qsizetype count = found.isEmpty() ? 0 : found.count(',') + 1;
    QCOMPARE(result.err, (count == 1 ? QByteArray("1 recipe found.\n")
                                     : QByteArray::number(count) + " recipes found.\n"));
}

void TestFindCli::checkLinks_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");

    // A line of output begins with the file and the full path of the recipe holding the link,
    // followed by the link as written.
    const QString lasagne = "linked.tvl: Блюда/Запеканки/Лазанья: ";
    const QString moussaka = "linked.tvl: Блюда/Запеканки/Мусака: ";
    // A place names the folders right above the recipe: one that skips a
    // chapter finds nothing.
    QTest::newRow("alone: by name, place and case found")
        << QStringList{"linked.tvl"} << 1
        << lasagne + "[[Соус болоньезе]]\n" + moussaka + "[[Блюда/Лазанья]]\n" + moussaka + "[[Щи из капусты]]\n";
    // The link to Щи из капусты is now found in book.tvl, so its line goes; the other two remain
    // and the exit code is still 1.
    QTest::newRow("another file given finds what its own lacks")
        << QStringList{"linked.tvl", "book.tvl"} << 1
        << lasagne + "[[Соус болоньезе]]\n" + moussaka + "[[Блюда/Лазанья]]\n";
    QTest::newRow("no links") << QStringList{"book.tvl"} << 0 << "";
    QTest::newRow("no file") << QStringList{} << 2 << "";
}

void TestFindCli::checkLinks()
{
    QFETCH(QStringList, files);
    QFETCH(int, code);
    QFETCH(QString, out);
    const Result result = Run(QStringList{"--check-links"} + files);
    QCOMPARE(result.code, code);
    // Exit code 2 means that no file was given; what is printed then is left unchecked.
    if (code != 2)
        QCOMPARE(QString::fromUtf8(result.out), out);
}

// This main creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestFindCli)
#include "tst_find_cli.moc"
