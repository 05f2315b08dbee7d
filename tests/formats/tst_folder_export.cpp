// The exports into a folder: names every file system takes, the folder made
// whole or not at all, Markdown whose front matter is YAML and whose links
// lead somewhere, and a web book whose pages import back.
#include "model/ModelFixtures.h"
#include "support/StopAfterSink.h"

#include "cli/CliCommands.h"
#include "formats/ExportedRecipe.h"
#include "formats/FileImport.h"
#include "formats/MarkdownExportSink.h"
#include "formats/WebBookExportSink.h"
#include "settings/AppSettings.h"
#include "settings/SectionCss.h"
#include "storage/CollectionFile.h"
#include "storage/ExportFolder.h"
#include "storage/FileException.h"
#include "storage/PortableNames.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <sys/resource.h>

namespace {

// A file that cannot be opened reads as empty, so a missing export shows up as a failed comparison
// in the caller.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and folder under dir, as relative paths, sorted; hidden ones too.
QStringList Tree(const QString& dir)
{
    QStringList entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(dir).relativeFilePath(it.next());
    // The iterator promises no order. Sorting goes by character code, which puts "index (2).md"
    // before "index.md" (a blank comes before a dot) and "Борщ.md" before "борщ (2).md".
    entries.sort();
    return entries;
}

// A collection with what the exports carry: chapters two deep before a
// book's own recipes, names that clash or that no file system takes, markup
// in the texts, and the notes lines of an import.
void FillCollection(RcpBookList& books)
{
    // Makes five books and chapters with six recipes among them; the tests below count on these
    // numbers for front matters and links.
    RcpBookNode* soups = AddBook(books, "Супы");
    RcpBookNode* cold = AddBook(soups->m_chapters, "Холодные: летние");
    RecipeNode* okroshka = AddRecipe(*AddBook(cold->m_chapters, "На квасе"), "Окрошка", 2);
    okroshka->m_strIngredients = "1 л кваса\r\n2 шт огурцов\r\n- укроп";
    okroshka->m_strMethod = "Нарезать *всё* <b>мелко</b>.\r\n\r\n1. Залить квасом & подать.";
    // The first four lines have the form the exports turn into fields: categories, servings,
    // preparation time and source. The last has a colon too but must stay a note.
    okroshka->m_strNotes = "Категории: Супы, Летние\r\nВыход: 4 порции\r\nВремя подготовки: 20 мин\r\n"
                           "Источник: https://example.org/okroshka\r\nПодавать \"холодной\": #1 в жару";
    AddRecipe(*cold, "Борщ/холодный?", -1)->m_strIngredients = "Свёкла";
    AddRecipe(*soups, "Борщ")->m_strMethod = "Варить.";
    AddRecipe(*soups, "борщ")->m_strMethod = "Тоже варить.";
    // Named like the index file of its folder, this recipe has to give way and becomes "index
    // (2)".
    AddRecipe(*soups, "index");
    AddBook(books, "Пустая");
    AddRecipe(*AddBook(books, "CON"), "Tarte \"Tatin\"")->m_strIngredients = "Apples\r\n100 g <butter>";
}

struct Link {
    QString file; // where it stands, relative to the top
    // Already percent-decoded and put behind the folder of the file it stands in, so it may
    // contain "..".
    QString target;
};

// The links of the Markdown files ("[text](target)") or of the web pages
// (href and src), relative to the top folder.
QList<Link> LinksOf(const QString& top, const QString& pattern)
{
    QList<Link> links;
    const QRegularExpression link(pattern);
    for (const QString& file : Tree(top)) {
        if (!file.endsWith(".md") && !file.endsWith(".html"))
            continue;
        const QString text = QString::fromUtf8(ReadAll(QDir(top).filePath(file)));
        for (auto m = link.globalMatch(text); m.hasNext();) {
            const QString target = m.next().captured(1);
            // Addresses on the web name no file of the export and cannot be looked up in the
            // folder.
            if (target.startsWith("http"))
                continue;
            // A target counts from the folder of its own file: "Холодные_%20летние/index.md" in
            // "Супы/index.md" becomes "Супы/Холодные_ летние/index.md". For a file at the top the
            // folder is ".", which resolves just as well.
            links.push_back({file, QFileInfo(file).path() + '/' + QUrl::fromPercentEncoding(target.toUtf8())});
        }
    }
    return links;
}

// What YAML makes of each Markdown file's front matter, as JSON by file.
QJsonObject FrontMatters(const QString& top)
{
    // Needs Python with its yaml module on the machine. The index files are passed over because
    // they start with a heading and have no front matter; "index (2).md" is a recipe and is read.
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c",
                  "import json, os, sys, yaml\n"
                  "out = {}\n"
                  "for root, dirs, files in os.walk(sys.argv[1]):\n"
                  "    for name in files:\n"
                  "        if name.endswith('.md') and name != 'index.md':\n"
                  "            path = os.path.join(root, name)\n"
                  "            text = open(path, encoding='utf-8').read()\n"
                  "            assert text.startswith('---\\n'), path\n"
                  "            head = text[4:text.index('\\n---\\n')]\n"
                  "            out[os.path.relpath(path, sys.argv[1])] = yaml.safe_load(head)\n"
                  "print(json.dumps(out, ensure_ascii=False))\n",
                  top});
    // A timeout, a failed start or a failed assertion in the script all end in an empty object,
    // which the callers' comparisons then reject; the script's own message goes to the log.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning() << python.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A collection whose recipes link to one another: back and forward, up and
// across books, in another case, by place, to a name that needs escaping,
// from the start of a line, and to nothing.
void FillLinked(RcpBookList& books)
{
    RcpBookNode* soups = AddBook(books, "Супы");
    RecipeNode* borscht = AddRecipe(*soups, "Борщ");
    // The first link names a chapter and a recipe of a book that is added further down, so it can
    // be resolved only if the places of all recipes are known before the pages are written.
    borscht->m_strIngredients = "1 порция [[Белые/Сметанный соус]]\r\n[[Нет такого]] по вкусу";
    // "[[щи]]" differs in case from the recipe's name and opens its line; the last name holds
    // parentheses, an ampersand and angle brackets, which the file name, the link target and the
    // link text each treat in their own way.
    borscht->m_strMethod = "1. Сварить.\r\n[[щи]] варить так же.\r\nПодать с [[Соус (острый) & <перец>]].";
    AddRecipe(*soups, "Щи")->m_strNotes = "Как [[борщ]], но с капустой.";
    RcpBookNode* sauces = AddBook(books, "Соусы");
    AddRecipe(*AddBook(sauces->m_chapters, "Белые"), "Сметанный соус")->m_strMethod = "К [[Супы/Борщ]].";
    AddRecipe(*sauces, "Соус (острый) & <перец>");
}

