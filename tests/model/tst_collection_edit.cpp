/*
 * Runs edits on a small tree of books, chapters and recipes and checks each from three sides: the
 * records themselves, the calls an observer receives, and the folder tree that mirrors the
 * records. init builds the records first, then the CollectionEdit over them, then attaches a
 * Recorder that turns the calls into lines of text. Folders are named by paths of row numbers,
 * which PathOf writes and FolderAt reads. A table covers the single edits, and separate tests
 * cover ownership, lookups, sorting, rebuilding and the extras.
 */
#include "ModelFixtures.h"

#include "model/CollectionEdit.h"

#include <QLocale>
#include <QScopeGuard>

#include <memory>

namespace {

// Climbs from the folder to the root and puts each row number in front, so the second chapter of
// the first book gives "/0/1". The root has no row of its own and gives "/".
QString PathOf(const CollectionFolder& folder)
{
    QStringList rows;
    for (const CollectionFolder* f = &folder; !f->IsRoot(); f = f->m_pParent)
        rows.prepend(QString::number(f->m_nRow));
    return '/' + rows.join('/');
}

// Chapters and recipes share one row numbering, chapters first. ChapterAt and RecipeAt return null
// for a row of the other kind, so asking both in turn finds the name; "?" marks a row that is
// neither.
QString NameAt(const CollectionFolder& parent, int row)
{
    if (const CollectionFolder* chapter = parent.ChapterAt(row))
        return chapter->m_pBook->m_strName;
    if (const RecipeNode* recipe = parent.RecipeAt(row))
        return recipe->m_strName;
    return QStringLiteral("?");
}

// Writes down what the edits report, with the names the rows have while
// they are reported, and checks that every Begin has its End.
class Recorder : public CollectionObserver
{
public:
    // The new rows have no names yet, so only the place is kept here and EndInsertRows reads the
    // names. The folder pointer has to stay valid until then.
    void BeginInsertRows(const CollectionFolder& parent, int first, int last) override
    {
        Open(QStringLiteral("insert"));
        m_pParent = &parent;
        m_nFirst = first;
        m_nLast = last;
        m_nCountBefore = parent.RowCount();
    }
    void EndInsertRows() override
    {
        QStringList names;
        for (int row = m_nFirst; row <= m_nLast; ++row)
            names << NameAt(*m_pParent, row);
        // The folder must have grown by exactly the rows announced: one chapter put at row 2 of
        // five rows has first and last 2, so 5 + 2 - 2 + 1 = 6 are expected. Otherwise the line
        // gets a mark that no expected log contains.
        const bool counted = m_pParent->RowCount() == m_nCountBefore + m_nLast - m_nFirst + 1;
        Close(QStringLiteral("insert"), QStringLiteral("insert %1 %2 %3%4")
                                            .arg(PathOf(*m_pParent)).arg(m_nFirst).arg(names.join(','),
                                                 counted ? QString() : QStringLiteral(" (count!)")));
    }
    // The opposite of an insert: the names have to be read now, because the rows are gone when
    // EndRemoveRows comes.
    void BeginRemoveRows(const CollectionFolder& parent, int first, int last) override
    {
        Open(QStringLiteral("remove"));
        QStringList names;
        for (int row = first; row <= last; ++row)
            names << NameAt(parent, row);
        m_strPending = QStringLiteral("remove %1 %2 %3").arg(PathOf(parent)).arg(first).arg(names.join(','));
    }
    void EndRemoveRows() override { Close(QStringLiteral("remove"), m_strPending); }
    // The line is composed before anything moves, so the row, the name and the destination all
    // refer to the old order.
    void BeginMoveRow(const CollectionFolder& from, int row, const CollectionFolder& to, int destination) override
    {
        Open(QStringLiteral("move"));
        m_strPending = QStringLiteral("move %1 %2 %3 -> %4 %5")
                           .arg(PathOf(from)).arg(row).arg(NameAt(from, row), PathOf(to)).arg(destination);
    }
    void EndMoveRow() override { Close(QStringLiteral("move"), m_strPending); }
    // A change has no Begin and End, so it is logged at once. The expected logs hold the new name,
    // which means the record must be changed before it is reported.
    void RowChanged(const CollectionFolder& parent, int row) override
    {
        log << QStringLiteral("changed %1 %2 %3").arg(PathOf(parent)).arg(row).arg(NameAt(parent, row));
    }
    void BeginRearrange(const CollectionFolder& folder) override
    {
        Open(QStringLiteral("rearrange"));
        m_strPending = QStringLiteral("rearrange %1").arg(PathOf(folder));
    }
    // The folder passed here is not looked at; the line logged is the one BeginRearrange composed.
    void EndRearrange(const CollectionFolder&) override { Close(QStringLiteral("rearrange"), m_strPending); }
    void BeginReset() override { Open(QStringLiteral("reset")); }
    void EndReset() override { Close(QStringLiteral("reset"), QStringLiteral("reset")); }

