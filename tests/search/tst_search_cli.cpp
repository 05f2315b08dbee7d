/*
 * Starts the built program as a child process and checks its --search command line from outside,
 * by exit code, standard output and standard error. The first slot writes two collection files to
 * a temporary folder, and the later slots name them by relative path, since each run starts in
 * that folder. Exit code 0 goes with results, 1 with nothing found or a file that can not be used,
 * and 2 with a rejected command line. The rows of search_data are run by search; the other slots
 * cover the export format, output files, unreadable files and pipes.
 */
#include "storage/CollectionFile.h"
#include "model/RcpBook.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The search command line of the real program, with the collections given
// as files in a temporary folder.
class TestSearchCli : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void search_data();
    void search();
    void resultsAreTheExportJson();
    void outputFile();
    void unreadableFile();
    void notRegularFiles();

private:
    // Everything a caller can see of one run. A code of -1 is set by Run itself and differs from
    // the 0, 1 and 2 the slots expect.
    struct Result {
        int code;
        QByteArray out;
        QByteArray err;
    };
    Result Run(const QStringList& args) const;

    // Lives as long as the test object, so the files written by initTestCase are there for each
    // later slot. The folder goes away with the object.
    QTemporaryDir m_dir;
};

namespace {

// Ingredients and method are the same for every recipe, so rows can tell recipes apart only by
// name, rating and notes. The unsorted rows rely on the insert adding at the end of the list.
RecipeNode* AddRecipe(RcpBook& book, const char* name, qint16 rating = 0, const char* notes = "")
{
    RecipeNode* recipe = book.m_recipes.InsertNew(nullptr, false);
    recipe->m_strName = QString::fromUtf8(name);
    recipe->m_strIngredients = QStringLiteral("вода, соль");
    recipe->m_strMethod = QStringLiteral("Варить");
    recipe->m_strNotes = QString::fromUtf8(notes);
    recipe->m_nRating = rating;
    return recipe;
}

// Takes a list rather than a collection, so the same call adds a top-level book or, given
// m_chapters, a chapter.
RcpBookNode* AddBook(RcpBookList& books, const char* name)
{
    RcpBookNode* book = books.InsertNew(nullptr, false);
    book->m_strName = QString::fromUtf8(name);
    return book;
}

// The names of the found recipes, or the error text.
QString Found(const QByteArray& json)
{
    // Only the first book is read. Output that is not JSON gives a null document, and the missing
    // keys then lead to an empty array and an empty string, not a crash.
    const QJsonArray recipes = QJsonDocument::fromJson(json)["books"][0]["recipes"].toArray();
    QStringList names;
    for (const QJsonValue& recipe : recipes)
        names << recipe["name"].toString();
    return names.join(',');
}

} // namespace

void TestSearchCli::initTestCase()
{
    QVERIFY(m_dir.isValid());
    RcpBookList soups;
    RcpBookNode* book = AddBook(soups, "Супы");
    AddRecipe(*book, "Щи", 1, "Кислые");
    AddRecipe(*book, "Суп гороховый", -1);
    // The chapter is added after the book's own recipes, yet the unsorted rows expect its recipe
    // first. Its notes hold "суп" while its name does not, which separates a search in names from
    // one in notes.
    AddRecipe(*AddBook(book->m_chapters, "Холодные"), "Окрошка", 2, "Летний суп");
    WriteCollectionFile(m_dir.filePath(QStringLiteral("soups.tvl")), soups);

    RcpBookList more;
    AddRecipe(*AddBook(more, "Разное"), "Грибной СУП", 0, "Постный");
    WriteCollectionFile(m_dir.filePath(QStringLiteral("more.tvl")), more);
}