// Books and chapters with a description that needs escaping and pictures
// (one captioned, one in a chapter, one whose name a recipe of the book
// shares), and a book with neither.
void FillDescribed(RcpBookList& books)
{
    RcpBookNode* soups = AddBook(books, "Супы");
    RcpBookExtras extras;
    // Holds Markdown emphasis, angle brackets, a bare ampersand beside a ready entity, a blank
    // line, and lines that would turn into a heading and a list if they were not escaped.
    extras.m_strDescription = "Горячие *и* <холодные> & [[Борщ]], AT&T &amp;\r\n\r\n  # не заголовок\r\n1. не список";
    extras.m_pictures = {RcpPicture::FromBytes("image/jpeg", "\xFF\xD8\xFF soups", "Котёл [медный]")};
    soups->SetExtras(&extras);
    RcpBookNode* cold = AddBook(soups->m_chapters, "Холодные");
    RcpBookExtras coldExtras;
    // No caption is given, so the exports have to describe the picture by the chapter's name.
    coldExtras.m_pictures = {RcpPicture::FromBytes("image/png", "\x89PNG\r\n\x1A\n cold")};
    cold->SetExtras(&coldExtras);
    AddRecipe(*cold, "Окрошка");
    // Book and recipe both ask for the picture name "Супы.jpg" in the same folder; the book keeps
    // it and the recipe gets "Супы (2).jpg".
    RecipeNode* same = AddRecipe(*soups, "Супы");
    RcpRecipeExtras recipeExtras;
    recipeExtras.m_pictures = {RcpPicture::FromBytes("image/jpeg", "\xFF\xD8\xFF recipe")};
    same->SetExtras(&recipeExtras);
    AddRecipe(*AddBook(books, "Простая"), "Каша");
}

// Does what an export from the window does, in the order the sink needs: links, collection,
// Finish, Commit. An exception on the way leaves before Commit, and the folder is then not kept.
void WriteMarkdown(const RcpBookList& books, const QString& path, const QString& title)
{
    ExportFolder folder(path);
    MarkdownExportSink sink(folder, title);
    // The collection is sent once for the links and once more for the pages. Without this earlier
    // pass a link to a recipe that comes later could not know its page.
    sink.LinkRecipes([&books](CollectionSink& to) { SendCollection(books, to); });
    SendCollection(books, sink);
    sink.Finish();
    folder.Commit();
}

// Takes the same steps as WriteMarkdown; css is added to the book's style sheet and may be empty.
void WriteWebBook(const RcpBookList& books, const QString& path, const QString& title, const QString& css)
{
    ExportFolder folder(path);
    WebBookExportSink sink(folder, title, css);
    sink.LinkRecipes([&books](CollectionSink& to) { SendCollection(books, to); });
    SendCollection(books, sink);
    sink.Finish();
    folder.Commit();
}

struct CliResult {
    int code;
    QByteArray err;
};

// Runs the command line inside the test process, with the program's name put in front as main
// would get it. Standard output is caught but dropped; the exit code and the error text are what
// the tests look at.
CliResult Run(const QStringList& args)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int code = RunCli(QStringList{"tarvel"} + args, out, err);
    return {code, err.data()};
}

// The link patterns of the Markdown files and of the web pages.
const char* const kMarkdownLinks = "\\]\\(([^)]+)\\)";
// Takes what stands between the quotes, so style sheets and pictures are checked along with the
// links between pages.
const char* const kWebLinks = "(?:href|src)=\"([^\"]+)\"";

// Each link finds its file.
void VerifyLinksFindFiles(const QString& top, const QList<Link>& links)
{
    // A failed QVERIFY2 returns from this helper alone: the test is marked as failed, but its
    // caller carries on.
    for (const Link& link : links)
        QVERIFY2(QFileInfo::exists(QDir(top).filePath(link.target)), qPrintable(link.file + " -> " + link.target));
}

// books written as a collection in dir and exported from it twice, as the
// window does and through the command line: the two top folders, none when
// the command failed.
QStringList ExportedBothWays(const RcpBookList& books, bool web, const QTemporaryDir& dir)
{
    // The command line reads a file, so the books are saved first; the window's way is given the
    // tree in memory. Both results should show the same content.
    const QString collection = dir.filePath("collection.tvl");
    WriteCollectionFile(collection, books);
    const QString window = dir.filePath("window");
    if (web)
        WriteWebBook(books, window, "Сборник", QString());
    else
        WriteMarkdown(books, window, "Сборник");
    const QString cli = dir.filePath("cli");
    // The empty list makes the callers stop at their check for two folders, before they read pages
    // that were not made.
    if (Run({web ? "--export-html" : "--export-markdown", collection, "-o", cli}).code != 0)
        return {};
    return {window, cli};
}

} // namespace

// The tests share the collection that initTestCase saves and otherwise build their own books in a
// temporary folder of their own, so they do not depend on each other's order.
class TestFolderExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test pairs each slot whose name ends in "_data" with the one of the same name without it
    // and calls the latter once for every row.
    void portableNames_data();
    void portableNames();
    void folderRefusesWhatIsThere_data();
    void folderRefusesWhatIsThere();
    void failureLeavesNothing_data();
    void failureLeavesNothing();
    void deepChaptersKeepFewFilesOpen();
    void markdownLayout();
    void markdownEscapes_data();
    void markdownEscapes();
    void picturesAreLinked();
    void recipeLinksLeadToPages_data();
    void recipeLinksLeadToPages();
    void recordsOwnFields();
    void booksShowDescriptionAndPictures_data();
    void booksShowDescriptionAndPictures();
    void webBookImportsBack();
    void sectionFontsAsCss();
    void commandLine_data();
    void commandLine();

private:
    // Removed with its contents when the test object goes away, so it has to outlive every use of
    // m_strCollection.
    QTemporaryDir m_dir;
    // Path of the saved FillCollection books, which commandLine puts in place of "%2". Later rows
    // need the file whole, so nothing may write to it.
    QString m_strCollection;
};

void TestFolderExport::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Sends the user's INI settings into the temporary folder, so that a real configuration
    // neither changes the results nor is changed. It has to happen before the first QSettings
    // object is made.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("config"));
    RcpBookList books;
    FillCollection(books);
    m_strCollection = m_dir.filePath("soups.tvl");
    WriteCollectionFile(m_strCollection, books);
}