    QStringList log;

private:
    // A Begin inside another one adds a line of its own, which makes the comparison with the
    // expected log fail. The inner edit then replaces the outer one as the open edit, so the outer
    // End is reported as unmatched too.
    void Open(const QString& what)
    {
        if (!m_strOpen.isEmpty())
            log << QStringLiteral("nested %1 in %2").arg(what, m_strOpen);
        m_strOpen = what;
    }
    void Close(const QString& what, const QString& line)
    {
        // The prepared line is logged only if this kind of edit is the one that is open, so an End
        // without its Begin cannot look like a finished edit.
        log << (m_strOpen == what ? line : QStringLiteral("unmatched end of %1").arg(what));
        m_strOpen.clear();
    }

    // The kind of edit between its Begin and End; empty when none is open.
    QString m_strOpen;
    // The line composed in a Begin call and logged by the matching End. Inserts do not use it, as
    // they compose theirs at the end.
    QString m_strPending;
    // This and the three numbers below describe the insert in progress and mean nothing outside
    // one.
    const CollectionFolder* m_pParent = nullptr;
    int m_nFirst = 0;
    int m_nLast = 0;
    int m_nCountBefore = 0;
};

} // namespace

// The edits on a small collection: the records afterwards (as the list tests
// print them), what the observer heard, and the arrays still mirroring the
// records.
//
//   Книга [Супы [Холодные [| Окрошка] | Уха], Выпечка [| Пирог] | Борщ, Щи, Каша]
//   Пустая []
class TestCollectionEdit : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each test function and around each row of a data
    // table, so each case starts from the same collection.
    void init();
    void cleanup();
    void builtFromRecords();
    void edits_data();
    void edits();
    void takeAndInsertElsewhere();
    void rowOfRecipe();
    void rowHolds();
    void sortKeepsFolders();
    void reset();
    void extrasApartFromTexts();

private:
    CollectionFolder* FolderAt(const QString& path);

    // Declared before m_edit, which is built on these records, so that it is also destroyed after
    // it.
    std::unique_ptr<RcpBookList> m_books;
    std::unique_ptr<CollectionEdit> m_edit;
    Recorder m_recorder;
};

void TestCollectionEdit::init()
{
    m_books = std::make_unique<RcpBookList>();
    // The rows of this book, which the paths and numbers in the tests rely on, become 0 Супы, 1
    // Выпечка, 2 Борщ, 3 Щи and 4 Каша: the chapters first, then the recipes, each in the order
    // added.
    RcpBookNode* book = AddBook(*m_books, QStringLiteral("Книга"));
    RcpBookNode* soups = AddBook(book->m_chapters, QStringLiteral("Супы"));
    RcpBookNode* cold = AddBook(soups->m_chapters, QStringLiteral("Холодные"));
    AddRecipe(*cold, QStringLiteral("Окрошка"), 1);
    AddRecipe(*soups, QStringLiteral("Уха"));
    RcpBookNode* baking = AddBook(book->m_chapters, QStringLiteral("Выпечка"));
    AddRecipe(*baking, QStringLiteral("Пирог"), 2);
    AddRecipe(*book, QStringLiteral("Борщ"), 2);
    AddRecipe(*book, QStringLiteral("Щи"));
    AddRecipe(*book, QStringLiteral("Каша"), -2);
    AddBook(*m_books, QStringLiteral("Пустая"));
    // The folders are built from the records present at this moment, so this has to come after the
    // last record is added.
    m_edit = std::make_unique<CollectionEdit>(*m_books);
    // The recorder belongs to the test object and is shared by all cases, so lines of the previous
    // case have to go.
    m_recorder.log.clear();
    m_edit->SetObserver(&m_recorder);
}

