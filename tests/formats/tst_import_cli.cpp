/*
 * Runs the import and export commands through Run on files in temporary directories, then checks
 * the exit code, the messages and the collection read back from disk. Tree and Collection flatten
 * a collection into one string, so that order, nesting and names are compared together. The two
 * locking tests put LockWatch or SaveGate in place of the shared FileSystemCalls, which turns the
 * timing of threads into flags to wait on. Such an object lives on the test's stack, so
 * SetSystem(nullptr) has to follow the joins of the threads that may still call it.
 */
#include "model/ModelFixtures.h"

#include "cli/CliCommands.h"
#include "support/CliRun.h"
#include "formats/CodePage.h"
#include "storage/FileSystemCalls.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace {

// A file that cannot be opened reads as "<missing>", not as an empty array, so that a comparison
// before and after a run tells a collection that was never made from one made empty.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns nothing because QVERIFY leaves by a plain return; that return ends this helper, with the
// failure recorded for the running test. The QFile closes as it goes out of scope, so the bytes
// are in the file before a command reads it.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray MmfRecipe(const QString& title, const QString& categories, const QString& ingredient = "  1 c  Flour")
{
    return (QStringList{"MMMMM----- Recipe via Meal-Master (tm) v8.05", "      Title: " + title,
                        " Categories: " + categories, "", ingredient, "", "  Mix.", "MMMMM", ""}
                .join("\n"))
        .toUtf8();
}

// The books, chapters and recipes as "book[chapter[recipe,...],recipe,...]".
QString Tree(const RcpBook& book)
{
    QStringList parts;
    // Chapters are listed before the recipes of the book itself, whatever order they were added
    // in: Cake is second in soups.v2.mmf and yet stands last in its book's string.
    for (const RcpBookNode* c = book.m_chapters.m_pHead; c; c = c->m_pNext)
        parts << Tree(*c);
    for (const RecipeNode* r = book.m_recipes.m_pHead; r; r = r->m_pNext)
        parts << r->m_strName;
    return book.m_strName + "[" + parts.join(",") + "]";
}

// Reads the file afresh at each call, so the string shows what was saved and not what some object
// in memory holds. Books are parted by a space; an empty one shows as "name[]".
QString Collection(const QString& path)
{
    RcpBookList books;
    ReadCollectionFile(path, books);
    QStringList parts;
    for (const RcpBookNode* b = books.m_pHead; b; b = b->m_pNext)
        parts << Tree(*b);
    return parts.join(" ");
}

// The system's calls, telling when a save waits for its lock.
class LockWatch : public FileSystemCalls
{
public:
    // Set by the importing thread and read by the test's loop, hence atomic.
    std::atomic<bool> waiting{false};
    int Lock(int fd) override
    {
        // Raised before the call and not after it: the call may block until the test lets go of
        // its lock, and the test does that after it has seen this flag.
        waiting = true;
        return FileSystemCalls::Lock(fd);
    }
};

// The system's calls, holding the first save to make its new file until
// another thread waits for a lock or has finished.
class SaveGate : public FileSystemCalls
{
public:
    // Turns true with the first temporary file opened for a save and is not reset, so a single
    // save is held per gate.
    std::atomic<bool> held{false};
    // Lets the held save go on. Lock sets it when the other thread asks for a lock; the test sets
    // it too when the second run ends, as a run that ended without locking would leave the first
    // one waiting forever.
    std::atomic<bool> otherLockedOrDone{false};

    int Open(const char* path, int flags, mode_t mode) override
    {
        // O_TMPFILE is made of several bits and shares one with O_DIRECTORY, so the whole mask is
        // compared; a test for non-zero would also match a directory being opened. The suffix
        // covers a save that makes a named file instead.
        const bool temporary = (flags & O_TMPFILE) == O_TMPFILE || QByteArray(path).endsWith(".tarvel-save");
        // exchange gives false to one caller alone, so later temporary files pass straight
        // through. The check of temporary comes first, which keeps other opens from using up the
        // gate.
        if (temporary && !held.exchange(true)) {
            m_first = std::this_thread::get_id();
            while (!otherLockedOrDone)
                std::this_thread::yield();
        }
        return FileSystemCalls::Open(path, flags, mode);
    }
    int Lock(int fd) override
    {
        // Signalled before the call that may block: the first import may own the very lock asked
        // for here while it is held in Open, and a signal after the call would leave the two
        // waiting for one another. Locks taken by the held thread itself do not count.
        if (held && std::this_thread::get_id() != m_first)
            otherLockedOrDone = true;
        return FileSystemCalls::Lock(fd);
    }

private:
    std::thread::id m_first;
};

} // namespace