void TestFolderExport::portableNames_data()
{
    QTest::addColumn<QStringList>("texts"); // taken in turn in one folder
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QStringList>("names");
    // Characters that are forbidden become an underscore one by one, while tabs, line feeds and
    // the line separator U+2028 become blanks. The direction mark U+202E and the control character
    // U+0007 become underscores too.
    QTest::newRow("characters no file system takes")
        << QStringList{"a/b\\c:d*e?f\"g<h>i|j", "tab\there\nand\u2028there", "bidi\u202Eflip\u0007"} << ".md"
        << QStringList{"a_b_c_d_e_f_g_h_i_j.md", "tab here and there.md", "bidi_flip_.md"};
    // Blanks at both ends and dots at the end are dropped, and a dot in front turns into an
    // underscore. What is left empty becomes "_", so the last three texts clash and are numbered.
    QTest::newRow("dots and blanks at the ends")
        << QStringList{"  Борщ.  ", ".hidden", "...", "   ", ""} << ".md"
        << QStringList{"Борщ.md", "_hidden.md", "_.md", "_ (2).md", "_ (3).md"};
    // Windows reserves these names whatever the extension, so the underscore goes before the first
    // dot: "nul.txt" gives "nul_.txt.md". The superscript one in the fourth name counts as a digit
    // there, whereas "Console" and "COM10" are ordinary names.
    QTest::newRow("device names") << QStringList{"CON", "nul.txt", "com1", "LPT\u00B9", "Console", "COM10"} << ".md"
                                  << QStringList{"CON_.md", "nul_.txt.md", "com1_.md", "LPT\u00B9_.md", "Console.md",
                                                 "COM10.md"};
    // File systems may ignore case or treat a composed and a decomposed accent as one, so such
    // names are numbered although their characters differ. "index" clashes with the name that the
    // test reserves beforehand.
    QTest::newRow("names told apart without case or normalisation")
        << QStringList{"Борщ", "борщ", "БОРЩ", "Cr\u00E8me", "Cre\u0300me", "index"} << ".md"
        << QStringList{"Борщ.md", "борщ (2).md", "БОРЩ (3).md", "Cr\u00E8me.md", "Cre\u0300me (2).md", "index (2).md"};
    QTest::newRow("a folder and a file of one name") << QStringList{"Супы", "Супы"} << ""
                                                     << QStringList{"Супы", "Супы (2)"};
    // A hundred names alike number on without trying each number again.
    QStringList same(100, "Щи");
    // The first of the hundred stays without a number and the second gets "(2)", so the last is
    // "(100)".
    QStringList numbered{"Щи.md"};
    for (int i = 2; i <= 100; ++i)
        numbered << QString("Щи (%1).md").arg(i);
    QTest::newRow("many of one name") << same << ".md" << numbered;
}

void TestFolderExport::portableNames()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, suffix);
    QFETCH(QStringList, names);
    PortableNames folder;
    // Reserving comes before any name is taken; a recipe called "index" could otherwise claim the
    // file that the export writes itself.
    folder.Reserve("index.md");
    QStringList got;
    for (const QString& text : texts)
        got << folder.Take(text, suffix);
    QCOMPARE(got, names);

    // A long name is cut between characters, within the length, numbered or not.
    const QString longName = QString(300, QChar(u'я')) + "e\u0301";
    // The letter takes two bytes in UTF-8, so the name is over 600 bytes long. It is taken twice
    // because the second one also carries a number, which has to fit within the same limit.
    for (const QString& name : {folder.Take(longName, ".md"), folder.Take(longName, ".md")}) {
        // The three bytes on top are the suffix ".md".
        QVERIFY(name.toUtf8().size() <= PortableNames::kMaxStemBytes + 3);
        // A cut in the middle of an encoded character would show as the replacement character
        // after conversion.
        QVERIFY(!name.contains(QChar::ReplacementCharacter));
    }
    // With one byte to a letter, the stem has to use the limit to the last byte.
    QCOMPARE(PortableNames::Stem(QString(200, u'a') + "e\u0301").size(), PortableNames::kMaxStemBytes);
    // The last letter and its combining accent take three bytes, 122 in all, which is too many.
    // They go together, since cutting off the accent alone would leave a different letter.
    QCOMPARE(PortableNames::Stem(QString(119, u'a') + "e\u0301"), QString(119, u'a'));
}

void TestFolderExport::folderRefusesWhatIsThere_data()
{
    QTest::addColumn<QString>("make"); // what stands at the target
    QTest::addColumn<int>("cause");
    QTest::newRow("a file") << "file" << int(FileException::notAFolder);
    // The folder behind the link is empty and would do by itself; it is the link that is refused.
    QTest::newRow("a link to an empty folder") << "link" << int(FileException::notAFolder);
    QTest::newRow("a folder with a file") << "full" << int(FileException::folderNotEmpty);
    QTest::newRow("a folder with a hidden file") << "hidden" << int(FileException::folderNotEmpty);
    QTest::newRow("missing folder above") << "deep" << int(FileException::badPath);
}

void TestFolderExport::folderRefusesWhatIsThere()
{
    QFETCH(QString, make);
    QFETCH(int, cause);
    QTemporaryDir dir;
    QString target = dir.filePath("out");
    QDir(dir.path()).mkdir("empty");
    // Opening for writing is enough to create the file, and the temporary QFile closes it at once.
    if (make == "file")
        QVERIFY(QFile(target).open(QIODevice::WriteOnly));
    else if (make == "link")
        QVERIFY(QFile::link(dir.filePath("empty"), target));
    else if (make == "full" || make == "hidden") {
        QDir(dir.path()).mkdir("out");
        QVERIFY(QFile(target + (make == "full" ? "/keep.txt" : "/.keep")).open(QIODevice::WriteOnly));
    } else
        target = dir.filePath("no/out");
    // Taken once the obstacle stands, so the comparison at the end proves that the refusal neither
    // added nor removed anything.
    const QStringList before = Tree(dir.path());
    try {
        ExportFolder folder(target);
        // The constructor itself must throw. Reaching this line means that the target was
        // accepted, and QFAIL then leaves the test.
        QFAIL("opened");
    } catch (const FileException& e) {
        QCOMPARE(int(e.GetCause()), cause);
        QCOMPARE(e.GetPath(), target);
    }
    QCOMPARE(Tree(dir.path()), before);
}

void TestFolderExport::failureLeavesNothing_data()
{
    QTest::addColumn<bool>("existing"); // the target is an empty folder
    QTest::addColumn<bool>("readOnlyAbove"); // and its folder takes nothing new
    QTest::newRow("new folder") << false << false;
    QTest::newRow("empty folder") << true << false;
    QTest::newRow("empty folder in a read-only one") << true << true;
}