void TestCollectionEdit::cleanup()
{
    // The edits refer to the records, so they are released before them.
    m_edit.reset();
    m_books.reset();
}

CollectionFolder* TestCollectionEdit::FolderAt(const QString& path)
{
    CollectionFolder* folder = &m_edit->Root();
    // Empty parts are skipped, so "/" has no steps and gives the root.
    for (const QString& row : path.split('/', Qt::SkipEmptyParts)) {
        // A row that is no chapter gives null, and the null is carried through the remaining steps
        // instead of being followed.
        folder = folder ? folder->ChapterAt(row.toInt()) : nullptr;
    }
    return folder;
}

void TestCollectionEdit::builtFromRecords()
{
    QVERIFY(m_edit->MatchesRecords());
    const CollectionFolder& root = m_edit->Root();
    QCOMPARE(root.RowCount(), 2);
    const CollectionFolder* book = root.ChapterAt(0);
    QCOMPARE(book->RowCount(), 5);
    QCOMPARE(book->ChapterAt(1)->m_pBook->m_strName, QStringLiteral("Выпечка"));
    QCOMPARE(book->ChapterAt(1)->m_nRow, 1);
    QCOMPARE(book->RecipeAt(2)->m_strName, QStringLiteral("Борщ"));
    // Row 1 is a chapter and row 2 a recipe, so each lookup refuses the other's row rather than
    // counting from its own first item.
    QCOMPARE(book->RecipeAt(1), nullptr);
    QCOMPARE(book->ChapterAt(2), nullptr);
    QCOMPARE(m_edit->FolderOf(book->m_pBook), book);
    QCOMPARE(FolderAt("/0/0/0")->m_pBook->m_strName, QStringLiteral("Холодные"));
}