TestSearchCli::Result TestSearchCli::Run(const QStringList& args) const
{
    QProcess process;
    process.setWorkingDirectory(m_dir.path());
    process.start(QStringLiteral(TARVEL_EXE), args);
    // False also when the program could not be started, so a wrong path ends here as well as a run
    // that hangs for 30 seconds.
    if (!process.waitForFinished(30000))
        return {-1, {}, "did not finish"};
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

void TestSearchCli::search_data()
{
    // found is compared only for rows with code 0; the other rows leave it empty.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("found");

    const QStringList both{"--search", "soups.tvl", "more.tvl"};
    QTest::newRow("no criteria: every recipe, by name") << both << 0 << "Грибной СУП,Окрошка,Суп гороховый,Щи";
    QTest::newRow("no sort: files in order, chapters first")
        << both + QStringList{"--no-sort"} << 0 << "Окрошка,Щи,Суп гороховый,Грибной СУП";
    QTest::newRow("files in the other order")
        << QStringList{"--search", "more.tvl", "soups.tvl", "--no-sort"} << 0 << "Грибной СУП,Окрошка,Щи,Суп гороховый";
    // The two arguments differ as text but lead to one file, so comparing the arguments alone
    // would list each recipe twice.
    QTest::newRow("a file named twice is searched once")
        << QStringList{"--search", "soups.tvl", "./soups.tvl", "--no-sort"} << 0 << "Окрошка,Щи,Суп гороховый";
    QTest::newRow("case ignored") << both + QStringList{"--name", "суп"} << 0 << "Грибной СУП,Суп гороховый";
    // No name holds "суп" in small letters: one has "Суп", the other "СУП".
    QTest::newRow("match case") << both + QStringList{"--name", "суп", "--match-case"} << 1 << "";
    // Kept as typed, the text has blanks at both ends that no name holds. Trimmed to "Суп" it fits
    // one name, and --match-case keeps "СУП" out.
    QTest::newRow("texts are trimmed") << both + QStringList{"--name", "  Суп ", "--match-case"} << 0 << "Суп гороховый";
    QTest::newRow("a blank text is not given") << both + QStringList{"--name", " \t "} << 0
                                               << "Грибной СУП,Окрошка,Суп гороховый,Щи";
    QTest::newRow("any word") << both + QStringList{"--name", "щи окрошка"} << 0 << "Окрошка,Щи";
    QTest::newRow("all words") << both + QStringList{"--name", "щи окрошка", "--name-mode", "all"} << 1 << "";
    // The phrase runs over a space and stops inside a word, so exact means a piece of the text,
    // not the whole name.
    QTest::newRow("exact") << both + QStringList{"--name=суп гор", "--name-mode=exact"} << 0 << "Суп гороховый";
    // "Щи" passes by its name and "Окрошка" by its notes, "Летний суп". With --match-all in the
    // next row neither has both.
    QTest::newRow("any given field")
        << both + QStringList{"--name", "щи", "--notes", "суп"} << 0 << "Окрошка,Щи";
    QTest::newRow("every given field")
        << both + QStringList{"--name", "щи", "--notes", "суп", "--match-all"} << 1 << "";
    QTest::newRow("notes mode") << both + QStringList{"--notes", "летний постный", "--notes-mode", "all"} << 1 << "";
    QTest::newRow("ingredients and method")
        << both + QStringList{"--ingredients", "СОЛЬ", "--method", "жарить", "--match-all"} << 1 << "";
    QTest::newRow("min rating") << both + QStringList{"--min-rating", "1"} << 0 << "Окрошка,Щи";
    // The rating drops "Суп гороховый" (-1) and the name drops "Щи" and "Окрошка", which leaves
    // the recipe rated exactly 0.
    QTest::newRow("min rating with a text, match all")
        << both + QStringList{"--min-rating", "0", "--name", "суп", "--match-all"} << 0 << "Грибной СУП";
    QTest::newRow("min rating -2 makes no test") << both + QStringList{"--min-rating=-2"} << 0
                                                 << "Грибной СУП,Окрошка,Суп гороховый,Щи";

    // From here on the command line itself is refused. search then expects a message on standard
    // error and nothing on standard output.
    QTest::newRow("bad mode") << both + QStringList{"--name-mode", "some"} << 2 << "";
    QTest::newRow("bad rating") << both + QStringList{"--min-rating", "good"} << 2 << "";
    QTest::newRow("rating below -2") << both + QStringList{"--min-rating=-3"} << 2 << "";
    QTest::newRow("rating above 2") << both + QStringList{"--min-rating", "3"} << 2 << "";
    QTest::newRow("empty -o") << both + QStringList{"-o", ""} << 2 << "";
    QTest::newRow("empty file name") << QStringList{"--search", ""} << 2 << "";
    QTest::newRow("empty file name among others") << both + QStringList{""} << 2 << "";
    // Writing the results there would replace a collection that is being searched.
    QTest::newRow("output is a file searched") << both + QStringList{"-o", "more.tvl"} << 2 << "";
    QTest::newRow("output is a file searched, by another path") << both + QStringList{"-o", "./soups.tvl"} << 2 << "";
    QTest::newRow("no file") << QStringList{"--search", "--name", "суп"} << 2 << "";
    QTest::newRow("unknown option") << both + QStringList{"--colour"} << 2 << "";
    QTest::newRow("option given twice") << both + QStringList{"--name", "a", "--name", "b"} << 2 << "";
}

void TestSearchCli::search()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, found);

    const Result result = Run(args);
    QCOMPARE(result.code, code);
    // Each exit code has its own contract: results and a silent error stream, one fixed sentence
    // and no output, or a usage message that names the option.
    if (code == 0) {
        QCOMPARE(Found(result.out), found);
        QVERIFY(result.err.isEmpty());
    } else if (code == 1) {
        QCOMPARE(result.err, QByteArray("Can not find any proper recipe.\n"));
        QVERIFY(result.out.isEmpty());
    } else {
        QVERIFY(result.err.startsWith("tarvel: "));
        QVERIFY(result.err.contains("--search"));
        QVERIFY(result.out.isEmpty());
    }
}