// Qt Test runs each private slot as a test and calls the slot with the _data suffix first to fill
// its rows. What the tests share is the process: usage changes its current directory, so the other
// tests build their paths with dir.filePath.
class TestImportCli : public QObject
{
    Q_OBJECT

private slots:
    // One book per file, named after it without the extension; a chapter per
    // first category in order of first appearance; recipes without one in
    // the book itself; the collection made when missing, added to when not.
    void importsIntoBooks()
    {
        QTemporaryDir dir;
        // Two dots, because just the last extension is cut from the name: the book is called
        // soups.v2.
        const QString a = dir.filePath("soups.v2.mmf");
        const QString b = dir.filePath("cakes.txt");
        // "between" stands outside any recipe; it is neither imported nor counted as skipped. The
        // first category alone names the chapter, so "Супы, Русские" and "Супы" meet in one.
        WriteAll(a, MmfRecipe("Щи", "Супы, Русские") + "between\n" + MmfRecipe("Cake", "") + MmfRecipe("Борщ", "Супы")
                    + MmfRecipe("Уха", "Рыба"));
        // Written in cp1251 and imported without --encoding, so the name Торт comes out right only
        // when the code page is recognised from the bytes.
        WriteAll(b, CodePage::Named("cp1251")->Encode(QString::fromUtf8(MmfRecipe("Торт", "Торты"))));
        const QString tvl = dir.filePath("c.tvl");
        CliResult r = Run({"--import", a, b, "--into", tvl});
        QCOMPARE(r.err, QByteArray("5 recipes imported from 2 files, 0 skipped\n"));
        QCOMPARE(r.code, 0);
        QCOMPARE(Collection(tvl), QString("soups.v2[Супы[Щи,Борщ],Рыба[Уха],Cake] cakes[Торты[Торт]]"));

        // The same cp1251 bytes read as cp866 give other letters, which shows that a named
        // encoding overrides the recognised one. The second book called cakes is added beside the
        // first and not merged into it.
        r = Run({"--import", b, "--into", tvl, "--encoding", "cp866"});
        QCOMPARE(r.code, 0);
        QVERIFY(Collection(tvl).startsWith("soups.v2[Супы[Щи,Борщ],Рыба[Уха],Cake] cakes[Торты[Торт]] cakes["));
        QVERIFY(!Collection(tvl).endsWith("cakes[Торты[Торт]]"));
    }