void TestCollectionEdit::edits_data()
{
    // Not each operation uses each column: the adding ones ignore row, only a move reads
    // destination, and the unused ones are filled with 0 or an empty string.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("to");   // a name, or the folder of a move
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QString>("records");
    QTest::addColumn<QStringList>("log");

    // The untouched collection, expected after each refused edit together with an empty log.
    const char* same = "Книга[Супы[Холодные[|Окрошка:1]|Уха],Выпечка[|Пирог:2]|Борщ:2,Щи,Каша:-2] Пустая[|]";
    const auto row = [](const char* name, const char* op, const char* path, int r, const char* to, int d, bool done,
                        const char* records, const QStringList& log) {
        QTest::newRow(name) << op << path << r << QString::fromUtf8(to) << d << done << QString::fromUtf8(records)
                            << log;
    };
    row("add book", "addBook", "/", 0, "Book", 0, true,
        "Книга[Супы[Холодные[|Окрошка:1]|Уха],Выпечка[|Пирог:2]|Борщ:2,Щи,Каша:-2] Пустая[|] Book[|]",
        {"insert / 2 Book"});
    // The two chapters hold rows 0 and 1, so the new one gets row 2 and the recipes move down by
    // one.
    row("add chapter: after the chapters, before the recipes", "addChapter", "/0", 0, "Chapter", 0, true,
        "Книга[Супы[Холодные[|Окрошка:1]|Уха],Выпечка[|Пирог:2],Chapter[|]|Борщ:2,Щи,Каша:-2] Пустая[|]",
        {"insert /0 2 Chapter"});
    row("add chapter: empty book", "addChapter", "/1", 0, "Chapter", 0, true,
        "Книга[Супы[Холодные[|Окрошка:1]|Уха],Выпечка[|Пирог:2]|Борщ:2,Щи,Каша:-2] Пустая[Chapter[|]|]",
        {"insert /1 0 Chapter"});
    row("add chapter: not at the root", "addChapter", "/", 0, "Chapter", 0, false, same, QStringList());
    // The 1 after the new name is the rating that edits() gives to each recipe it adds or changes.
    row("add recipe: at the end", "addRecipe", "/0/0", 0, "Лапша", 0, true,
        "Книга[Супы[Холодные[|Окрошка:1]|Уха,Лапша:1],Выпечка[|Пирог:2]|Борщ:2,Щи,Каша:-2] Пустая[|]",
        {"insert /0/0 2 Лапша"});
    row("add recipe: not at the root", "addRecipe", "/", 0, "Лапша", 0, false, same, QStringList());
    row("delete recipe", "delete", "/0", 3, "", 0, true,
        "Книга[Супы[Холодные[|Окрошка:1]|Уха],Выпечка[|Пирог:2]|Борщ:2,Каша:-2] Пустая[|]",
        {"remove /0 3 Щи"});
    row("delete nested chapter", "delete", "/0", 0, "", 0, true,
        "Книга[Выпечка[|Пирог:2]|Борщ:2,Щи,Каша:-2] Пустая[|]", {"remove /0 0 Супы"});
    row("delete book", "delete", "/", 0, "", 0, true, "Пустая[|]", {"remove / 0 Книга"});
    row("delete: no such row", "delete", "/0", 5, "", 0, false, same, QStringList());
    // The destination is a gap counted before the row is taken out: 5 lies behind Каша in row 4,
    // and once Щи has left row 3 it ends up in row 4.
    row("move recipe up: after its neighbour", "move", "/0", 3, "/0", 5, true,
        "Книга[Супы[Холодные[|Окрошка:1]|Уха],Выпечка[|Пирог:2]|Борщ:2,Каша:-2,Щи] Пустая[|]",
        {"move /0 3 Щи -> /0 5"});
    row("move recipe to the first recipe place", "move", "/0", 4, "/0", 2, true,
        "Книга[Супы[Холодные[|Окрошка:1]|Уха],Выпечка[|Пирог:2]|Каша:-2,Борщ:2,Щи] Пустая[|]",
        {"move /0 4 Каша -> /0 2"});
    // Gap 4 is directly behind row 3, so nothing would change; the move is refused and the
    // observer hears nothing.
    row("move recipe: in place", "move", "/0", 3, "/0", 4, false, same, QStringList());
    // Gap 1 lies between the two chapters, and a recipe may only go behind the last of them, at 2
    // or later.
    row("move recipe: among the chapters", "move", "/0", 3, "/0", 1, false, same, QStringList());
    row("move recipe into another chapter", "move", "/0", 2, "/0/1", 0, true,
        "Книга[Супы[Холодные[|Окрошка:1]|Уха],Выпечка[|Борщ:2,Пирог:2]|Щи,Каша:-2] Пустая[|]",
        {"move /0 2 Борщ -> /0/1 0"});
    // Folder /0 has five rows, so 5 is the gap after the last one.
    row("move recipe: to the end elsewhere", "move", "/0/0/0", 0, "/0", 5, true,
        "Книга[Супы[Холодные[|]|Уха],Выпечка[|Пирог:2]|Борщ:2,Щи,Каша:-2,Окрошка:1] Пустая[|]",
        {"move /0/0/0 0 Окрошка -> /0 5"});
    row("move recipe: not to the root", "move", "/0", 2, "/", 2, false, same, QStringList());
    row("move chapter down", "move", "/0", 0, "/0", 2, true,
        "Книга[Выпечка[|Пирог:2],Супы[Холодные[|Окрошка:1]|Уха]|Борщ:2,Щи,Каша:-2] Пустая[|]",
        {"move /0 0 Супы -> /0 2"});
    // Chapters may go to gaps 0 to 2 here; 3 is already behind the first recipe.
    row("move chapter: among the recipes", "move", "/0", 0, "/0", 3, false, same, QStringList());
    row("move chapter into a book", "move", "/0/0", 0, "/1", 0, true,
        "Книга[Супы[|Уха],Выпечка[|Пирог:2]|Борщ:2,Щи,Каша:-2] Пустая[Холодные[|Окрошка:1]|]",
        {"move /0/0 0 Холодные -> /1 0"});
    // The row being moved is Супы, which is folder /0/0. This case aims at Холодные inside it and
    // the next one at Супы itself; either would make the branch its own ancestor and cut it off
    // from the root.
    row("move chapter into itself", "move", "/0", 0, "/0/0/0", 0, false, same, QStringList());
    row("move chapter into its own chapter", "move", "/0", 0, "/0/0", 0, false, same, QStringList());
    row("move book down", "move", "/", 0, "/", 2, true,
        "Пустая[|] Книга[Супы[Холодные[|Окрошка:1]|Уха],Выпечка[|Пирог:2]|Борщ:2,Щи,Каша:-2]",
        {"move / 0 Книга -> / 2"});
    row("rename chapter", "rename", "/0", 1, "Пироги", 0, true,
        "Книга[Супы[Холодные[|Окрошка:1]|Уха],Пироги[|Пирог:2]|Борщ:2,Щи,Каша:-2] Пустая[|]",
        {"changed /0 1 Пироги"});
    row("rename recipe, blanks kept", "rename", "/0", 2, "  Борщ", 0, true,
        "Книга[Супы[Холодные[|Окрошка:1]|Уха],Выпечка[|Пирог:2]|  Борщ:2,Щи,Каша:-2] Пустая[|]",
        {"changed /0 2   Борщ"});
    row("rename: no such row", "rename", "/1", 0, "x", 0, false, same, QStringList());
    // The rating changes along with the name, so Щи without a rating becomes one with 1.
    row("change recipe", "change", "/0", 3, "Щи суточные", 0, true,
        "Книга[Супы[Холодные[|Окрошка:1]|Уха],Выпечка[|Пирог:2]|Борщ:2,Щи суточные:1,Каша:-2] Пустая[|]",
        {"changed /0 3 Щи суточные"});
    row("change: a chapter is no recipe", "change", "/0", 0, "x", 0, false, same, QStringList());
    // Chapters and recipes are sorted apart, so the chapters stay in front: Выпечка before Супы,
    // then Борщ, Каша, Щи. The whole reordering is reported as one rearrangement, not as single
    // moves.
    row("sort", "sort", "/0", 0, "", 0, true,
        "Книга[Выпечка[|Пирог:2],Супы[Холодные[|Окрошка:1]|Уха]|Борщ:2,Каша:-2,Щи] Пустая[|]",
        {"rearrange /0"});
    row("sort: not the root", "sort", "/", 0, "", 0, false, same, QStringList());
}