void TestSearchCli::resultsAreTheExportJson()
{
    // The results, written to a collection and exported, give the same bytes:
    // one book "SearchResults" with full copies of the recipes.
    const Result result = Run({"--search", "soups.tvl", "--name", "щи"});
    QCOMPARE(result.code, 0);
    RcpBookList books;
    // The book name and the recipe's values must repeat what the search produces and what
    // initTestCase stored for "Щи". A change to that fixture has to be made here too.
    RcpBookNode* book = AddBook(books, "SearchResults");
    AddRecipe(*book, "Щи", 1, "Кислые");
    const QString expectedPath = m_dir.filePath(QStringLiteral("expected.tvl"));
    WriteCollectionFile(expectedPath, books);
    const Result exported = Run({"--export-json", expectedPath});
    QCOMPARE(exported.code, 0);
    QCOMPARE(result.out, exported.out);
}

void TestSearchCli::outputFile()
{
    const QString out = m_dir.filePath(QStringLiteral("found.json"));
    const Result result = Run({"--search", "soups.tvl", "more.tvl", "--name", "суп", "-o", out});
    QCOMPARE(result.code, 0);
    QVERIFY(result.out.isEmpty());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(Found(file.readAll()), QStringLiteral("Грибной СУП,Суп гороховый"));

    // Refused even though both values are the same path.
    const Result twice = Run({"--search", "soups.tvl", "-o", out, "-o", out});
    QCOMPARE(twice.code, 2);
}

void TestSearchCli::unreadableFile()
{
    // The same message as the export gives for the file, and nothing found
    // in the files before it is written.
    QFile bad(m_dir.filePath(QStringLiteral("bad.tvl")));
    QVERIFY(bad.open(QIODevice::WriteOnly));
    // The length is given because the data holds zero bytes; read as a C string it would end after
    // "TVL".
    bad.write(QByteArray("TVL\0\x01\x05\0\0\0", 9));
    bad.close();
    for (const QString& name : {QStringLiteral("missing.tvl"), QStringLiteral("bad.tvl")}) {
        const Result result = Run({"--search", "soups.tvl", name});
        QCOMPARE(result.code, 1);
        QVERIFY(result.out.isEmpty());
        const Result exported = Run({"--export-json", name});
        QCOMPARE(exported.code, 1);
        QVERIFY(!result.err.isEmpty());
        // Among several files a message that does not name its file is given the name.
        const QByteArray named = exported.err.contains(name.toLocal8Bit()) ? exported.err : name.toLocal8Bit() + ": " + exported.err;
        // For bad.tvl the export prints only "Unexpected file format.", so the search is expected
        // to put "bad.tvl: " before it. Given as the only file, it gets no such prefix.
        QCOMPARE(result.err, named);
        const Result alone = Run({"--search", name});
        QCOMPARE(alone.code, 1);
        QCOMPARE(alone.err, exported.err);
    }
    // The loop only compares two runs with each other; this line pins the actual wording.
    QCOMPARE(Run({"--search", "soups.tvl", "bad.tvl"}).err, QByteArray("bad.tvl: Unexpected file format.\n"));
}

void TestSearchCli::notRegularFiles()
{
    // A pipe would wait for its other end: refused before anything opens.
    QVERIFY(::mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("fifo"))).constData(), 0600) == 0);
    // Opening a pipe that nobody writes to blocks, so without the check Run would give up after
    // its time limit and return -1.
    Result result = Run({"--search", "soups.tvl", "fifo"});
    QCOMPARE(result.code, 1);
    QCOMPARE(result.err, QByteArray("fifo is not a regular file.\n"));
    // The same refusal for the output. The code is 1, not 2, since the command line is well formed
    // and the file is at fault.
    result = Run({"--search", "soups.tvl", "-o", "fifo"});
    QCOMPARE(result.code, 1);
    QCOMPARE(result.err, QByteArray("fifo is not a regular file.\n"));
    QVERIFY(result.out.isEmpty());
}

// Needs no display: only a core application is created. The include below brings in the
// meta-object code for the class declared in this source file.
QTEST_GUILESS_MAIN(TestSearchCli)
#include "tst_search_cli.moc"
