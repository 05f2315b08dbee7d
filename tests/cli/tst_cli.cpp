/*
 * Checks the command line of the program: arguments go in, and the exit code, standard output,
 * standard error and the files left on disk are compared with exact expectations. Collections are
 * built in memory with the fixture helpers or written as raw bytes, saved into one temporary
 * folder, and then named in the arguments. Table-driven tests pair a _data method with a method
 * that runs once per row. The folder and the collection made at the start are shared by the tests,
 * so a test that needs a damaged, foreign or different collection writes its own file.
 */
#include "model/ModelFixtures.h"

#include "cli/CliCommands.h"
#include "support/CliRun.h"
#include "formats/CodePage.h"
#include "formats/ExportBuffer.h"
#include "formats/JsonExport.h"
#include "formats/JsonLdExport.h"
#include "formats/MealMasterExport.h"
#include "formats/TextExport.h"
#include "res/Version.h"
#include "storage/BackupRotation.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A complete collection of 26 bytes that --resave reproduces byte for byte, which makes it usable
// both as input and as expected output. The failure tests keep its first 20 bytes to get a file
// that starts well and ends too early.
const QByteArray kExample26 = Hex("54564C00 01 01000000 0141 00000000 01000000 0142 00 00 00 FEFF");

// A file that cannot be opened gives a marker text instead of an empty array, so a comparison with
// an empty file or empty output cannot pass by accident.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Opening with WriteOnly truncates, so whatever an earlier row or test left under this name is
// replaced. The QVERIFY here ends only this helper: the test is marked as failed, but the caller
// runs on. The bytes are flushed when the QFile goes out of scope, before the caller starts a
// command on the path.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The fixed seed makes every call return the same 4096 bytes, so a test can write them to a file
// and later compare the file with a second call. fillRange counts 32-bit words, hence 4096 / 4 =
// 1024 of them, which covers the whole uninitialized buffer.
QByteArray RandomBytes()
{
    QByteArray bytes(4096, Qt::Uninitialized);
    QRandomGenerator(9).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    bytes[0] = 'R'; // never the magic
    return bytes;
}

using WholeLayout = std::function<void(QIODevice&, const RcpBookList&)>;

// A collection whose tree order the layouts must keep: chapters nested two
// deep before a book's own recipes, empty books and chapters, and texts
// outside code page 1251.
void FillMixedCollection(RcpBookList& books)
{
    // This book has both chapters and recipes of its own, and its first chapter has both as well.
    // A layout that wrote recipes before chapters, or that lost its place on returning from a
    // nested chapter, would give different bytes.
    RcpBookNode* a = AddBook(books, "Супы, первые");
    RcpBookNode* cold = AddBook(a->m_chapters, "Холодные");
    RecipeNode* deep = AddRecipe(*AddBook(cold->m_chapters, "Летние"), "Окрошка");
    // Line ends are mixed on purpose: CR LF here, bare LF in the method of the next recipe. The
    // angle brackets, the ampersand and the quotes further down need care in formats that escape
    // them.
    deep->m_strIngredients = "Квас\r\n2 шт огурцов\r\n- укроп";
    deep->m_strMethod = "Нарезать. <b>Залить</b> & подать.";
    deep->m_strNotes = "Выход: 4 порции";
    // The last character lies outside the Basic Multilingual Plane, so a QString holds it as two
    // code units. A layout that converts text piece by piece must not split the pair.
    AddRecipe(*cold, QString::fromUtf8("Gazpacho \xF0\x9F\x8D\x85"), 1)->m_strMethod = "Blend\n\nChill";
    AddBook(a->m_chapters, "Пустая");
    AddRecipe(*a, "Борщ", 2)->m_strIngredients = "1 1/2 кг свёклы";
    // Ratings in this collection are 0 by default, positive and negative, so a layout that drops
    // the sign or leaves out a rating differs from the expected one.
    AddRecipe(*a, "Щи", -2);
    AddBook(books, "Empty");
    AddRecipe(*AddBook(books, "Desserts"), "Tarte \"Tatin\"");
}

} // namespace

// Lets a std::function travel through a test table: addColumn and QFETCH need the type known to
// the meta-type system. The macro has to stand at global scope, which is why it comes after the
// unnamed namespace is closed.
Q_DECLARE_METATYPE(WholeLayout)

class TestCli : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and deleted with its contents when the test object is destroyed. Tests
    // therefore use distinct file names, or rewrite a file before they rely on it.
    QTemporaryDir m_dir;
    // Written once in initTestCase and afterwards only read. Tests that run commands on it send
    // the result elsewhere, because later tests compare its export with fixed bytes.
    QString m_strCollection;