    // An import holds the collection locked from before its read to after
    // its write: while a save holds the lock the import waits, and then
    // reads the version that save wrote, so neither loses the other's work.
    void importWaitsForSave()
    {
        QTemporaryDir dir;
        const QString mmf = dir.filePath("soups.mmf");
        WriteAll(mmf, MmfRecipe("Щи", "Супы"));
        const QString tvl = dir.filePath("c.tvl");
        {
            RcpBookList books;
            // This book must be gone at the end. An import that read the collection before it had
            // the lock would write "old" back and lose "window".
            AddBook(books, "old");
            WriteCollectionFile(tvl, books);
        }
        // The window's save: it takes the lock first.
        const int lock = ::open(QFile::encodeName(tvl).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(lock >= 0);
        // Taken before the watch is installed, so the flag cannot be raised by the test's own
        // lock.
        QCOMPARE(FileSystemCalls::System().Lock(lock), 0);

        LockWatch watch;
        FileSystemCalls::SetSystem(&watch);
        // A code of -1 keeps a run that never gave a result from passing for success.
        CliResult imported{-1, {}, {}};
        std::thread import([&] { imported = Run({"--import", mmf, "--into", tvl}); });
        while (!watch.waiting)
            std::this_thread::yield();
        RcpBookList books;
        AddBook(books, "window");
        CollectionWriteOptions options;
        // This thread holds the lock already, so its descriptor goes along with the write.
        options.heldLockFd = lock;
        // The write has to be complete before the close below, which gives up the lock and lets
        // the import read.
        WriteCollectionFile(tvl, books, options);
        ::close(lock);
        import.join();
        // After the join, since the import calls into watch, a local object, until it ends.
        FileSystemCalls::SetSystem(nullptr);
        QCOMPARE(imported.code, 0);
        QCOMPARE(Collection(tvl), QString("window[] soups[Супы[Щи]]"));
    }

    // Two imports into a collection that does not exist yet: the second
    // waits for the first, then adds to what it wrote.
    void importsIntoNewCollectionTakeTurns()
    {
        QTemporaryDir dir;
        const QString soups = dir.filePath("soups.mmf");
        const QString cakes = dir.filePath("cakes.mmf");
        WriteAll(soups, MmfRecipe("Щи", "Супы"));
        WriteAll(cakes, MmfRecipe("Торт", "Торты"));
        const QString tvl = dir.filePath("new.tvl");
        SaveGate gate;
        FileSystemCalls::SetSystem(&gate);
        CliResult first{-1, {}, {}};
        CliResult second{-1, {}, {}};
        // The first is held just before it writes, with its decision made.
        std::thread one([&] { first = Run({"--import", soups, "--into", tvl}); });
        // The second import starts once the first stands at its save: by then the first has found
        // no collection to add to, which is the moment when the two could overwrite one another.
        while (!gate.held)
            std::this_thread::yield();
        std::thread two([&] {
            second = Run({"--import", cakes, "--into", tvl});
            gate.otherLockedOrDone = true;
        });
        // Neither thread may outlive the gate, and the first cannot end before the second has
        // locked or finished, so both are joined before the system's calls return.
        one.join();
        two.join();
        FileSystemCalls::SetSystem(nullptr);
        QCOMPARE(first.code, 0);
        QCOMPARE(second.code, 0);
        // Both books, in this order, show that the second run read what the first wrote; a run
        // that had kept to its early view would leave one book.
        QCOMPARE(Collection(tvl), QString("soups[Супы[Щи]] cakes[Торты[Торт]]"));
    }

    // Broken recipes are named by file and line and the rest is imported;
    // a file with nothing to import says why.
    void skippedRecipes()
    {
        QTemporaryDir dir;
        const QString a = dir.filePath("a.mmf");
        const QString empty = dir.filePath("empty.mmf");
        WriteAll(a, MmfRecipe("One", "X") + "MMMMM----- Recipe via Meal-Master\n\n  1 c  Flour\nMMMMM\n"
                        + "MMMMM----- Recipe via Meal-Master\n      Title: Long\n" + QByteArray(3 << 20, 'x')
                        + "\nMMMMM\n");
        WriteAll(empty, "");
        const QString tvl = dir.filePath("c.tvl");
        const CliResult r = Run({"--import", a, empty, "--into", tvl});
        // "1 files" counts the files that gave a recipe. "2 skipped" counts broken recipes, so the
        // empty file is reported and yet adds to neither number.
        QCOMPARE(r.err, (a + ":9: recipe without a Title: line\n" + a + ":13: line 15 is longer than 65536 bytes\n"
                         + empty + ": empty file, no recipe\n1 recipes imported from 1 files, 2 skipped\n")
                            .toUtf8());
        // One recipe was imported, but something was left out, and that alone makes the code 1.
        QCOMPARE(r.code, 1);
        QCOMPARE(Collection(tvl), QString("a[X[One]]"));
    }

    // Whatever a run reads, when it imports nothing the collection stays as
    // it was, byte for byte, or is not made.
    void nothingImportedLeavesCollection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("why");
        QTest::newRow("empty") << QByteArray() << QByteArray("empty file, no recipe");
        // The literal is split after \x7f because E is a hexadecimal digit and would be taken into
        // the escape. The length 10 is given since the header has zero bytes, at which a plain
        // literal would end.
        QTest::newRow("binary") << QByteArray("\x7f" "ELF\2\1\1\0\0\0", 10) + QByteArray(5000, '\1')
                                << QByteArray("binary data, not a recipe file");
        const QByteArray unknown("no recipe in a known format (Meal-Master, schema.org JSON-LD, a web page, Tarvel JSON, "
                                 "Paprika, MasterCook, Cooklang or RezKonv)");
        QTest::newRow("huge line") << QByteArray(8 << 20, 'a') << unknown;
        QTest::newRow("web page without a recipe")
            << QByteArray("<!DOCTYPE html><html><script type=\"application/ld+json\">{}</script>")
            << QByteArray("a web page without a schema.org recipe");
        QTest::newRow("page larger than 20 MB")
            << "<html><body>" + QByteArray(21 << 20, 'x') << QByteArray("web page larger than 20 MB");
        QTest::newRow("no recipe") << QByteArray("Dear friend,\nhere is no recipe.\n") << unknown;
        // The one row where a recipe was begun: its message carries a line number and the run
        // counts 1 skipped, where the others count 0.
        QTest::newRow("header only") << QByteArray("MMMMM----- Recipe via Meal-Master\n")
                                     << QByteArray("1: recipe without a Title: line");
    }