void TestCollectionEdit::edits()
{
    QFETCH(QString, op);
    QFETCH(QString, path);
    QFETCH(int, row);
    QFETCH(QString, to);
    QFETCH(int, destination);
    QFETCH(bool, done);
    QFETCH(QString, records);
    QFETCH(QStringList, log);
    // A default-constructed QLocale is a copy of the current default, which is what the guard puts
    // back.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The checks below return from the function when they fail, so the locale is restored by a
    // guard and not by a last line that might not be reached.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });

    CollectionFolder* folder = FolderAt(path);
    // A mistyped path in the table stops the case here, before the folder is dereferenced.
    QVERIFY(folder);
    bool result = false;
    if (op == "addBook") {
        result = m_edit->AddBook(to) != nullptr;
    } else if (op == "addChapter") {
        result = m_edit->AddChapter(*folder, to) != nullptr;
    } else if (op == "addRecipe") {
        Recipe recipe;
        recipe.m_strName = to;
        recipe.m_nRating = 1;
        result = m_edit->AddRecipe(*folder, recipe) != nullptr;
    } else if (op == "delete") {
        result = m_edit->Delete(*folder, row);
    } else if (op == "move") {
        CollectionFolder* target = FolderAt(to);
        QVERIFY(target);
        result = m_edit->MoveRow(*folder, row, *target, destination);
    } else if (op == "rename") {
        result = m_edit->Rename(*folder, row, to);
    } else if (op == "change") {
        Recipe recipe;
        recipe.m_strName = to;
        recipe.m_nRating = 1;
        result = m_edit->ChangeRecipe(*folder, row, recipe);
    } else if (op == "sort") {
        result = m_edit->Sort(*folder);
    }

    // The same checks follow each operation, done or refused: a refused edit must leave the
    // records and the log alone and still keep the folders in step.
    QCOMPARE(result, done);
    QCOMPARE(Dump(*m_books), records);
    QCOMPARE(m_recorder.log, log);
    QVERIFY(m_edit->MatchesRecords());
    QVERIFY(ListIsSound(*m_books));
}

