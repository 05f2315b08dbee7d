/*
 * Builds a small tree of records, changes it through CollectionEdit and checks that
 * CollectionModel reports each change and still agrees with the records. The model is read by
 * indexes, roles and signals, while ModelLines and RecordLines write out both sides so that whole
 * trees can be compared. Each case gets a fresh set of four objects. They lean on one another,
 * records first, then edit object, model and tester, so they are made in that order and taken down
 * in reverse.
 */
#include "tree/TreeFixtures.h"

#include "model/CollectionEdit.h"
#include "document/CollectionModel.h"

#include <QAbstractItemModelTester>
#include <QGuiApplication>
#include <QLocale>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// The item model of a collection without any view: Qt's model tester
// watches it through every kind of edit, and kept indexes follow their
// records.
//
//   Книга [Супы [Холодные [| Окрошка +1] | Уха], Выпечка [| Пирог +2] | Борщ +2, Щи, Каша -2]
//   Пустая
class TestCollectionModel : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void rowsAndRoles();
    void longNames();
    void editsUnderTheTester();
    void keptIndexesFollowMovesAndSort();
    void removalReportsHeldRecipes();

private:
    QModelIndex Find(const QString& label) const;

    // The order of declaration matters as well: members are destroyed from the last to the first,
    // so the records outlive what refers to them.
    std::unique_ptr<RcpBookList> m_books;
    std::unique_ptr<CollectionEdit> m_edit;
    std::unique_ptr<CollectionModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