void TestFolderExport::failureLeavesNothing()
{
    QFETCH(bool, existing);
    QFETCH(bool, readOnlyAbove);
    // Permission bits do not hold back the superuser, so the row would pass without proving
    // anything.
    if (readOnlyAbove && ::geteuid() == 0)
        QSKIP("the superuser writes into any folder");
    QTemporaryDir dir;
    const QString target = dir.filePath("out");
    if (existing)
        QVERIFY(QDir(dir.path()).mkdir("out"));
    // Kept for the end of the test, when the folder must be writable again.
    const QFile::Permissions writable = QFile::permissions(dir.path());
    // Nothing can be created, renamed or removed beside the target now, while the target itself
    // stays writable. An export into an existing empty folder therefore has to manage without a
    // working folder next to it.
    if (readOnlyAbove)
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    RcpBookList books;
    FillCollection(books);
    const QStringList before = Tree(dir.path());
    {
        ExportFolder folder(target);
        MarkdownExportSink sink(folder, "Сборник");
        // Lets the beginning of the collection through and then throws, so that the export breaks
        // off with work already done.
        StopAfterSink stop(sink, 3);
        // The exception is caught here, and the end of the block then destroys the folder without
        // a Commit, which must undo what was written.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SendCollection(books, stop));
    }
    // This covers both cases: a new target must be gone, and an empty one that existed must still
    // be there and be empty.
    QCOMPARE(Tree(dir.path()), before);

    // Whole, the same folder takes the export.
    WriteMarkdown(books, target, "Сборник");
    // Has to come before the temporary folder is cleaned up, because removing "out" needs the
    // right to write above it.
    QFile::setPermissions(dir.path(), writable);
    QVERIFY(QFile::exists(target + "/Супы/Холодные_ летние/На квасе/Окрошка.md"));
    // Nothing but the export may stand here, so a working folder left behind by either attempt
    // would be noticed, hidden or not.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"out"});
}

void TestFolderExport::deepChaptersKeepFewFilesOpen()
{
    // Far deeper than the files one process may have open.
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Lowers the soft limit to 64 and leaves the hard one as it is, so that a process without
    // privileges can raise the soft limit again.
    const rlimit low{64, limit.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    RcpBookList books;
    RcpBook* chapter = AddBook(books, "Глава");
    // Every round puts a recipe into the current chapter and opens one below it, which makes 301
    // levels with the first. A sink that kept a file open for each level would run out at 64.
    for (int depth = 0; depth < 300; ++depth) {
        AddRecipe(*chapter, "Рецепт");
        chapter = AddBook(chapter->m_chapters, "Глава");
    }
    AddRecipe(*chapter, "Последний");
    QTemporaryDir dir;
    const QString failed = dir.filePath("failed");
    {
        // The broken export is tried under the low limit as well, since clearing away a deep tree
        // must not hold a folder open for each level either.
        ExportFolder folder(failed);
        MarkdownExportSink sink(folder, "x");
        StopAfterSink stop(sink, 300);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, SendCollection(books, stop));
    }
    // Only noted here and compared after the limit is back: a failed comparison returns at once
    // and would leave the low limit to the tests that follow.
    const QStringList left = Tree(dir.path());
    const QString done = dir.filePath("done");
    WriteMarkdown(books, done, "x");
    ::setrlimit(RLIMIT_NOFILE, &limit);
    QCOMPARE(left, QStringList());
    // Each level adds 11 bytes, a slash and five letters of two bytes, so 301 levels make 3311 and
    // the path stays within the 4096 bytes that Linux allows.
    QVERIFY(QFile::exists(done + QString("/Глава").repeated(301) + "/Последний.md"));
}

void TestFolderExport::markdownLayout()
{
    RcpBookList books;
    FillCollection(books);
    QTemporaryDir dir;
    const QString top = dir.filePath("md");
    WriteMarkdown(books, top, "Сборник");
    // The empty book still gets a folder with an index, and the recipe called "index" stands
    // beside the index proper as "index (2).md".
    QCOMPARE(Tree(top), QStringList({"CON_", "CON_/Tarte _Tatin_.md", "CON_/index.md", "index.md", "Пустая",
                                     "Пустая/index.md", "Супы", "Супы/index (2).md", "Супы/index.md",
                                     "Супы/Борщ.md", "Супы/Холодные_ летние", "Супы/Холодные_ летние/index.md",
                                     "Супы/Холодные_ летние/Борщ_холодный_.md", "Супы/Холодные_ летние/На квасе",
                                     "Супы/Холодные_ летние/На квасе/index.md",
                                     "Супы/Холодные_ летние/На квасе/Окрошка.md", "Супы/борщ (2).md"}));

    // Each index lists the folder's chapters, then its recipes, in the
    // tree's order, and leads back up; every link finds its file.
    QCOMPARE(QString::fromUtf8(ReadAll(top + "/Супы/index.md")),
             QString("# Супы\n\n[Наверх](../index.md)\n\n"
                     "- [Холодные: летние](Холодные_%20летние/index.md)\n"
                     "- [Борщ](Борщ.md)\n- [борщ](борщ%20%282%29.md)\n- [index](index%20%282%29.md)\n"));
    // The pattern ends a target at the first closing parenthesis, so a name such as "index (2).md"
    // is found whole only because its parentheses are written as %28 and %29.
    const QList<Link> links = LinksOf(top, kMarkdownLinks);
    // The layout gives sixteen: five books and chapters and six recipes listed, and five ways back
    // up. The lower bound guards against a pattern that finds nothing, which would let the next
    // check pass over an empty list.
    QVERIFY(links.size() >= 14);
    VerifyLinksFindFiles(top, links);

    const QJsonObject front = FrontMatters(top);
    // One for each of the six recipes.
    QCOMPARE(front.size(), 6);
    const QJsonObject okroshka = front.value("Супы/Холодные_ летние/На квасе/Окрошка.md").toObject();
    QCOMPARE(okroshka.value("title").toString(), QString("Окрошка"));
    // The notes line is split at its comma, and the chapter is not added to the tags here.
    QCOMPARE(okroshka.value("tags").toArray(), QJsonArray({"Супы", "Летние"}));
    QCOMPARE(okroshka.value("servings").toString(), QString("4 порции"));
    QCOMPARE(okroshka.value("source").toString(), QString("https://example.org/okroshka"));
    // Times are written as ISO 8601 durations, so "20 мин" becomes PT20M.
    QCOMPARE(okroshka.value("times").toObject(), QJsonObject({{"prep", "PT20M"}}));
    QCOMPARE(okroshka.value("rating").toInt(), 2);
    // Without notes there are no tags, servings, times or source, and their keys are left out
    // altogether; a rating of 0 is still written.
    QCOMPARE(front.value("CON_/Tarte _Tatin_.md").toObject(), QJsonObject({{"title", "Tarte \"Tatin\""}, {"rating", 0}}));
    QCOMPARE(front.value("Супы/Холодные_ летние/Борщ_холодный_.md").toObject().value("rating").toInt(), -1);

    // The notes lines that became fields are not among the notes again.
    const QString body = QString::fromUtf8(ReadAll(top + "/Супы/Холодные_ летние/На квасе/Окрошка.md"));
    // The dash of "- укроп" belongs to the text, so it is escaped behind the list's own dash, and
    // "1." is escaped to keep the step from starting a numbered list.
    QVERIFY(body.endsWith("## Ингредиенты\n\n- 1 л кваса\n- 2 шт огурцов\n- \\- укроп\n\n"
                          "## Приготовление\n\nНарезать \\*всё\\* \\<b\\>мелко\\</b\\>.\n\n"
                          "1\\. Залить квасом & подать.\n\n"
                          "## Примечания\n\nПодавать \"холодной\": #1 в жару\n\n"));
}