private slots:
    // Qt Test runs this once before the first test. The texts hold a double quote, a CR LF, a tab,
    // a backslash and an emoji, so that one small collection exercises the JSON escapes and the
    // replacement of characters that the text export cannot hold.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        RcpBookList books;
        RcpBookNode* book = AddBook(books, "Супы");
        RcpBookNode* chapter = AddBook(book->m_chapters, "Cold \"ones\"");
        RecipeNode* recipe = AddRecipe(*chapter, "Окрошка", -2);
        recipe->m_strIngredients = "Квас\r\nОгурцы";
        recipe->m_strMethod = "Mix\tand chill \\ serve";
        recipe->m_strNotes = QString::fromUtf8("Tasty \xF0\x9F\x8D\xB2");
        AddRecipe(*book, "Borscht", 2);
        m_strCollection = m_dir.filePath("soups.tvl");
        WriteCollectionFile(m_strCollection, books);
    }

    // The last column tells whether the arguments ask for a command (true) or should open the
    // window (false). Options of the toolkit and plain files stay with the window, and after "--"
    // even a name starting with a dash is a file. An unknown option counts as a command wherever
    // it stands, so that it is answered with an error instead of a window.
    void isCliInvocation_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("cli");
        QTest::newRow("no arguments") << QStringList() << false;
        QTest::newRow("files") << QStringList{"a.tvl", "b.tvl"} << false;
        QTest::newRow("toolkit options") << QStringList{"-platform", "offscreen", "-style=fusion", "--reverse", "a.tvl"} << false;
        QTest::newRow("file after --") << QStringList{"--", "-odd.tvl"} << false;
        QTest::newRow("export text") << QStringList{"--export-text", "a.tvl"} << true;
        QTest::newRow("export json") << QStringList{"--export-json=a.tvl"} << true;
        QTest::newRow("resave") << QStringList{"--resave", "a.tvl", "b.tvl"} << true;
        QTest::newRow("help") << QStringList{"--help"} << true;
        QTest::newRow("version") << QStringList{"--version"} << true;
        QTest::newRow("unknown option") << QStringList{"a.tvl", "--frobnicate"} << true;
    }

    // The program name is put in front because the function expects the full argument list, with
    // the arguments proper starting at index 1.
    void isCliInvocation()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, cli);
        QCOMPARE(IsCliInvocation(QStringList{"tarvel"} + args), cli);
    }

    // Compares the whole output byte for byte: field order, chapters before recipes, empty fields
    // written as "" and the line feed at the end. Control characters, quotes and backslashes are
    // escaped, while Cyrillic and the emoji stay as raw UTF-8.
    void exportJson()
    {
        const CliResult result = Run({"--export-json", m_strCollection});
        QCOMPARE(result.code, 0);
        QCOMPARE(result.err, QByteArray());
        const QByteArray expected =
            "{\"books\":[{\"name\":\"Супы\",\"chapters\":[{\"name\":\"Cold \\\"ones\\\"\",\"chapters\":[],\"recipes\":["
            "{\"name\":\"Окрошка\",\"ingredients\":\"Квас\\r\\nОгурцы\",\"method\":\"Mix\\tand chill \\\\ serve\","
            "\"notes\":\"Tasty \xF0\x9F\x8D\xB2\",\"rating\":-2}]}],\"recipes\":["
            "{\"name\":\"Borscht\",\"ingredients\":\"\",\"method\":\"\",\"notes\":\"\",\"rating\":2}]}]}\n";
        QCOMPARE(result.out, expected);
        // Parsing the output again guards against an expected text that is itself no valid JSON;
        // equality alone would not show that.
        QJsonParseError error;
        QJsonDocument::fromJson(result.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
    }

    // Extras: --export-json shows each field and what the pictures are,
    // --resave copies them exactly and tells of damage, --pictures writes
    // the pictures out; the text export is what it was without them.
    void extras()
    {
        RcpBookList books;
        RcpBookNode* book = AddBook(books, "Супы");
        RcpBookExtras bookExtras;
        bookExtras.m_strDescription = "Горячие";
        bookExtras.m_pictures.push_back(RcpPicture::FromBytes("image/png", "PNG"));
        book->SetExtras(&bookExtras);
        RecipeNode* recipe = AddRecipe(*book, "Щи/кислые");
        // Only some of the fields are filled, among them two pictures, one with a caption and one
        // without. The export must leave out the caption where there is none, and a second picture
        // of the same recipe needs a file name of its own further down.
        RcpRecipeExtras extras;
        extras.m_tags << "постное" << "быстро";
        extras.m_dServings = 1.5;
        extras.m_strServingsUnit = "л";
        extras.m_strSource = "https://example.org/shchi";
        extras.m_nPrepMinutes = 10;
        extras.m_nTotalMinutes = 90;
        extras.m_pictures.push_back(RcpPicture::FromBytes("image/jpeg", "JPEG bytes", "в горшке"));
        extras.m_pictures.push_back(RcpPicture::FromBytes("image/webp", "WEBP"));
        recipe->SetExtras(&extras);
        const QString path = m_dir.filePath("rich.tvl");
        WriteCollectionFile(path, books);

        CliResult result = Run({"--export-json", path});
        QCOMPARE(result.code, 0);
        // The digest is computed here rather than written out, so it follows the picture's bytes.
        // The size expected beside it is 10, the length of "JPEG bytes"; for the book's picture it
        // is 3, the length of "PNG".
        const QByteArray sha = QCryptographicHash::hash("JPEG bytes", QCryptographicHash::Sha256).toHex();
        QVERIFY(result.out.contains("{\"name\":\"Супы\",\"description\":\"Горячие\",\"pictures\":[{\"type\":\"image/png\",\"size\":3,"));
        QVERIFY(result.out.contains("\"rating\":0,\"tags\":[\"постное\",\"быстро\"],\"servings\":{\"amount\":1.5,\"unit\":\"л\"},"
                                    "\"source\":\"https://example.org/shchi\",\"prepMinutes\":10,\"totalMinutes\":90,"
                                    "\"pictures\":[{\"type\":\"image/jpeg\",\"caption\":\"в горшке\",\"size\":10,\"sha256\":\""
                                    + sha + "\"},"));
        // The export describes a picture by type, size and digest; its content must not appear in
        // the output.
        QVERIFY(!result.out.contains("JPEG bytes"));
        QCOMPARE(QJsonDocument::fromJson(result.out).isNull(), false);

        result = Run({"--export-text", path});
        // The same book and recipe names without any extras, laid out in memory. Equal bytes prove
        // that the extras add nothing to the text export, not even an empty line.
        RcpBookList plain;
        RecipeNode* bare = AddRecipe(*AddBook(plain, "Супы"), "Щи/кислые");
        Q_UNUSED(bare);
        QBuffer text;
        text.open(QIODevice::WriteOnly);
        WriteCollectionText(text, plain);
        QCOMPARE(result.out, text.data());

        const QString copy = m_dir.filePath("rich-copy.tvl");
        QCOMPARE(Run({"--resave", path, copy}).code, 0);
        QCOMPARE(ReadAll(copy), ReadAll(path));
        const QByteArray whole = ReadAll(path);
        // Taking 5 bytes off the end damages only the extra data. The books and recipes can still
        // be read, so the resave succeeds with code 0 and a warning, whereas a file cut within its
        // recipes fails with code 1.
        WriteAll(copy, whole.left(whole.size() - 5));
        result = Run({"--resave", copy, m_dir.filePath("repaired.tvl")});
        QCOMPARE(result.code, 0);
        QVERIFY(result.err.startsWith("tarvel: warning: Some of the extra data of rich-copy.tvl is damaged"));

        // Pictures in the order of their records, named after them.
        const QString out = m_dir.filePath("pictures");
        result = Run({"--pictures", path, "-o", out});
        QCOMPARE(result.code, 0);
        // A name is made of a four-digit running number, the name of the book or recipe, and an
        // ending taken from the picture type. The slash in "Щи/кислые" becomes an underscore,
        // since it would otherwise name a folder, and the second picture of the same recipe gets a
        // 2: "0003 Щи_кислые 2.webp".
        QCOMPARE(QDir(out).entryList(QDir::Files, QDir::Name),
                 QStringList({"0001 Супы.png", "0002 Щи_кислые.jpg", "0003 Щи_кислые 2.webp"}));
        QCOMPARE(ReadAll(out + "/0002 Щи_кислые.jpg"), QByteArray("JPEG bytes"));
        // Nothing is overwritten, and a link there is not followed.
        QVERIFY(QFile::remove(out + "/0001 Супы.png"));
        // The link takes the name of the first picture to be written, so the message must name
        // that one. A write that followed it would change the file called victim, which is checked
        // to hold its old bytes afterwards.
        QVERIFY(QFile::link(m_dir.filePath("victim"), out + "/0001 Супы.png"));
        WriteAll(m_dir.filePath("victim"), "mine");
        result = Run({"--pictures", path, "-o", out});
        QCOMPARE(result.code, 1);
        QVERIFY(result.err.contains("0001 Супы.png exists already; it is not overwritten."));
        QCOMPARE(ReadAll(m_dir.filePath("victim")), QByteArray("mine"));
        // Without -o there is no folder to write to. That is an error in the arguments, code 2,
        // unlike the refusal to overwrite above, which is code 1.
        QCOMPARE(Run({"--pictures", path}).code, 2);
    }

    // The text export is in a single-byte Cyrillic code page with CR LF line ends. Each recipe
    // gives its name, ingredients, method and notes, then an empty line. "Borscht" has three empty
    // fields, so its name is followed by five line ends: one for the name, three for the fields
    // and one that closes the recipe. The emoji becomes a single question mark although a QString
    // holds it as two units.
    void exportTextAndResave()
    {
        const QString text = m_dir.filePath("out.txt");
        WriteAll(text, "old contents that must go");
        CliResult result = Run({"--export-text", m_strCollection, "-o", text});
        QCOMPARE(result.code, 0);
        QCOMPARE(ReadAll(text), Hex("D1F3EFFB 0D0A 0D0A") + "Cold \"ones\"\r\n\r\n" + Hex("CEEAF0EEF8EAE0 0D0A CAE2E0F1 0D0A CEE3F3F0F6FB 0D0A")
                                    + "Mix\tand chill \\ serve\r\nTasty ?\r\n\r\n" + "Borscht\r\n\r\n\r\n\r\n\r\n");

        // Without -o the same bytes go to standard output, so both ways of writing must agree.
        result = Run({"--export-text", m_strCollection});
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, ReadAll(text));

        const QString original = m_dir.filePath("example.tvl");
        const QString copy = m_dir.filePath("copy.tvl");
        // Bytes after the end of the collection are accepted on reading and are not carried into
        // the copy.
        WriteAll(original, kExample26 + "trailing");
        result = Run({"--resave", original, copy});
        QCOMPARE(result.code, 0);
        QCOMPARE(ReadAll(copy), kExample26);
    }

    // Every resave over a file keeps the version it replaces; --backups
    // lists them newest first. A backup that cannot be made is one warning
    // line, and the file is written all the same.
    void resaveKeepsBackups()
    {
        // The folder for application data is moved into the temporary folder for the length of the
        // test, so that no backup lands in the user's own folder. The former value is put back at
        // the end because the environment is shared by the tests that follow.
        const QByteArray home = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
        const QString target = m_dir.filePath("target.tvl");
        QStringList versions;
        // The first run creates the target, so there is nothing to keep. The second run keeps
        // "first" and the third keeps "second": three resaves leave two backups, and the newest
        // version, "third", is in the target itself.
        for (const QString name : {"first", "second", "third"}) {
            RcpBookList books;
            AddBook(books, name);
            const QString source = m_dir.filePath(name + ".tvl");
            WriteCollectionFile(source, books);
            const CliResult result = Run({"--resave", source, target});
            QCOMPARE(result.code, 0);
            QCOMPARE(result.err, QByteArray());
            versions.prepend(name);
        }
        const CliResult listed = Run({"--backups", target});
        QCOMPARE(listed.code, 0);
        QCOMPARE(listed.err, QByteArray());
        QStringList kept;
        // The output ends with a line feed, so the split yields one empty piece at the end, which
        // is skipped. Each remaining line is a path in the file system's encoding; it is decoded
        // and the backup is read, because the book's name tells which version it holds.
        for (const QByteArray& line : listed.out.split('\n')) {
            if (line.isEmpty())
                continue;
            QVERIFY2(line.startsWith(QFile::encodeName(m_dir.filePath("data/tarvel/backups/target.tvl-"))), line);
            RcpBookList books;
            ReadCollectionFile(QFile::decodeName(line), books);
            kept << books.m_pHead->m_strName;
        }
        QCOMPARE(kept, QStringList({"second", "first"}));
        QVERIFY(listed.out.endsWith('\n'));
        const QString neverSaved = m_dir.filePath("never-saved.tvl");
        WriteAll(neverSaved, kExample26);
        // A collection that exists but was never saved over has no backups. That is an empty list
        // and success, not an error; only a missing file is one.
        const CliResult none = Run({"--backups", neverSaved});
        QCOMPARE(none.code, 0);
        QCOMPARE(none.out, QByteArray());

        // A file where the backups folder would be.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("blocked")));
        QVERIFY(QDir().mkpath(m_dir.filePath("blocked")));
        // A regular file stands where a folder is needed, so the backups folder cannot be made
        // whatever the rights of the user running the test are.
        WriteAll(m_dir.filePath("blocked/tarvel"), "not a folder");
        const CliResult blocked = Run({"--resave", m_dir.filePath("first.tvl"), target});
        QCOMPARE(blocked.code, 0);
        QCOMPARE(blocked.err.count('\n'), 1);
        QVERIFY2(blocked.err.startsWith("tarvel: warning: No backup of " + QFile::encodeName(target) + " was kept"),
                 blocked.err);
        RcpBookList books;
        // The target held "third" before this run. Reading "first" proves that the new version was
        // written even though the old one could not be kept.
        ReadCollectionFile(target, books);
        QCOMPARE(books.m_pHead->m_strName, QString("first"));
        qputenv("XDG_DATA_HOME", home);
    }

    // --backups prints one line per backup, whatever the names hold: a
    // collection named with a line break is quoted, a file named with one in
    // the backups folder is no backup.
    void backupsOneLineEach()
    {
        // The data folder of this test is separate from the one used before, so only the backups
        // made here are listed.
        const QByteArray home = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("lines")));
        const QString target = m_dir.filePath("two\nlines.tvl");
        for (int i = 0; i < 3; ++i)
            QCOMPARE(Run({"--resave", m_strCollection, target}).code, 0);
        // These two files are planted after the resaves, since those make the folder. The first
        // name goes on after the line break; the second only ends with one, which a pattern closed
        // with a plain "$" would still accept.
        WriteAll(BackupRotation::FolderFor(target) + "/2001-01-01_00-00-00Z.tvl\nplanted", "x");
        WriteAll(BackupRotation::FolderFor(target) + "/2001-01-01_00-00-00Z.tvl\n", "x");
        const CliResult listed = Run({"--backups", target});
        QCOMPARE(listed.code, 0);
        const QList<QByteArray> lines = listed.out.split('\n');
        // Three resaves make two backups, and the piece after the last line feed is empty: 2 + 1 =
        // 3. A planted file in the list, or a line break printed as it is, would raise the number.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.last(), QByteArray());
        // The folder's path contains the collection's name and so its line break. In the quoted
        // form the break is written as a backslash and an n, and the whole path is put between
        // double quotes, so the closing quote is looked for after ".tvl".
        const QByteArray quotedFolder = '"' + QFile::encodeName(BackupRotation::FolderFor(target)).replace("\n", "\\n");
        for (int i = 0; i < 2; ++i)
            QVERIFY2(lines[i].startsWith(quotedFolder + '/') && lines[i].endsWith(".tvl\""), lines[i]);
        qputenv("XDG_DATA_HOME", home);
    }

    // Each export streamed from the file gives the same bytes as the layout
    // of the collection built in memory, the window's form.
    void streamedExportsMatchRecords_data()
    {
        // Each row pairs an option with the function that lays out a whole collection in memory.
        // The lambdas give functions with different parameters one common signature.
        QTest::addColumn<QString>("option");
        QTest::addColumn<WholeLayout>("whole");
        QTest::newRow("text") << "--export-text" << WholeLayout([](QIODevice& d, const RcpBookList& b) {
            WriteCollectionText(d, b);
        });
        QTest::newRow("json") << "--export-json" << WholeLayout([](QIODevice& d, const RcpBookList& b) {
            WriteCollectionJson(d, b);
        });
        // The encoding is derived from the collection's own texts, so the command must arrive at
        // the same choice from the file alone. The row uses the same default, for the full
        // collection and for the empty one.
        QTest::newRow("meal-master") << "--export-mmf" << WholeLayout([](QIODevice& d, const RcpBookList& b) {
            WriteCollectionMealMaster(d, b, *CodePage::Named(DefaultMealMasterEncoding(b)));
        });
        QTest::newRow("json-ld") << "--export-jsonld" << WholeLayout([](QIODevice& d, const RcpBookList& b) {
            WriteCollectionJsonLd(d, b);
        });
    }

    void streamedExportsMatchRecords()
    {
        QFETCH(QString, option);
        QFETCH(WholeLayout, whole);
        RcpBookList books;
        FillMixedCollection(books);
        const QString path = m_dir.filePath("mixed.tvl");
        WriteCollectionFile(path, books);
        QBuffer expected;
        expected.open(QIODevice::WriteOnly);
        // The expected bytes come from the records in memory, the actual ones from the file on
        // disk. A difference in order, escaping or line ends between the two paths shows here.
        whole(expected, books);

        const CliResult result = Run({option, path});
        QCOMPARE(result.err, QByteArray());
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, expected.data());
        // The empty collection too.
        WriteAll(path, Hex("54564C00 01 00000000"));
        // With no books at all a layout still has to write its frame, if it has one. The path is
        // reused, so the file now holds only the empty collection.
        RcpBookList none;
        QBuffer empty;
        empty.open(QIODevice::WriteOnly);
        whole(empty, none);
        QCOMPARE(Run({option, path}).out, empty.data());
    }

    // A collection damaged part way, after megabytes of its layout were
    // written, leaves OUT as it was and no temporary beside it.
    void damagedCollectionLeavesOutput_data()
    {
        QTest::addColumn<QString>("option");
        for (const char* option : {"--export-text", "--export-json", "--export-mmf", "--export-jsonld"})
            QTest::newRow(option) << QString(option);
    }

    void damagedCollectionLeavesOutput()
    {
        QFETCH(QString, option);
        // A folder of its own, so that the list of files at the end can be compared exactly; the
        // shared folder holds files of other tests.
        QTemporaryDir dir;
        RcpBookList books;
        RcpBookNode* book = AddBook(books, "Книга");
        for (int i = 0; i < 4000; ++i)
            AddRecipe(*book, QString("Рецепт %1").arg(i))->m_strMethod = QString(1000, QChar(u'м'));
        const QString path = dir.filePath("c.tvl");
        WriteCollectionFile(path, books);
        QFile file(path);
        // The file keeps three quarters of its size, so of 4000 recipes with 1000 letters each
        // about 3000 can be read before the data ends. By then a large part of the output has been
        // produced, and the old content of OUT may not have been touched.
        QVERIFY(file.resize(file.size() * 3 / 4));
        const QString out = dir.filePath("out");
        WriteAll(out, "old");
        const CliResult result = Run({option, path, "-o", out});
        QCOMPARE(result.code, 1);
        QCOMPARE(result.err, QByteArray("Unexpected file format.\n"));
        QCOMPARE(ReadAll(out), QByteArray("old"));
        // The Hidden filter matters: a temporary file whose name starts with a dot would not be
        // listed without it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"c.tvl", "out"}));
    }

    // Code 1 stands for a command that could not be carried out, and its message comes without a
    // prefix. Code 2 stands for arguments that make no sense, and its message starts with "tarvel:
    // ". A new row has to follow the same split. The placeholder is filled in by failures(), in
    // the arguments and in the message.
    void failures_data()
    {
        QTest::addColumn<QStringList>("args"); // %1: a folder of the test's own
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message"); // start of standard error
        QTest::newRow("missing file") << QStringList{"--export-json", "%1/none.tvl"} << 1 << "%1/none.tvl was not found.\n";
        QTest::newRow("cut file") << QStringList{"--export-text", "%1/cut.tvl"} << 1 << "Unexpected file format.\n";
        QTest::newRow("backups of a missing file") << QStringList{"--backups", "%1/none.tvl"} << 1
                                                   << "%1/none.tvl was not found.\n";
        QTest::newRow("backups of a folder") << QStringList{"--backups", "%1"} << 1 << "%1 is not a regular file.\n";
        // Both paths are bad here. The message is about the collection, which fixes the order: the
        // input is looked for before the output is tried.
        QTest::newRow("missing file, output into missing folder")
            << QStringList{"--export-json", "%1/none.tvl", "-o", "%1/no/x.json"} << 1 << "%1/none.tvl was not found.\n";
        // A file that is no collection is said before OUT is tried; one damaged
        // further on is found only while it is copied.
        QTest::newRow("save into missing folder") << QStringList{"--resave", "%1/random.tvl", "%1/no/x.tvl"} << 1
                                                  << "Unexpected file format.\n";
        QTest::newRow("cut file, save into missing folder")
            << QStringList{"--resave", "%1/cut.tvl", "%1/no/x.tvl"} << 1 << "%1/no/x.tvl contains an invalid path.\n";
        QTest::newRow("cut file resaved") << QStringList{"--resave", "%1/cut.tvl", "%1/x.tvl"} << 1
                                          << "Unexpected file format.\n";
        QTest::newRow("output into missing folder") << QStringList{"--resave", "%1/good.tvl", "%1/no/x.tvl"} << 1
                                                    << "%1/no/x.tvl contains an invalid path.\n";
        QTest::newRow("not a collection") << QStringList{"--export-json", "%1/random.tvl"} << 1 << "Unexpected file format.\n";
        QTest::newRow("empty file name") << QStringList{"--export-text", ""} << 2 << "tarvel: FILE is an empty file name";
        QTest::newRow("empty -o") << QStringList{"--export-text", "%1/good.tvl", "-o", ""} << 2 << "tarvel: -o takes";
        QTest::newRow("empty OUT") << QStringList{"--resave", "%1/good.tvl", ""} << 2 << "tarvel: OUT is an empty file name";
        QTest::newRow("no action") << QStringList{"-o", "x"} << 2 << "tarvel: ";
        QTest::newRow("two actions") << QStringList{"--export-text", "a", "--export-json", "b"} << 2 << "tarvel: ";
        QTest::newRow("resave without OUT") << QStringList{"--resave", "%1/good.tvl"} << 2 << "tarvel: ";
        QTest::newRow("resave with -o") << QStringList{"--resave", "%1/good.tvl", "-o", "x"} << 2 << "tarvel: ";
        QTest::newRow("stray argument") << QStringList{"--export-text", "%1/good.tvl", "extra"} << 2 << "tarvel: ";
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << 2 << "tarvel: Unknown option 'frobnicate'.";
        QTest::newRow("value missing") << QStringList{"--export-json"} << 2 << "tarvel: Missing value after '--export-json'.";

        // An output that is the collection read would lose it.
        const QString itself = "tarvel: %1/good.tvl is the collection file";
        QTest::newRow("text over its collection") << QStringList{"--export-text", "%1/good.tvl", "-o", "%1/good.tvl"} << 2 << itself;
        QTest::newRow("json over its collection") << QStringList{"--export-json", "%1/good.tvl", "-o", "%1/good.tvl"} << 2 << itself;
        QTest::newRow("resave over itself") << QStringList{"--resave", "%1/good.tvl", "%1/good.tvl"} << 2 << itself;
        // This row and the next two need the files themselves to be compared, not their names: a
        // "." in the path and a symbolic link both lead to good.tvl.
        QTest::newRow("over its collection by another path")
            << QStringList{"--export-text", "%1/good.tvl", "-o", "%1/./good.tvl"} << 2 << "tarvel: %1/./good.tvl is the collection file";
        QTest::newRow("over its collection through a link")
            << QStringList{"--export-json", "%1/good.tvl", "-o", "%1/link.tvl"} << 2 << "tarvel: %1/link.tvl is the collection file";
        QTest::newRow("collection through a link over itself")
            << QStringList{"--resave", "%1/link.tvl", "%1/good.tvl"} << 2 << itself;

        // Nothing but regular files, and nothing waits for a pipe's other end.
        QTest::newRow("pipe as collection") << QStringList{"--export-json", "%1/fifo"} << 1 << "%1/fifo is not a regular file.\n";
        QTest::newRow("folder as collection") << QStringList{"--export-json", "%1"} << 1 << "%1 is not a regular file.\n";
        QTest::newRow("pipe as -o") << QStringList{"--export-text", "%1/good.tvl", "-o", "%1/fifo"} << 1
                                    << "%1/fifo is not a regular file.\n";
        QTest::newRow("pipe as OUT") << QStringList{"--resave", "%1/good.tvl", "%1/fifo"} << 1
                                     << "%1/fifo is not a regular file.\n";
        QTest::newRow("read-only output") << QStringList{"--export-text", "%1/good.tvl", "-o", "%1/readonly.txt"} << 1
                                          << "Access to %1/readonly.txt was denied.\n";
        QTest::newRow("read-only OUT") << QStringList{"--resave", "%1/good.tvl", "%1/readonly.txt"} << 1
                                       << "Access to %1/readonly.txt was denied.\n";

        // The commands that look in several collections check them and OUT alike.
        QTest::newRow("find: an empty FILE") << QStringList{"--find", "a", "%1/good.tvl", ""} << 2
                                             << "tarvel: FILE is an empty file name\n";
        QTest::newRow("duplicates: an empty -o") << QStringList{"--duplicates", "%1/good.tvl", "-o", ""} << 2
                                                 << "tarvel: -o takes a file name, not an empty one\n";
        QTest::newRow("search: an empty -o") << QStringList{"--search", "%1/good.tvl", "-o", ""} << 2
                                             << "tarvel: -o takes a file name, not an empty one\n";
        QTest::newRow("find: -o a collection looked in")
            << QStringList{"--find", "a", "%1/good.tvl", "-o", "%1/link.tvl"} << 2
            << "tarvel: %1/link.tvl is a collection file looked in; write to another file\n";
        // The first collection is unreadable, yet the error is about the output. The check of -o
        // therefore comes before the collections are read, and code 2 wins over code 1.
        QTest::newRow("duplicates: -o a collection looked in")
            << QStringList{"--duplicates", "%1/random.tvl", "%1/good.tvl", "-o", "%1/./good.tvl"} << 2
            << "tarvel: %1/./good.tvl is a collection file looked in; write to another file\n";
        QTest::newRow("search: -o a collection searched") << QStringList{"--search", "%1/good.tvl", "-o", "%1/good.tvl"} << 2
                                                          << "tarvel: %1/good.tvl is a collection file searched; write to another file\n";
        QTest::newRow("find: a folder among the collections") << QStringList{"--find", "a", "%1/good.tvl", "%1"} << 1
                                                              << "%1 is not a regular file.\n";
        QTest::newRow("duplicates: a pipe as -o") << QStringList{"--duplicates", "%1/good.tvl", "-o", "%1/fifo"} << 1
                                                  << "%1/fifo is not a regular file.\n";
        QTest::newRow("search: a pipe among the collections") << QStringList{"--search", "%1/fifo", "%1/good.tvl"} << 1
                                                              << "%1/fifo is not a regular file.\n";
        // Among several collections a failed read says which one it is about.
        QTest::newRow("find: the second no collection") << QStringList{"--find", "a", "%1/good.tvl", "%1/random.tvl"} << 1
                                                        << "%1/random.tvl: Unexpected file format.\n";
        // This message already names the file, so no path is put in front of it as is done for a
        // format error.
        QTest::newRow("duplicates: the second missing") << QStringList{"--duplicates", "%1/good.tvl", "%1/none.tvl"} << 1
                                                        << "%1/none.tvl was not found.\n";
        // Both arguments lead to the same file, which counts once. With a single collection left,
        // the message carries no path in front, unlike the row for --find with two different
        // files.
        QTest::newRow("search: one, no collection") << QStringList{"--search", "%1/random.tvl", "%1/./random.tvl"} << 1
                                                    << "Unexpected file format.\n";
    }

    // Runs once per row and sets up its files anew each time, so that damage done by one row
    // cannot hide in the next. After the run it checks the message and also that nothing was
    // created, changed or left behind.
    void failures()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        WriteAll(m_dir.filePath("cut.tvl"), kExample26.left(20));
        WriteAll(m_dir.filePath("good.tvl"), kExample26);
        WriteAll(m_dir.filePath("random.tvl"), RandomBytes());
        const QString readOnly = m_dir.filePath("readonly.txt");
        // From the second row on the file exists and is read-only, so it must be made writable
        // before WriteAll can fill it. On the first row it does not exist yet, which is why the
        // result is not checked. Only the later call that takes the right to write away has to
        // succeed.
        QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        WriteAll(readOnly, "protected");
        QVERIFY(QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        // The target is relative to the link's own folder, so it points to the good.tvl beside it.
        // Link and pipe remain from the first row; creating them again then fails without harm, so
        // neither result is checked.
        QFile::link("good.tvl", m_dir.filePath("link.tvl"));
        ::mkfifo(QFile::encodeName(m_dir.filePath("fifo")).constData(), 0600);
        for (QString& arg : args)
            arg = arg.arg(m_dir.path());
        const CliResult result = Run(args);
        QCOMPARE(result.code, code);
        // Only the start is compared, because a message about wrong arguments may go on after the
        // part given in the table.
        QVERIFY2(QString::fromLocal8Bit(result.err).startsWith(message.arg(m_dir.path())), result.err.constData());
        // Nothing may reach standard output when a command fails, as a caller could take it for a
        // result.
        QCOMPARE(result.out, QByteArray());
        QVERIFY(!QFile::exists(m_dir.filePath("no")));
        // A copy that failed part-way leaves no file behind, whole or not.
        QVERIFY(!QFile::exists(m_dir.filePath("x.tvl")));
        // Looks for temporary files of a save that was given up, hidden ones included.
        QCOMPARE(QDir(m_dir.path()).entryList({"*.tarvel-save"}, QDir::Files | QDir::Hidden), QStringList());
        // Several rows name this file as their output. It must still hold its 26 bytes, whichever
        // path was used to reach it.
        QCOMPARE(ReadAll(m_dir.filePath("good.tvl")), kExample26);
        QCOMPARE(ReadAll(readOnly), QByteArray("protected"));
    }

    // A file that is no collection is never written out as an empty one.
    void foreignFileIsLeftAlone()
    {
        const QString path = m_dir.filePath("foreign.tvl");
        const QString out = m_dir.filePath("foreign-out.tvl");
        WriteAll(path, RandomBytes());
        WriteAll(out, "old");
        const CliResult result = Run({"--resave", path, out});
        QCOMPARE(result.code, 1);
        QCOMPARE(result.err, QByteArray("Unexpected file format.\n"));
        // The source is compared with a second call of RandomBytes, which gives the same bytes
        // again. Both the source and the old output must have survived.
        QCOMPARE(ReadAll(path), RandomBytes());
        QCOMPARE(ReadAll(out), QByteArray("old"));
    }

    void standardOutputFull()
    {
        // Opened by descriptor, as standard output is: the file has no name.
        const int fd = ::open("/dev/full", O_WRONLY);
        QFile full;
        // Unbuffered, so that the failure is reported by the write itself instead of waiting in a
        // buffer until the file is closed. AutoCloseHandle hands the descriptor over to the QFile,
        // which closes it.
        if (fd < 0 || !full.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle))
            QSKIP("no /dev/full");
        QBuffer err;
        err.open(QIODevice::WriteOnly);
        // RunCli is called directly here because the test has to supply the device that stands for
        // standard output.
        QCOMPARE(RunCli({"tarvel", "--export-text", m_strCollection}, full, err), 1);
        QCOMPARE(err.data(), QByteArray("Disk full while accessing standard output.\n"));
    }

    void helpAndVersion()
    {
        CliResult result = Run({"--version"});
        QCOMPARE(result.code, 0);
        QCOMPARE(result.out, QByteArray("tarvel " TARVEL_VERSION "\n"));
        // Options meant for the toolkit may stand before a command and must not be reported as
        // unknown.
        result = Run({"-platform", "offscreen", "-style=fusion", "--version"});
        QCOMPARE(result.code, 0);
        result = Run({"--help"});
        QCOMPARE(result.code, 0);
        QVERIFY(result.out.contains("--export-json <FILE>"));
        QVERIFY(result.out.contains("--resave <FILE>"));
        QVERIFY(result.out.contains("tarvel [FILE...]"));
        // Every command has its line, the search's too.
        for (const char* command : {"--export-text <FILE>", "--export-json <FILE>", "--resave <FILE>",
                                    "--search <FILE...>", "--ingredients <FILE>", "--version", "-o <OUT>"})
            QVERIFY2(result.out.contains(command), command);
        // --import names every kind of file it reads.
        for (const char* kind : {"Meal-Master", "schema.org", "Paprika", "MasterCook", "Cooklang", "RezKonv"})
            QVERIFY2(result.out.contains(kind), kind);
    }