    void nothingImportedLeavesCollection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, why);
        QTemporaryDir dir;
        const QString file = dir.filePath("in.dat");
        WriteAll(file, bytes);
        // Run once with no collection there and once with one that holds a recipe: nothing may be
        // made in the first case and nothing changed in the second.
        for (const bool exists : {false, true}) {
            const QString tvl = dir.filePath(exists ? "old.tvl" : "new.tvl");
            if (exists) {
                RcpBookList books;
                AddRecipe(*AddBook(books, "Old"), "Kept");
                WriteCollectionFile(tvl, books);
            }
            // For new.tvl this is "<missing>", so the comparison below also proves that no file
            // was made.
            const QByteArray before = ReadAll(tvl);
            const CliResult r = Run({"--import", file, "--into", tvl});
            QCOMPARE(r.code, 1);
            // A skipped recipe reads "FILE:1: why", a refused file "FILE: why"; the separator is
            // chosen to fit.
            QVERIFY2(r.err.startsWith(file.toUtf8() + (why.at(0) == '1' ? ":" : ": ") + why + "\n"), r.err.constData());
            QVERIFY(r.err.endsWith("0 recipes imported from 0 files, " + QByteArray(why.at(0) == '1' ? "1" : "0")
                                   + " skipped\n"));
            QCOMPARE(ReadAll(tvl), before);
            // No half-made save may stay behind. Hidden is asked for as well, so that a leftover
            // with a leading dot would be listed.
            QCOMPARE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).filter("tarvel-save"), QStringList());
        }
    }

    // A file whose recipes would take far more memory than such a file may
    // is said to need more than there is, and the collection stays as it was.
    void noMemoryLeavesCollection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // About 8 MB of text, four bytes for each entry, but an entry becomes a string of its own
        // and takes many times that in memory.
        QTest::newRow("an ingredient array of two million entries")
            << "{\"@type\":\"Recipe\",\"name\":\"R\",\"recipeIngredient\":[" + QByteArray("\"a\",").repeated(2000000)
                   + "\"a\"]}";
        // HTML opens formatting elements left unclosed in one paragraph again in the next, so
        // these few bytes per paragraph grow into far more elements than the text has tags.
        QTest::newRow("a page of formatting elements opened again")
            << "<html><head><script type=\"application/ld+json\">{\"@type\":\"Recipe\",\"name\":\"R\"}</script>"
                   "</head><body>" + QByteArray("<p><b><i><u><s></p>").repeated(50000);
    }
    void noMemoryLeavesCollection()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        // The name says JSON for both rows though one is a web page: the kind of file is told from
        // its content.
        const QString file = dir.filePath("huge.json");
        WriteAll(file, bytes);
        const QString kept = dir.filePath("kept.mmf");
        WriteAll(kept, MmfRecipe("Kept", "X"));
        const QString tvl = dir.filePath("old.tvl");
        RcpBookList books;
        AddRecipe(*AddBook(books, "Old"), "Kept");
        WriteCollectionFile(tvl, books);
        const QByteArray before = ReadAll(tvl);
        CliResult r = Run({"--import", file, "--into", tvl});
        // The file counts neither as imported nor as skipped; the message naming it is the sole
        // trace of it.
        QCOMPARE(QString::fromUtf8(r.err), "not enough memory to import " + file
                                               + "\n0 recipes imported from 0 files, 0 skipped\n");
        QCOMPARE(r.code, 1);
        QCOMPARE(ReadAll(tvl), before);
        // The files beside it are imported as ever.
        r = Run({"--import", file, kept, "--into", tvl});
        // Still 1, because one of the two files failed, even though the other's recipe was saved.
        QCOMPARE(r.code, 1);
        QCOMPARE(Collection(tvl), QString("Old[Kept] kept[X[Kept]]"));
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // An empty message means that the text is not compared. Code 2 stands for a wrong command
        // line, code 1 for a run that failed on a file.
        QTest::addColumn<QString>("message");
        QTest::newRow("no into") << QStringList{"--import", "a.mmf"} << 2 << "tarvel: --import takes one --into COLLECTION";
        QTest::newRow("no file") << QStringList{"--import", "--into", "c.tvl"} << 2 << "tarvel: --import takes at least one FILE";
        // The two spellings c.tvl and ./c.tvl must be taken for one file although none exists yet,
        // so they have to be matched as paths. The message repeats the spelling used for the
        // argument at fault.
        QTest::newRow("collection is a file") << QStringList{"--import", "a.mmf", "c.tvl", "--into", "./c.tvl"} << 2
                                              << "tarvel: c.tvl is the collection; import other files into it";
        QTest::newRow("unknown encoding") << QStringList{"--import", "a.mmf", "--into", "c.tvl", "--encoding", "klingon"}
                                          << 2 << "tarvel: unknown encoding klingon";
        QTest::newRow("directory") << QStringList{"--import", ".", "--into", "c.tvl"} << 1 << "";
        QTest::newRow("export to its input") << QStringList{"--export-mmf", "c.tvl", "-o", "c.tvl"} << 2
                                             << "tarvel: c.tvl is the collection file; write to another file";
        QTest::newRow("JSON-LD export to its input") << QStringList{"--export-jsonld", "c.tvl", "-o", "./c.tvl"} << 2
                                                     << "tarvel: ./c.tvl is the collection file; write to another file";
        QTest::newRow("JSON-LD export, stray argument") << QStringList{"--export-jsonld", "c.tvl", "x"} << 2
                                                        << "tarvel: unexpected argument x";
        QTest::newRow("export with two encodings")
            << QStringList{"--export-mmf", "c.tvl", "--encoding", "cp1251", "--encoding", "utf-8"} << 2
            << "tarvel: encoding given more than once";
        QTest::newRow("export, unknown encoding") << QStringList{"--export-mmf", "c.tvl", "--encoding", "utf-16"} << 2
                                                  << "tarvel: unknown encoding utf-16";
    }

    // Usage errors are found before anything is read or written.
    void usage()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The rows use relative names, so the process moves into the temporary directory, where a
        // c.tvl made by mistake would appear and be found below.
        QVERIFY(QDir::setCurrent(dir.path()));
        const CliResult r = Run(args);
        QCOMPARE(r.code, code);
        if (!message.isEmpty())
            QVERIFY2(r.err.startsWith((message + "\n").toUtf8()), r.err.constData());
        QVERIFY(!QFile::exists("c.tvl"));
    }

    // export-mmf writes cp1251 when the text fits, UTF-8 when not, or the
    // code page named; export then import gives the recipes back.
    void exportThenImport()
    {
        QTemporaryDir dir;
        const QString tvl = dir.filePath("c.tvl");
        RcpBookList books;
        // The node stays in books, so the test can change it and write the collection again for
        // the second half.
        RecipeNode* recipe = AddRecipe(*AddBook(books, "Супы"), "Щи");
        recipe->m_strIngredients = "500 г капусты\r\n2 шт моркови";
        recipe->m_strMethod = "Варить.";
        WriteCollectionFile(tvl, books);

        CliResult r = Run({"--export-mmf", tvl});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains(CodePage::Named("cp1251")->Encode(u"      Title: Щи\r\n Categories: Супы\r\n")));
        r = Run({"--export-mmf", tvl, "--encoding", "koi8-r", "-o", dir.filePath("out.mmf")});
        QCOMPARE(r.code, 0);
        // Meal-Master columns: the amount is right-aligned in seven places, "    500", then a
        // blank, the unit in two places, "г ", a blank and the name.
        QVERIFY(ReadAll(dir.filePath("out.mmf")).contains(CodePage::Named("koi8-r")->Encode(u"    500 г  капусты")));

        // The emoji has no place in cp1251, so the same export without --encoding now has to come
        // out as UTF-8.
        recipe->m_strName = "Щи 🍲";
        WriteCollectionFile(tvl, books);
        r = Run({"--export-mmf", tvl, "-o", dir.filePath("out.mmf")});
        QCOMPARE(r.code, 0);
        QVERIFY(ReadAll(dir.filePath("out.mmf")).contains("Title: Щи 🍲\r\n"));

        r = Run({"--import", dir.filePath("out.mmf"), "--into", dir.filePath("back.tvl")});
        QCOMPARE(r.code, 0);
        RcpBookList back;
        ReadCollectionFile(dir.filePath("back.tvl"), back);
        // The category line of the export brings the recipe back into a chapter, so it lies in the
        // first chapter of the first book and not in the book itself.
        const Recipe& got = *back.m_pHead->m_chapters.m_pHead->m_recipes.m_pHead;
        QCOMPARE(got.m_strName, recipe->m_strName);
        QCOMPARE(got.m_strIngredients, recipe->m_strIngredients);
        QCOMPARE(got.m_strMethod, recipe->m_strMethod);
        QCOMPARE(got.m_strNotes, QString());
        QVERIFY(got.GetExtras());
        // The category also comes back as a tag, though the recipe first written had none.
        QCOMPARE(got.GetExtras()->m_tags, QStringList{"Супы"});
    }

    // export-jsonld writes to standard output or OUT, in the tree's order;
    // its file imports back into chapters named after the chapters it came
    // from.
    void jsonLdExportThenImport()
    {
        QTemporaryDir dir;
        const QString tvl = dir.filePath("c.tvl");
        RcpBookList books;
        RcpBookNode* book = AddBook(books, "Книга");
        RcpBookNode* chapter = book->m_chapters.InsertNew(nullptr, false);
        chapter->m_strName = "Супы";
        RecipeNode* recipe = AddRecipe(*chapter, "Щи");
        recipe->m_strIngredients = "500 г капусты\r\n2 шт моркови";
        recipe->m_strMethod = "Варить.\r\nПодать.";
        // Added to the book itself, so its category is the book's name: it comes back in a chapter
        // called Книга, after the one for Супы because chapters go out first.
        AddRecipe(*book, "Чай");
        WriteCollectionFile(tvl, books);

        CliResult r = Run({"--export-jsonld", tvl});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("[\n{\"@context\":\"https://schema.org\",\"@type\":\"Recipe\",\"name\":\"Щи\""));
        r = Run({"--export-jsonld", tvl, "-o", dir.filePath("out.json")});
        QCOMPARE(r.code, 0);
        // Standard output and OUT must hold the same bytes.
        QCOMPARE(ReadAll(dir.filePath("out.json")), Run({"--export-jsonld", tvl}).out);

        r = Run({"--import", dir.filePath("out.json"), "--into", dir.filePath("back.tvl")});
        QCOMPARE(r.err, QByteArray("2 recipes imported from 1 files, 0 skipped\n"));
        QCOMPARE(Collection(dir.filePath("back.tvl")), QString("out[Супы[Щи],Книга[Чай]]"));
    }

    // A recipe's picture, caption, tags, servings, times and source go out
    // in the JSON-LD and come back with its import; with --pictures the
    // pictures are files named in image by their way from OUT, never
    // written over another file.
    void jsonLdExtras()
    {
        QTemporaryDir dir;
        const QString tvl = dir.filePath("c.tvl");
        RcpBookList books;
        RecipeNode* recipe = AddRecipe(*AddBook(books, "Супы"), "Щи");
        recipe->m_strIngredients = "капуста";
        // A PNG signature followed by plain text: the tests compare bytes and decode no image.
        const QByteArray png("\x89PNG\r\n\x1A\n picture");
        RcpRecipeExtras extras;
        extras.m_pictures = {RcpPicture::FromBytes("image/png", png, "Готовые"),
                             RcpPicture::FromBytes("image/jpeg", "\xFF\xD8\xFF jpeg")};
        extras.m_tags = QStringList{"постное", "на праздник"};
        extras.m_dServings = 4;
        extras.m_strServingsUnit = "порции";
        extras.m_nPrepMinutes = 90;
        extras.m_nTotalMinutes = 150;
        extras.m_strSource = "https://example.org/shchi";
        recipe->SetExtras(&extras);
        WriteCollectionFile(tvl, books);

        CliResult r = Run({"--export-jsonld", tvl, "-o", dir.filePath("out.json")});
        QCOMPARE(r.code, 0);
        r = Run({"--import", dir.filePath("out.json"), "--into", dir.filePath("back.tvl")});
        QCOMPARE(r.code, 0);
        RcpBookList back;
        ReadCollectionFile(dir.filePath("back.tvl"), back);
        const Recipe& got = *back.m_pHead->m_chapters.m_pHead->m_recipes.m_pHead;
        QVERIFY(got.GetExtras());
        // The chapter's name came back as the first category.
        extras.m_tags.prepend("Супы");
        QCOMPARE(*got.GetExtras(), extras);

        // OUT lies one directory down, so the way from it to the pictures begins with "../".
        QVERIFY(QDir(dir.path()).mkdir("out"));
        r = Run({"--export-jsonld", tvl, "-o", dir.filePath("out/c.json"), "--pictures", dir.filePath("pics")});
        QVERIFY2(r.code == 0, r.err.constData());
        // Files are numbered through the export and named after the recipe; the second picture of
        // the same recipe gets a 2 after the name.
        QCOMPARE(ReadAll(dir.filePath("pics/0001 Щи.png")), png);
        QCOMPARE(ReadAll(dir.filePath("pics/0002 Щи 2.jpg")), QByteArray("\xFF\xD8\xFF jpeg"));
        // In the address a space becomes %20 while Cyrillic stays as it is. A picture with a
        // caption is written as an object, one without as a bare string.
        QVERIFY(ReadAll(dir.filePath("out/c.json"))
                    .contains("\"image\":[{\"@type\":\"ImageObject\",\"url\":\"../pics/0001%20Щи.png\","
                              "\"caption\":\"Готовые\"},\"../pics/0002%20Щи%202.jpg\"]"));
        const QByteArray before = ReadAll(dir.filePath("out/c.json"));
        // The same command again meets its own pictures from the first run. It must stop there and
        // leave the earlier c.json as it was.
        r = Run({"--export-jsonld", tvl, "-o", dir.filePath("out/c.json"), "--pictures", dir.filePath("pics")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("0001 Щи.png exists already; it is not overwritten."), r.err.constData());
        QCOMPARE(ReadAll(dir.filePath("out/c.json")), before);
    }

    void helpNamesTheCommands()
    {
        const CliResult r = Run({"--help"});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("tarvel --import FILE... --into COLLECTION [--encoding NAME]\n"));
        QVERIFY(r.out.contains("tarvel --export-mmf FILE [-o OUT] [--encoding NAME]\n"));
        QVERIFY(r.out.contains("tarvel --export-jsonld FILE [-o OUT] [--pictures DIR]\n"));
    }
};

QTEST_GUILESS_MAIN(TestImportCli)
#include "tst_import_cli.moc"