void TestFolderExport::markdownEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "Соль по вкусу, 1/2 ч. л." << "Соль по вкусу, 1/2 ч. л.";
    QTest::newRow("emphasis and code") << "*a* _b_ `c` ~d~" << "\\*a\\* \\_b\\_ \\`c\\` \\~d\\~";
    // With the square brackets escaped there is no link left, so the parentheses may stay as they
    // are.
    QTest::newRow("links and tags") << "[x](y) <img src=z> a|b \\" << "\\[x\\](y) \\<img src=z\\> a\\|b \\\\";
    // Only an ampersand that begins an entity is escaped. "AT&T" and "&x" have no closing
    // semicolon and read the same either way.
    QTest::newRow("entities") << "AT&T &amp; &#38; &x" << "AT&T \\&amp; \\&#38; &x";
    QTest::newRow("heading") << "# Соус" << "\\# Соус";
    QTest::newRow("quote") << "> цитата" << "\\> цитата";
    QTest::newRow("list") << "- укроп" << "\\- укроп";
    QTest::newRow("plus list") << "+ соль" << "\\+ соль";
    // Under a line of text this would make a heading of it. Escaping the first sign is enough,
    // since the line then no longer consists of equals signs alone.
    QTest::newRow("rule") << "===" << "\\===";
    // Markdown has no escape for a digit, so the backslash goes before the dot.
    QTest::newRow("numbered") << "12. Подать" << "12\\. Подать";
    QTest::newRow("numbered with parenthesis") << "3) Подать" << "3\\) Подать";
    // A dot further along does not make a list; it has to follow the number directly.
    QTest::newRow("a number alone") << "180 градусов. Печь" << "180 градусов. Печь";
}

void TestFolderExport::markdownEscapes()
{
    QFETCH(QString, text);
    QFETCH(QString, escaped);
    QCOMPARE(MarkdownExportSink::Escaped(text), escaped);
}

void TestFolderExport::picturesAreLinked()
{
    // Filled by hand and given to the page functions directly, so no folder is written and the
    // picture's file name is simply passed in.
    ExportedRecipe recipe;
    recipe.name = "Борщ [зимний]";
    recipe.ingredients = QStringList{"Свёкла"};
    const QString page = QString::fromUtf8(WebBookExportSink::RecipePage(recipe, "Сборник", "../", {"Супы"}, "{}",
                                                                         {"Борщ _зимний_.jpg"}));
    // The blank in the file name is encoded and the letters stay readable. Square brackets mean
    // nothing in an HTML attribute, so the name serves as alternative text unchanged.
    QVERIFY(page.contains("<img class=\"picture\" src=\"Борщ%20_зимний_.jpg\" alt=\"Борщ [зимний]\">"));
    QVERIFY(page.contains("<a href=\"../index.html\">Сборник</a> › Супы</nav>"));
    const QString md = QString::fromUtf8(MarkdownExportSink::RecipeFile(recipe, {"Борщ _зимний_.jpg"}));
    // In Markdown the same brackets would end the alternative text early, so they are escaped
    // there and in the heading.
    QVERIFY(md.contains("# Борщ \\[зимний\\]\n\n![Борщ \\[зимний\\]](Борщ%20_зимний_.jpg)\n\n## Ингредиенты"));
}

// A link [[...]] that finds a recipe of the collection written leads to its
// page, from the window's export and the command line's alike; one that
// finds nothing stays as written.
void TestFolderExport::recipeLinksLeadToPages_data()
{
    QTest::addColumn<bool>("web");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("line");
    // The target starts from the page's own folder, so it goes up out of "Супы" first. The text
    // keeps the whole place as the author of the recipe wrote it, not just the recipe's name.
    QTest::newRow("markdown: by place, forward into another book")
        << false << "Супы/Борщ.md" << "- 1 порция [Белые/Сметанный соус](../Соусы/Белые/Сметанный%20соус.md)\n";
    QTest::newRow("markdown: found nothing") << false << "Супы/Борщ.md" << "- \\[\\[Нет такого\\]\\] по вкусу\n";
    // The text keeps the small letter of the recipe that links, while the target uses the file's
    // real name with a capital.
    QTest::newRow("markdown: at the start of a line, in another case")
        << false << "Супы/Борщ.md" << "\n[щи](Щи.md) варить так же.\n";
    // The file name has underscores for the angle brackets, and the target encodes blanks, the
    // ampersand and both parentheses, of which the closing one would otherwise end it. The visible
    // text gets Markdown escapes instead.
    QTest::newRow("markdown: a name to escape")
        << false << "Супы/Борщ.md"
        << "\nПодать с [Соус (острый) & \\<перец\\>](../Соусы/Соус%20%28острый%29%20%26%20_перец_.md).\n";
    QTest::newRow("markdown: back in the same folder") << false << "Супы/Щи.md" << "\nКак [борщ](Борщ.md), но с капустой.\n";
    // The page lies two folders deep, hence two steps up.
    QTest::newRow("markdown: up from a chapter")
        << false << "Соусы/Белые/Сметанный соус.md" << "\nК [Супы/Борщ](../../Супы/Борщ.md).\n";
    QTest::newRow("web book: by place, forward into another book")
        << true << "Супы/Борщ.html"
        << "<li>1 порция <a class=\"recipe-link\" href=\"../Соусы/Белые/Сметанный%20соус.html\">Белые/Сметанный "
           "соус</a></li>";
    // HTML gives square brackets no meaning, so they appear without the backslashes of the
    // Markdown page.
    QTest::newRow("web book: found nothing") << true << "Супы/Борщ.html" << "<li>[[Нет такого]] по вкусу</li>";
    QTest::newRow("web book: a name to escape")
        << true << "Супы/Борщ.html"
        << "<p>Подать с <a class=\"recipe-link\" href=\"../Соусы/Соус%20%28острый%29%20%26%20_перец_.html\">Соус "
           "(острый) &amp; &lt;перец&gt;</a>.</p>";
    QTest::newRow("web book: up from a chapter")
        << true << "Соусы/Белые/Сметанный соус.html"
        << "<p>К <a class=\"recipe-link\" href=\"../../Супы/Борщ.html\">Супы/Борщ</a>.</p>";
}