#ifdef TARVEL_EXE
    // The program itself answers on the command line without any display.
    void programRunsWithoutDisplay()
    {
        // The variables are removed from a copy of the environment that is given to the child
        // process only. QT_QPA_PLATFORM goes too, as a value such as "offscreen" would let a
        // program that wants a display start anyway. The same QProcess is used for every run, so
        // each one has to finish before the next start.
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(env);

        process.start(TARVEL_EXE, {"--export-json", m_strCollection});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().startsWith("{\"books\":[{\"name\":\"Супы\""));

        process.start(TARVEL_EXE, {"--export-text", m_dir.filePath("none.tvl")});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 1);
        QCOMPARE(process.readAllStandardError(), (m_dir.filePath("none.tvl") + " was not found.\n").toLocal8Bit());

        process.start(TARVEL_EXE, {"--bogus"});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 2);

        // Started with standard output closed, it says so rather than writing elsewhere.
        process.start("/bin/sh", {"-c", "exec >&-; exec \"$0\" --export-text \"$1\"", TARVEL_EXE, m_strCollection});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 1);
        // The shell closes its standard output and then replaces itself with the program, passed
        // as $0, with the collection as $1. With descriptor 1 free, the next file opened could be
        // given that number and receive the export, so the program has to notice the closed output
        // and stop with code 1.
        QCOMPARE(process.readAllStandardError(), QByteArray("Standard output is closed.\n"));
    }
#endif
};

// Creates a QCoreApplication without any GUI, so the tests can run where there is no display. The
// moc output is included below because the class with Q_OBJECT is declared in a source file and
// not in a header.
QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