void TestCollectionEdit::takeAndInsertElsewhere()
{
    // What a cut and paste does: the branch leaves one place whole and
    // comes back at another, the same records.
    CollectionFolder* book = FolderAt("/0");
    // Kept as a plain pointer to compare identity later, when the owning pointer has been moved
    // away.
    RcpBookNode* soupsRecord = book->ChapterAt(0)->m_pBook;
    // Ownership passes to the caller with the whole branch, including Холодные and its recipe. The
    // record has no owner list while it is out, and no folder stands for it.
    std::unique_ptr<RcpBookNode> soups = m_edit->TakeBranch(*book, 0);
    QCOMPARE(soups.get(), soupsRecord);
    QCOMPARE(soups->m_pOwner, nullptr);
    QVERIFY(!m_edit->FolderOf(soupsRecord));
    QVERIFY(m_edit->MatchesRecords());

    CollectionFolder* empty = FolderAt("/1");
    // The insert takes the ownership back and returns the same record, so pointers to it stay good
    // across a cut and paste.
    QCOMPARE(m_edit->InsertBranch(*empty, 0, std::move(soups)), soupsRecord);
    QCOMPARE(m_edit->FolderOf(soupsRecord), empty->ChapterAt(0));
    QCOMPARE(empty->ChapterAt(0)->ChapterAt(0)->RecipeAt(0)->m_strName, QStringLiteral("Окрошка"));

    // A recipe goes before the first recipe; a book goes first at the root.
    std::unique_ptr<RecipeNode> kasha = m_edit->TakeRecipe(*book, book->RowCount() - 1);
    // With Супы gone the book has four rows, so the last one, Каша, was taken from row 3, as the
    // log below confirms.
    QVERIFY(kasha);
    // Position 0 is asked for, but Выпечка comes first, so the recipe lands in row 1, the first
    // place open to recipes.
    QVERIFY(m_edit->InsertRecipe(*book, 0, std::move(kasha)));
    auto newBook = std::make_unique<RcpBookNode>();
    newBook->m_strName = QStringLiteral("Новая");
    QVERIFY(m_edit->InsertBranch(m_edit->Root(), 0, std::move(newBook)));

    // Refused: a record still in a list, a place past the end, a recipe at the root.
    QVERIFY(!m_edit->InsertRecipe(m_edit->Root(), 0, std::make_unique<RecipeNode>()));
    QVERIFY(!m_edit->InsertRecipe(*book, 9, std::make_unique<RecipeNode>()));
    // The book now holds Выпечка, Каша, Борщ and Щи: row 0 is a chapter and cannot be taken as a
    // recipe, and row 3 is a recipe and cannot be taken as a branch.
    QVERIFY(!m_edit->TakeRecipe(*book, 0));
    QVERIFY(!m_edit->TakeBranch(*book, 3));

    QCOMPARE(Dump(*m_books), QStringLiteral("Новая[|] Книга[Выпечка[|Пирог:2]|Каша:-2,Борщ:2,Щи] "
                                            "Пустая[Супы[Холодные[|Окрошка:1]|Уха]|]"));
    // Five edits, five lines: the refused calls above must not have told the observer anything.
    QCOMPARE(m_recorder.log, (QStringList{"remove /0 0 Супы", "insert /1 0 Супы", "remove /0 3 Каша",
                                          "insert /0 1 Каша", "insert / 0 Новая"}));
    QVERIFY(m_edit->MatchesRecords());
}

void TestCollectionEdit::rowOfRecipe()
{
    CollectionFolder* parent = nullptr;
    const RecipeNode* pie = FolderAt("/0/1")->RecipeAt(0);
    QCOMPARE(m_edit->RowOf(pie, &parent), 0);
    QCOMPARE(parent, FolderAt("/0/1"));
    // Rows count the chapters too: Каша is the third recipe behind two chapters, so its row is 2 +
    // 2 = 4.
    const RecipeNode* kasha = FolderAt("/0")->RecipeAt(4);
    QCOMPARE(m_edit->RowOf(kasha, &parent), 4);
    RecipeNode stranger;
    // A recipe that is in no folder gives -1 and also clears the parent, so the folder of the
    // previous lookup cannot be mistaken for its own.
    QCOMPARE(m_edit->RowOf(&stranger, &parent), -1);
    QCOMPARE(parent, nullptr);
    // The caller may pass null for the parent when only the row matters.
    QCOMPARE(m_edit->RowOf(nullptr, nullptr), -1);
}