void TestFolderExport::recipeLinksLeadToPages()
{
    QFETCH(bool, web);
    QFETCH(QString, page);
    QFETCH(QString, line);
    RcpBookList books;
    FillLinked(books);
    QTemporaryDir dir;
    const QStringList tops = ExportedBothWays(books, web, dir);
    QCOMPARE(tops.size(), 2);

    for (const QString& top : tops) {
        const QString text = QString::fromUtf8(ReadAll(top + '/' + page));
        // On failure the whole page is printed, since the missing line alone would not show what
        // was written in its place.
        QVERIFY2(text.contains(line), qPrintable(text));
    }
    VerifyLinksFindFiles(tops.front(), LinksOf(tops.front(), web ? kWebLinks : kMarkdownLinks));
}

// The record's own tags, servings, times, source and pictures come before
// the notes lines an import once wrote for them, which then stay notes; the
// pictures are written beside the page, shown with their captions and named
// in its JSON-LD.
void TestFolderExport::recordsOwnFields()
{
    RcpBookList books;
    RecipeNode* recipe = AddRecipe(*AddBook(books, "Супы"), "Щи");
    // Two of these lines compete with fields set below, and the third gives a preparation time
    // that the record itself does not have.
    recipe->m_strNotes = "Выход: 4 порции\r\nКатегории: Обеды\r\nВремя подготовки: 20 мин";
    RcpRecipeExtras extras;
    extras.m_pictures = {RcpPicture::FromBytes("image/jpeg", "\xFF\xD8\xFF one", "Готовые щи"),
                         RcpPicture::FromBytes("image/png", "\x89PNG\r\n\x1A\n two")};
    extras.m_tags = QStringList{"постное", "зимнее"};
    extras.m_dServings = 1.5;
    extras.m_strServingsUnit = "л";
    // Only the cooking time is set, so the preparation time still comes from the notes: fields are
    // filled one by one, not all from one place.
    extras.m_nCookMinutes = 90;
    extras.m_strSource = "«Книга о вкусной и здоровой пище», с. 12";
    recipe->SetExtras(&extras);
    QTemporaryDir dir;
    WriteMarkdown(books, dir.filePath("md"), "Сборник");
    WriteWebBook(books, dir.filePath("web"), "Сборник", QString());
    for (const QString& top : {dir.filePath("md"), dir.filePath("web")}) {
        // Pictures are named after the recipe, with an extension that follows from their type. The
        // two types differ here, so neither name needs a number.
        QCOMPARE(ReadAll(top + "/Супы/Щи.jpg"), QByteArray("\xFF\xD8\xFF one"));
        QCOMPARE(ReadAll(top + "/Супы/Щи.png"), QByteArray("\x89PNG\r\n\x1A\n two"));
    }

    const QJsonObject front = FrontMatters(dir.filePath("md")).value("Супы/Щи.md").toObject();
    QCOMPARE(front.value("tags").toArray(), QJsonArray({"постное", "зимнее"}));
    // The number is written with a decimal comma, as in the page's language.
    QCOMPARE(front.value("servings").toString(), QString("1,5 л"));
    QCOMPARE(front.value("source").toString(), extras.m_strSource);
    // 90 minutes become one hour and thirty minutes; the 20 minutes come from the notes line.
    QCOMPARE(front.value("times").toObject(), QJsonObject({{"prep", "PT20M"}, {"cook", "PT1H30M"}}));
    const QString md = QString::fromUtf8(ReadAll(dir.filePath("md/Супы/Щи.md")));
    QVERIFY(md.contains("![Готовые щи](Щи.jpg)\n\n![Щи](Щи.png)"));
    // The line with the preparation time became a field and is gone, while the two that lost
    // against the record's own values are kept as text, so nothing is lost.
    QVERIFY2(md.endsWith("## Примечания\n\nВыход: 4 порции\n\nКатегории: Обеды\n\n"), qPrintable(md));

    const QString page = QString::fromUtf8(ReadAll(dir.filePath("web/Супы/Щи.html")));
    QVERIFY(page.contains("<img class=\"picture\" src=\"Щи.jpg\" alt=\"Готовые щи\">\n"
                          "<img class=\"picture\" src=\"Щи.png\" alt=\"Щи\">"));
    // A picture with a caption needs an object to carry it; one without is given by its bare
    // address.
    QVERIFY(page.contains("\"image\":[{\"@type\":\"ImageObject\",\"url\":\"Щи.jpg\",\"caption\":\"Готовые щи\"},"
                          "\"Щи.png\"]"));
    QVERIFY(page.contains("<dt>Выход</dt><dd>1,5 л</dd>"));
    // A source that is no address is no link.
    QVERIFY(page.contains("<dt>Источник</dt><dd>«Книга о вкусной и здоровой пище», с. 12</dd>"));
    QVERIFY(page.contains("<dt>Категории</dt><dd>постное, зимнее</dd>"));
}