// Filled straight into the records, past the edit object, so the model and its tester may only be
// made afterwards. Chapters take the rows before recipes: in Книга, Супы and Выпечка are rows 0
// and 1, then Борщ, Щи and Каша 2 to 4.
void TestCollectionModel::init()
{
    m_books = std::make_unique<RcpBookList>();
    RcpBookNode* book = AddBook(*m_books, QStringLiteral("Книга"));
    RcpBookNode* soups = AddBook(book->m_chapters, QStringLiteral("Супы"));
    RcpBookNode* cold = AddBook(soups->m_chapters, QStringLiteral("Холодные"));
    AddRecipe(*cold, QStringLiteral("Окрошка"), 1);
    AddRecipe(*soups, QStringLiteral("Уха"), 0);
    RcpBookNode* baking = AddBook(book->m_chapters, QStringLiteral("Выпечка"));
    AddRecipe(*baking, QStringLiteral("Пирог"), 2);
    AddRecipe(*book, QStringLiteral("Борщ"), 2);
    AddRecipe(*book, QStringLiteral("Щи"), 0);
    AddRecipe(*book, QStringLiteral("Каша"), -2);
    AddBook(*m_books, QStringLiteral("Пустая"));
    m_edit = std::make_unique<CollectionEdit>(*m_books);
    m_model = std::make_unique<CollectionModel>(*m_edit);
    // In this mode a broken model rule counts as a failure of the running case.
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestCollectionModel::cleanup()
{
    m_tester.reset();
    m_model.reset();
    m_edit.reset();
    m_books.reset();
}

// Searches the whole tree below the top rows and stops at the first exact match, so labels have to
// be unique. Returns an invalid index if there is none. The index holds only until the next edit;
// keep it as a QPersistentModelIndex to use it longer.
QModelIndex TestCollectionModel::Find(const QString& label) const
{
    const QModelIndexList found = m_model->match(m_model->index(0, 0), Qt::DisplayRole, label, 1,
                                                 Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

void TestCollectionModel::rowsAndRoles()
{
    QCOMPARE(ModelLines(*m_model), RecordLines(*m_books));
    QCOMPARE(m_model->rowCount(), 2);
    const QModelIndex book = m_model->index(0, 0);
    QCOMPARE(m_model->rowCount(book), 5);
    QCOMPARE(m_model->index(1, 0, book).data().toString(), QStringLiteral("Выпечка"));
    QCOMPARE(m_model->index(1, 0, book).parent(), book);
    // There is one column, and a row past the last must give an invalid index rather than one that
    // points nowhere.
    QVERIFY(!m_model->index(0, 1, book).isValid());
    QVERIFY(!m_model->index(5, 0, book).isValid());

    struct Case {
        const char* label;
        ItemKind kind;
        int image;
        int selectedImage;
    };
    // A recipe's image is 6 plus the number given to AddRecipe, and its selected image is five
    // higher: Борщ with 2 has 8 and 13, Каша with -2 has 4 and 9. Books and chapters use one image
    // for both states.
    for (const Case& c : {Case{"Книга", itemBook, 0, 0}, Case{"Супы", itemChapter, 1, 1},
                          Case{"Холодные", itemChapter, 1, 1}, Case{"Борщ", itemRecipe, 8, 13},
                          Case{"Окрошка", itemRecipe, 7, 12}, Case{"Щи", itemRecipe, 6, 11},
                          Case{"Каша", itemRecipe, 4, 9}}) {
        const QModelIndex index = Find(QString::fromUtf8(c.label));
        QVERIFY2(index.isValid(), c.label);
        QCOMPARE(index.data(KindRole).toInt(), int(c.kind));
        QCOMPARE(index.data(ImageRole).toInt(), c.image);
        QCOMPARE(index.data(SelectedImageRole).toInt(), c.selectedImage);
        QVERIFY(!index.data(Qt::DecorationRole).value<QIcon>().isNull());
        QVERIFY(index.flags() & Qt::ItemIsEditable);
    }
    const QModelIndex borsch = Find("Борщ");
    // From index to record and back again must lead to the same place; asking a recipe's index for
    // a book gives null.
    QCOMPARE(CollectionModel::RecipeRecord(borsch), m_books->m_pHead->m_recipes.m_pHead);
    QCOMPARE(m_model->IndexOfRecipe(m_books->m_pHead->m_recipes.m_pHead), borsch);
    QCOMPARE(m_model->IndexOfBook(m_books->m_pHead), m_model->index(0, 0));
    QCOMPARE(CollectionModel::BookRecord(borsch), nullptr);
}

void TestCollectionModel::longNames()
{
    // The model cuts the name to 255 characters for display and for editing alike, while the
    // record keeps all 300.
    const QString longName(300, QChar(u'Ж'));
    m_edit->Rename(m_edit->Root(), 1, longName);
    const QModelIndex empty = m_model->index(1, 0);
    QCOMPARE(empty.data().toString(), QString(255, QChar(u'Ж')));
    QCOMPARE(empty.data(Qt::EditRole).toString(), QString(255, QChar(u'Ж')));
    QCOMPARE(CollectionModel::BookRecord(empty)->m_strName, longName);
}

void TestCollectionModel::editsUnderTheTester()
{
    // The tester checks every signal against the rows before and after.
    const QLocale saved;
    // Sorting Russian names depends on the default locale, so it is fixed here. The guard puts the
    // old one back even when a failed check leaves the function early.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(m_model.get(), &QAbstractItemModel::rowsMoved);
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy layout(m_model.get(), &QAbstractItemModel::layoutChanged);

    // The row numbers below are those at the moment of each call, so adding, dropping or
    // reordering an edit shifts what the later ones act on.
    CollectionFolder& root = m_edit->Root();
    CollectionFolder& book = *root.ChapterAt(0);
    QVERIFY(m_edit->AddBook(QStringLiteral("Book")));
    // The new chapter goes after the two existing ones, which makes it ChapterAt(2) and pushes the
    // recipes down a row.
    QVERIFY(m_edit->AddChapter(book, QStringLiteral("Chapter")));
    Recipe recipe;
    recipe.m_strName = QStringLiteral("Блины");
    QVERIFY(m_edit->AddRecipe(*book.ChapterAt(2), recipe));
    // The target row is counted before the move: 6 is the end of six rows, and Щи lands in row 5.
    QVERIFY(m_edit->MoveRow(book, 4, book, 6));                       // Щи after Каша
    QVERIFY(m_edit->MoveRow(book, 0, *root.ChapterAt(1), 0));         // Супы into Пустая
    QVERIFY(m_edit->MoveRow(book, 3, *root.ChapterAt(1)->ChapterAt(0), 2));  // Борщ into Супы
    QVERIFY(m_edit->Rename(book, 0, QStringLiteral("Пироги")));
    QVERIFY(m_edit->ChangeRecipe(book, 2, recipe));
    QVERIFY(m_edit->Sort(book));
    // Пустая goes with everything moved into it, yet this is one removal, not one for each record.
    QVERIFY(m_edit->Delete(root, 1));
    QVERIFY(m_edit->Delete(book, book.RowCount() - 1));
    m_edit->Reset();

    // Three additions, two deletions, three moves, a rename and a changed recipe, and one sort.
    // Reset adds to none of these counts.
    QCOMPARE(inserted.count(), 3);
    QCOMPARE(removed.count(), 2);
    QCOMPARE(moved.count(), 3);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(layout.count(), 1);
    QCOMPARE(ModelLines(*m_model), RecordLines(*m_books));
    QVERIFY(!m_model->IsChanging());
}

void TestCollectionModel::keptIndexesFollowMovesAndSort()
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    // Persistent indexes are updated by Qt only from what the model announces, so a wrong or
    // missing announcement shows up here as a wrong row or parent.
    const QPersistentModelIndex kasha = Find("Каша");
    const QPersistentModelIndex cold = Find("Холодные");
    const QPersistentModelIndex okroshka = Find("Окрошка");
    const QPersistentModelIndex soups = Find("Супы");
    CollectionFolder& book = *m_edit->Root().ChapterAt(0);

    // Супы after Выпечка: its rows below are untouched.
    QVERIFY(m_edit->MoveRow(book, 0, book, 2));
    // Moved to before row 2, and row 0 closes up behind it, so Супы ends in row 1.
    QCOMPARE(soups.row(), 1);
    QCOMPARE(cold.parent(), QModelIndex(soups));
    QCOMPARE(okroshka.data().toString(), QStringLiteral("Окрошка"));

    // Sorting the book puts Каша before Щи and Выпечка stays first.
    QVERIFY(m_edit->Sort(book));
    QCOMPARE(kasha.data().toString(), QStringLiteral("Каша"));
    // Chapters and recipes are sorted apart: Выпечка, Супы, then Борщ, Каша, Щи, so Каша goes from
    // row 4 to 3.
    QCOMPARE(kasha.row(), 3);
    QCOMPARE(soups.row(), 1);
    QCOMPARE(okroshka.parent(), QModelIndex(cold));

    // A deleted row leaves no index behind.
    QVERIFY(m_edit->Delete(book, 1));
    // Окрошка lies two levels below the deleted row and its index must go as well, while Каша only
    // moves up.
    QVERIFY(!soups.isValid());
    QVERIFY(!okroshka.isValid());
    QVERIFY(kasha.isValid());
    QCOMPARE(ModelLines(*m_model), RecordLines(*m_books));
}

void TestCollectionModel::removalReportsHeldRecipes()
{
    // The document forgets its current recipe from this report, while the
    // record is still there.
    const RecipeNode* okroshka = CollectionModel::RecipeRecord(Find("Окрошка"));
    // Set anew by every removal, so it tells of the latest one only.
    bool held = false;
    connect(m_model.get(), &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [&](const QModelIndex& parent, int first, int last) {
                held = m_model->RowsHold(parent, first, last, okroshka);
            });
    // Row 1 is Выпечка, which does not contain Окрошка.
    QVERIFY(m_edit->Delete(*m_edit->Root().ChapterAt(0), 1));
    QVERIFY(!held);
    // Окрошка is three levels below the deleted book, so RowsHold has to look through whole
    // branches. The pointer to its record must not be followed after this call.
    QVERIFY(m_edit->Delete(m_edit->Root(), 0));
    QVERIFY(held);
}

QTEST_MAIN(TestCollectionModel)
#include "tst_collection_model.moc"