void TestCollectionEdit::rowHolds()
{
    const CollectionFolder* book = FolderAt("/0");
    const RecipeNode* okroshka = FolderAt("/0/0/0")->RecipeAt(0);
    // The recipe lies three folders below this row, so the test has to look through the whole
    // branch and not only at direct children.
    QVERIFY(CollectionEdit::RowHolds(m_edit->Root(), 0, okroshka));
    QVERIFY(CollectionEdit::RowHolds(*book, 0, okroshka));
    QVERIFY(!CollectionEdit::RowHolds(*book, 1, okroshka));
    // Row 2 is another recipe. A recipe row holds nothing but itself, as the next check shows.
    QVERIFY(!CollectionEdit::RowHolds(*book, 2, okroshka));
    QVERIFY(CollectionEdit::RowHolds(*book, 2, book->RecipeAt(2)));
    QVERIFY(!CollectionEdit::RowHolds(*book, 0, nullptr));
}

void TestCollectionEdit::sortKeepsFolders()
{
    // The same folder objects in the new order: whoever keeps a folder (an
    // item model's indexes) still finds it.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    CollectionFolder* book = FolderAt("/0");
    CollectionFolder* soups = book->ChapterAt(0);
    CollectionFolder* baking = book->ChapterAt(1);
    QVERIFY(m_edit->Sort(*book));
    // Pointers are compared and not names: folders built anew with the right names would fail
    // here.
    QCOMPARE(book->ChapterAt(0), baking);
    QCOMPARE(book->ChapterAt(1), soups);
    // Each folder stores its own row number, so a sort has to renumber the folders it reorders.
    QCOMPARE(soups->m_nRow, 1);
    QCOMPARE(baking->m_nRow, 0);
    QVERIFY(m_edit->MatchesRecords());
}

void TestCollectionEdit::reset()
{
    // The records replaced behind the edits' back (read again): built anew.
    m_books->DeleteAll();
    AddRecipe(*AddBook(*m_books, QStringLiteral("Другая")), QStringLiteral("Суп"));
    // The folders still stand for the deleted records until Reset is called.
    QVERIFY(!m_edit->MatchesRecords());
    m_edit->Reset();
    QVERIFY(m_edit->MatchesRecords());
    // One reset is all the observer hears; the rows built anew are not reported one by one.
    QCOMPARE(m_recorder.log, QStringList{"reset"});
    QCOMPARE(m_edit->Root().ChapterAt(0)->RecipeAt(0)->m_strName, QStringLiteral("Суп"));
}

void TestCollectionEdit::extrasApartFromTexts()
{
    // The sheet's change of the four texts leaves the extras be; a change of
    // the extras leaves the texts be; both are told as a changed row.
    CollectionFolder* book = FolderAt("/0");
    RcpRecipeExtras extras;
    extras.m_tags << QStringLiteral("постное");
    extras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/png"), "png"));
    // Passed by pointer because null has a meaning of its own here: it removes the extras, as
    // shown further down.
    QVERIFY(m_edit->ChangeRecipeExtras(*book, 2, &extras));
    Recipe texts;
    texts.m_strName = QStringLiteral("Борщ украинский");
    // This recipe carries no extras, yet those set before must survive, since ChangeRecipe does
    // not copy their absence.
    QVERIFY(m_edit->ChangeRecipe(*book, 2, texts));
    const RecipeNode* borscht = book->RecipeAt(2);
    QCOMPARE(borscht->m_strName, QStringLiteral("Борщ украинский"));
    QVERIFY(borscht->GetExtras() && *borscht->GetExtras() == extras);
    RcpBookExtras description;
    description.m_strDescription = QStringLiteral("Первые блюда");
    QVERIFY(m_edit->ChangeBookExtras(*book, 0, &description));
    QCOMPARE(book->ChapterAt(0)->m_pBook->GetExtras()->m_strDescription, description.m_strDescription);
    // Empty extras take the block away; a recipe row is no book row.
    QVERIFY(m_edit->ChangeRecipeExtras(*book, 2, nullptr));
    // Only the extras went; the record is the same one, so the pointer taken earlier still serves.
    QCOMPARE(borscht->GetExtras(), nullptr);
    QVERIFY(!m_edit->ChangeBookExtras(*book, 2, &description));
    QVERIFY(!m_edit->ChangeRecipeExtras(*book, 0, &extras));
    // The four are the extras, the texts, the description of Супы and the removal; the two refused
    // calls add nothing.
    QCOMPARE(m_recorder.log.size(), 4);
}

// No application object is created, as the test needs none. The include below brings in the code
// moc generates for the Q_OBJECT class defined in this source.
QTEST_APPLESS_MAIN(TestCollectionEdit)
#include "tst_collection_edit.moc"