// A book's or chapter's index shows its pictures, written beside it in its
// folder, and its description's paragraphs, escaped as a recipe's are; from
// the window's export and from the command line's, which reads the file as
// a stream, alike.
void TestFolderExport::booksShowDescriptionAndPictures_data()
{
    QTest::addColumn<bool>("web");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QString>("shown");
    // The blanks before "#" are dropped and the sign is escaped. The double brackets are escaped
    // as well, so they show as written.
    QTest::newRow("markdown: a book")
        << false << "Супы/index.md"
        << "# Супы\n\n[Наверх](../index.md)\n\n![Котёл \\[медный\\]](Супы.jpg)\n\n"
           "Горячие \\*и\\* \\<холодные\\> & \\[\\[Борщ\\]\\], AT&T \\&amp;\n\n\\# не заголовок\n\n"
           "1\\. не список\n\n- [Холодные](Холодные/index.md)\n- [Супы](Супы.md)\n";
    QTest::newRow("markdown: a chapter's picture without a caption")
        << false << "Супы/Холодные/index.md"
        << "# Холодные\n\n[Наверх](../index.md)\n\n![Холодные](Холодные.png)\n\n- [Окрошка](Окрошка.md)\n";
    QTest::newRow("markdown: a book with neither")
        << false << "Простая/index.md" << "# Простая\n\n[Наверх](../index.md)\n\n- [Каша](Каша.md)\n";
    // The web book shows all books on the one index at the top, so the picture's path includes the
    // book's folder, where Markdown needs just the file name.
    QTest::newRow("web book: a book")
        << true << "index.html"
        << "<summary>Супы</summary>\n<img class=\"picture\" src=\"Супы/Супы.jpg\" alt=\"Котёл [медный]\">\n"
           "<div class=\"description notes\">\n<p>Горячие *и* &lt;холодные&gt; &amp; [[Борщ]], AT&amp;T &amp;amp;</p>\n"
           "<p># не заголовок</p>\n<p>1. не список</p>\n</div>\n<ul>\n<li class=\"book\">";
    QTest::newRow("web book: a chapter's picture without a caption")
        << true << "index.html"
        << "<summary>Холодные</summary>\n<img class=\"picture\" src=\"Супы/Холодные/Холодные.png\" "
           "alt=\"Холодные\">\n<ul>\n<li class=\"recipe\">";
    // The list has to follow the heading directly; an empty description block between them would
    // break the match.
    QTest::newRow("web book: a book with neither")
        << true << "index.html" << "<summary>Простая</summary>\n<ul>\n<li class=\"recipe\">";
}

void TestFolderExport::booksShowDescriptionAndPictures()
{
    QFETCH(bool, web);
    QFETCH(QString, index);
    QFETCH(QString, shown);
    RcpBookList books;
    FillDescribed(books);
    QTemporaryDir dir;
    const QStringList tops = ExportedBothWays(books, web, dir);
    QCOMPARE(tops.size(), 2);

    for (const QString& top : tops) {
        const QString text = QString::fromUtf8(ReadAll(top + '/' + index));
        QVERIFY2(text.contains(shown), qPrintable(text));
        QCOMPARE(ReadAll(top + "/Супы/Супы.jpg"), QByteArray("\xFF\xD8\xFF soups"));
        QCOMPARE(ReadAll(top + "/Супы/Холодные/Холодные.png"), QByteArray("\x89PNG\r\n\x1A\n cold"));
        // A recipe named as its book takes another name for its picture.
        QCOMPARE(ReadAll(top + "/Супы/Супы (2).jpg"), QByteArray("\xFF\xD8\xFF recipe"));
        VerifyLinksFindFiles(top, LinksOf(top, web ? kWebLinks : kMarkdownLinks));
    }
}

void TestFolderExport::webBookImportsBack()
{
    RcpBookList books;
    FillCollection(books);
    QTemporaryDir dir;
    const QString top = dir.filePath("web");
    // The angle brackets in the title test its escaping, and the rule at the end must turn up in
    // the style sheet.
    WriteWebBook(books, top, "Сборник <1>", ".name { font-size: 20pt; }\n");

    // The index holds the whole tree; every page it and the pages link to is there.
    const QString index = QString::fromUtf8(ReadAll(top + "/index.html"));
    QVERIFY(index.contains("<h1 class=\"title\">Сборник &lt;1&gt;</h1>"));
    QVERIFY(index.contains("<summary>На квасе</summary>\n<ul>\n<li class=\"recipe\"><a href=\"Супы/Холодные_%20летние/"
                           "На%20квасе/Окрошка.html\">Окрошка</a></li>\n</ul>\n</details></li>"));
    QVERIFY(index.endsWith("</ul>\n</body>\n</html>\n"));
    const QList<Link> links = LinksOf(top, kWebLinks);
    // The index has one link to each of the six recipes and one to the style sheet, which makes 7.
    // Each of the six pages has the style sheet and the way back, 12 more. The source of "Окрошка"
    // is a web address and is not counted.
    QCOMPARE(links.size(), 19);
    VerifyLinksFindFiles(top, links);
    // The given rules come last, so they win over equally specific ones before them.
    QVERIFY(ReadAll(top + "/style.css").endsWith(".name { font-size: 20pt; }\n"));

    // Each page, read as a recipe page, gives back its recipe: the name,
    // ingredients, steps and categories, its chapter the first of them.
    struct Expected {
        QString page;
        QString name;
        // Lines are joined with "|" here, and the steps in method likewise, for comparison with
        // the text read back.
        QString ingredients;
        QString method;
        // The chapter comes first and the tags from the notes after it; the test splits this text
        // for both checks.
        QString categories;
    };
    const QList<Expected> expected = {
        {"Супы/Холодные_ летние/На квасе/Окрошка.html", "Окрошка", "1 л кваса|2 шт огурцов|- укроп",
         "Нарезать *всё* <b>мелко</b>.|1. Залить квасом & подать.", "На квасе, Супы, Летние"},
        {"Супы/Холодные_ летние/Борщ_холодный_.html", "Борщ/холодный?", "Свёкла", "", "Холодные: летние"},
        {"Супы/борщ (2).html", "борщ", "", "Тоже варить.", "Супы"},
        {"CON_/Tarte _Tatin_.html", "Tarte \"Tatin\"", "Apples|100 g <butter>", "", "CON"},
    };
    for (const Expected& e : expected) {
        // A new book for each page, so that what is read from one cannot hide a gap in the next.
        RcpBook book;
        QStringList problems;
        const FileImport::Result result = FileImport::Read(QDir(top).filePath(e.page), QString(), book,
                                                           [&](qint64 line, const QString& why) {
                                                               // Complaints of the reader are collected instead of
                                                               // ignored: a page of the program's own making must
                                                               // give none.
                                                               problems << QString("%1: %2").arg(line).arg(why);
                                                           });
        QCOMPARE(problems, QStringList());
        QCOMPARE(result.recipes, qint64(1));
        // The head is followed right below, so an empty list has to stop the test here.
        QVERIFY(book.m_chapters.m_pHead);
        const RcpBookNode* chapter = book.m_chapters.m_pHead;
        QCOMPARE(QString(chapter->m_strName), e.categories.section(", ", 0, 0));
        const RecipeNode* recipe = chapter->m_recipes.m_pHead;
        QVERIFY(recipe);
        QCOMPARE(QString(recipe->m_strName), e.name);
        // Empty parts are skipped, since blank lines between paragraphs may differ without the
        // recipe being another.
        QCOMPARE(recipe->m_strIngredients.ToString().split("\r\n", Qt::SkipEmptyParts).join('|'), e.ingredients);
        QCOMPARE(recipe->m_strMethod.ToString().split("\r\n", Qt::SkipEmptyParts).join('|'), e.method);
        QVERIFY(recipe->GetExtras());
        QCOMPARE(recipe->GetExtras()->m_tags, e.categories.split(", "));
    }
    // The page shows the recipe without any script of its own, the fields
    // beside the notes in their font.
    const QString page = QString::fromUtf8(ReadAll(top + "/Супы/Холодные_ летние/На квасе/Окрошка.html"));
    // That one holds the JSON-LD data, which the browser does not run.
    QCOMPARE(page.count("<script"), 1);
    QVERIFY(page.contains("<li>- укроп</li>"));
    QVERIFY(page.contains("<p>Нарезать *всё* &lt;b&gt;мелко&lt;/b&gt;.</p>"));
    QVERIFY(page.contains("<dl class=\"facts notes\">\n<dt>Выход</dt><dd>4 порции</dd>"));
    // Good ratings are shown with their sign.
    QVERIFY(page.contains("<dt>Оценка</dt><dd>+2</dd>"));
}

void TestFolderExport::sectionFontsAsCss()
{
    AppSettings settings;
    CHARFORMAT& name = settings.m_fontName.cf;
    // The mask says which fields are set. Italic and underline are in it but not among the
    // effects, so they are switched off expressly: "font-style: normal" appears, and the
    // decoration is the line through alone.
    name.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
    name.dwEffects = CFE_BOLD | CFE_STRIKEOUT;
    // The quotes in the name have to be escaped, or they would end the CSS string early.
    name.szFaceName = "Times \"New\" Roman";
    name.bPitchAndFamily = 0x12;
    // Heights are in twentieths of a point: 290 / 20 gives 14.5pt, and the 200 further down gives
    // 10pt.
    name.yHeight = 290;
    // Windows colours hold red in the lowest byte, so 0x0080FF is red FF, green 80, blue 00 and is
    // written #ff8000; likewise 0xF0F8FF below becomes #fff8f0.
    name.crTextColor = 0x0080FF;
    // With the size alone in the mask, the rule has a single property. Sections that set nothing
    // get no rule.
    settings.m_fontMethod.cf.dwMask = CFM_SIZE;
    settings.m_fontMethod.cf.yHeight = 200;
    settings.m_bDefaultBackground = false;
    settings.m_crBackground = 0xF0F8FF;
    QCOMPARE(SectionCss::FromSettings(settings),
             QString("body { background-color: #fff8f0; }\n"
                     ".name { font-family: \"Times \\\"New\\\" Roman\", serif; font-size: 14.5pt; font-weight: bold; "
                     "font-style: normal; text-decoration: line-through; color: #ff8000; }\n"
                     ".method { font-size: 10pt; }\n"));
}

void TestFolderExport::commandLine_data()
{
    QTest::addColumn<QStringList>("args"); // %1: the test's folder, %2: the collection
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("made"); // a file the export made, or none
    QTest::newRow("markdown") << QStringList{"--export-markdown", "%2", "-o", "%1/md"} << 0 << ""
                              << "md/Супы/Борщ.md";
    QTest::newRow("web book") << QStringList{"--export-html", "%2", "-o", "%1/web"} << 0 << "" << "web/Супы/Борщ.html";
    QTest::newRow("into an empty folder") << QStringList{"--export-html", "%2", "-o", "%1/empty"} << 0 << ""
                                          << "empty/index.html";
    // Wrong use of the options gives exit code 2, while an export that was understood but failed
    // gives 1.
    QTest::newRow("without -o") << QStringList{"--export-markdown", "%2"} << 2
                                << "tarvel: --export-markdown needs -o DIR" << "";
    QTest::newRow("both") << QStringList{"--export-markdown", "%2", "--export-html", "%2", "-o", "%1/x"} << 2
                          << "tarvel: " << "";
    // The test's folder already holds "empty" and the cut collection, so it is refused as it
    // stands.
    QTest::newRow("into a folder with files") << QStringList{"--export-markdown", "%2", "-o", "%1"} << 1
                                              << "%1 is not empty; export into a new or empty folder.\n" << "";
    // The target is the shared collection itself, which must be refused before anything is written
    // to it.
    QTest::newRow("into a file") << QStringList{"--export-html", "%2", "-o", "%2"} << 1 << "%2 is not a folder.\n"
                                 << "";
    // The reader meets the damage only after pages have been started, so this row also shows that
    // a broken export leaves no folder.
    QTest::newRow("damaged collection") << QStringList{"--export-html", "%1/cut.tvl", "-o", "%1/x"} << 1
                                        << "Unexpected file format.\n" << "";
    QTest::newRow("missing collection") << QStringList{"--export-markdown", "%1/none.tvl", "-o", "%1/x"} << 1
                                        << "%1/none.tvl was not found.\n" << "";
}

void TestFolderExport::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, made);
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("empty");
    {
        // Damaged after its first records, so that the export has begun.
        QByteArray bytes = ReadAll(m_strCollection);
        // The surrounding block closes the file at its end, so all bytes are on disk before the
        // command line reads it.
        QFile cut(dir.filePath("cut.tvl"));
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() - 30));
    }
    // Takes the text by value, so the placeholders are replaced in a copy and the row's own
    // strings stay untouched.
    const auto fill = [&](QString text) {
        return text.replace("%1", dir.path()).replace("%2", m_strCollection);
    };
    for (QString& arg : args)
        arg = fill(arg);
    // Noted after the folder and the damaged file are in place, so any difference comes from the
    // command.
    const QStringList before = Tree(dir.path());
    const CliResult result = Run(args);
    QCOMPARE(result.code, code);
    // A successful export has to be silent; even a warning on the error stream fails the row.
    if (message.isEmpty())
        QCOMPARE(result.err, QByteArray());
    else
        QVERIFY2(QString::fromLocal8Bit(result.err).startsWith(fill(message)), result.err.constData());
    // A failed command must leave the folder as it was, without a half-made export or an empty
    // target.
    if (made.isEmpty())
        QCOMPARE(Tree(dir.path()), before);
    else
        QVERIFY(QFile::exists(dir.filePath(made)));
}

// Starts the tests with a core application, so they run without a display. The generated file
// included below is needed because the class with Q_OBJECT is defined in this source and not in a
// header.
QTEST_GUILESS_MAIN(TestFolderExport)
#include "tst_folder_export.moc"
