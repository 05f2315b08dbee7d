/*
 * Drives the filter over a real tree pane in a shown window and checks what a user would see: the
 * rows, whether they are expanded, the count text, and which of the two views is visible. init()
 * builds a new document with a fixed collection, so the expected rows depend on the labels and the
 * order set there. A test types through Type(), reads the filter's view through ResultLines() and
 * finds rows of the pane itself through Item(). Filtering can finish later than the call that
 * starts it, so rows expected after an edit of the collection are waited for with QTRY_COMPARE.
 */
#include "tree/TreeFixtures.h"

#include "document/CollectionModel.h"
#include "document/TarvelDoc.h"
#include "settings/AppSettings.h"
#include "tree/LeftView.h"
#include "tree/TreeFilter.h"

#include "support/ModalDriver.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <memory>

// The filter above a tree pane, on a real pane and document.
class TestTreeFilter : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before the other slots, and sends QStandardPaths to its test locations, so that
    // paths taken from it do not lead to the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();
    void showsMatchesOnTheirWay_data();
    void showsMatchesOnTheirWay();
    void choosingLeavesTheTreeAsItWas();
    void enterGoesToTheRecipe();
    void followsChangesOfTheCollection();
    void findsTagsAsTheyChange();
    void deleteOnAResultDeletesIt();

private:
    QModelIndex Item(const QString& label) const;
    // The rows of the filter's view, each with its depth, and whether every
    // one with children is expanded.
    QStringList ResultLines() const;
    void Type(const QString& text);

    std::unique_ptr<CTarvelDoc> m_pDoc;
    std::unique_ptr<CTreeFilter> m_pFilter;
    // Not deleted here: the pane is handed to the filter in init(), and the pointer is cleared as
    // soon as the filter is gone.
    CLeftView* m_pTree = nullptr;
};

// QtTest calls this before each test and each data row, so edits made by one test do not reach the
// next.
void TestTreeFilter::init()
{
    GetAppSettings().m_fontTreeLabel = RcpFont{};
    m_pDoc = std::make_unique<CTarvelDoc>();
    RcpBookNode* book = AddBook(m_pDoc->m_books, QStringLiteral("Книга"));
    RcpBookNode* soups = AddBook(book->m_chapters, QStringLiteral("Супы"));
    RcpBookNode* cold = AddBook(soups->m_chapters, QStringLiteral("Холодные"));
    AddRecipe(*cold, QStringLiteral("Окрошка на квасе"));
    AddRecipe(*soups, QStringLiteral("Уха"));
    RcpBookNode* baking = AddBook(book->m_chapters, QStringLiteral("Выпечка"));
    AddRecipe(*baking, QStringLiteral("Пирог с капустой"));
    // The ingredient stays when followsChangesOfTheCollection() takes the word out of the name,
    // which shows that the default filter goes by names.
    AddRecipe(*book, QStringLiteral("Щи из капусты"))->m_strIngredients = QStringLiteral("капуста\nлук");
    // The word for millet stands in the ingredients alone, so a plain search finds it just when
    // all texts are searched.
    AddRecipe(*book, QStringLiteral("Каша"))->m_strIngredients = QStringLiteral("пшено\nмолоко");
    // A second book gives "ква" hits under two top rows.
    AddRecipe(*AddBook(m_pDoc->m_books, QStringLiteral("Другая")), QStringLiteral("Квас"));
    m_pTree = new CLeftView;
    m_pFilter = std::make_unique<CTreeFilter>(m_pTree);
    m_pDoc->AddView(m_pTree);
    m_pTree->OnInitialUpdate();
    m_pFilter->resize(400, 500);
    m_pFilter->show();
    // The tests check isVisible() and send keys, so the window has to be up first. A failure here
    // keeps the test from running.
    QVERIFY(QTest::qWaitForWindowExposed(m_pFilter.get()));
}

void TestTreeFilter::cleanup()
{
    // The view leaves the document before it is destroyed, so the document keeps no pointer to a
    // dead pane. The document goes last, because the pane shows its records.
    if (m_pDoc && m_pTree)
        m_pDoc->RemoveView(m_pTree);
    m_pFilter.reset();
    m_pTree = nullptr;
    m_pDoc.reset();
}

QModelIndex TestTreeFilter::Item(const QString& label) const
{
    // The search starts at the first top row and goes down through the children, stopping at one
    // hit. With two equal labels the first one found wins, so labels in the fixture have to
    // differ.
    const QModelIndexList found = m_pTree->model()->match(m_pTree->model()->index(0, 0), Qt::DisplayRole, label, 1,
                                                          Qt::MatchExactly | Qt::MatchRecursive);
    // value(0) gives an invalid index when nothing was found, which the tests use to check that a
    // recipe is gone.
    return found.value(0);
}

QStringList TestTreeFilter::ResultLines() const
{
    QStringList lines;
    const QTreeView* view = m_pFilter->Results();
    const QAbstractItemModel* model = view->model();
    // A std::function, because the lambda has to call itself. It lists a row before its children,
    // and each level adds two spaces: a recipe in a chapter of a chapter of a book has depth 3 and
    // starts with six.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            QString line = QString(depth * 2, ' ') + index.data().toString();
            if (model->rowCount(index) > 0 && !view->isExpanded(index))
                line += QStringLiteral(" (closed)");
            lines << line;
            walk(index, depth + 1);
        }
    };
    if (model)
        walk(QModelIndex(), 0);
    return lines;
}

// Focuses the field, sets the whole text at once and returns when the filter has finished, so
// callers can read the rows directly. A timeout leaves only this helper; the test is marked as
// failed but its next lines still run.
void TestTreeFilter::Type(const QString& text)
{
    m_pFilter->FocusField();
    m_pFilter->Field()->setText(text);
    QTRY_VERIFY(!m_pFilter->IsBusy());
}

void TestTreeFilter::showsMatchesOnTheirWay_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allTexts");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("count");

    // The count is of recipes, not of rows: four rows are shown here, two of them a book and a
    // chapter.
    QTest::newRow("a word's form, books and chapters on the way")
        << "капуста" << false << QStringList{"Книга", "  Выпечка", "    Пирог с капустой", "  Щи из капусты"} << "2";
    // The start of a word is enough and case does not matter: "ква" finds both "квасе" and "Квас".
    QTest::newRow("the word being typed") << "ква" << false
                                          << QStringList{"Книга", "  Супы", "    Холодные", "      Окрошка на квасе",
                                                         "Другая", "  Квас"}
                                          << "2";
    // One letter is left out of "окрошка". The "~" in the count marks a result found by likeness.
    QTest::newRow("a typo when nothing else") << "окршка" << false
                                              << QStringList{"Книга", "  Супы", "    Холодные", "      Окрошка на квасе"}
                                              << "1 ~";
    QTest::newRow("names only by default") << "пшено" << false << QStringList{} << "0";
    QTest::newRow("all texts") << "пшено" << true << QStringList{"Книга", "  Каша"} << "1";
    // The prefix searches the ingredients even though the switch for all texts is off.
    QTest::newRow("ingredients") << "есть: лук" << false << QStringList{"Книга", "  Щи из капусты"} << "1";
}

void TestTreeFilter::showsMatchesOnTheirWay()
{
    QFETCH(QString, text);
    QFETCH(bool, allTexts);
    QFETCH(QStringList, rows);
    QFETCH(QString, count);
    // Set before typing, so that the wait inside Type() covers a run with the switch already in
    // place.
    m_pFilter->AllTextsSwitch()->setChecked(allTexts);
    Type(text);
    QCOMPARE(ResultLines(), rows);
    QCOMPARE(m_pFilter->CountText(), count);
    QVERIFY(m_pFilter->Results()->isVisible());
    QVERIFY(!m_pTree->isVisible());
}

void TestTreeFilter::choosingLeavesTheTreeAsItWas()
{
    // An open book, a closed chapter and a selected recipe make a state that differs from a new
    // tree, so restoring it can be told from resetting it.
    m_pTree->expand(Item(QStringLiteral("Книга")));
    m_pTree->SelectItem(Item(QStringLiteral("Каша")));
    Type(QStringLiteral("пирог"));
    QTreeView* results = m_pFilter->Results();
    // Built from the inside out: the first book, its first shown chapter, that chapter's first
    // recipe.
    const QModelIndex pie = results->model()->index(0, 0, results->model()->index(0, 0, results->model()->index(0, 0)));
    QCOMPARE(pie.data().toString(), QStringLiteral("Пирог с капустой"));
    results->setCurrentIndex(pie);
    // The recipe chosen is the document's, the books above it stay closed.
    QCOMPARE(m_pDoc->m_pCurRecipe, CLeftView::GetRecipeRecord(Item(QStringLiteral("Пирог с капустой"))));
    QVERIFY(!m_pTree->isExpanded(Item(QStringLiteral("Выпечка"))));

    // Esc drops the choice made in the results: the selection returns to the recipe picked before
    // typing.
    QTest::keyClick(m_pFilter->Field(), Qt::Key_Escape);
    QVERIFY(m_pTree->isVisible());
    QVERIFY(!results->isVisible());
    QVERIFY(m_pFilter->Field()->text().isEmpty());
    QCOMPARE(m_pTree->GetSelectedItem(), Item(QStringLiteral("Каша")));
    QVERIFY(m_pTree->isExpanded(Item(QStringLiteral("Книга"))));
    QVERIFY(!m_pTree->isExpanded(Item(QStringLiteral("Выпечка"))));

    // Clearing the field is the same as Esc.
    Type(QStringLiteral("уха"));
    QVERIFY(!m_pTree->isVisible());
    m_pFilter->Field()->clear();
    QVERIFY(m_pTree->isVisible());
    QCOMPARE(m_pTree->GetSelectedItem(), Item(QStringLiteral("Каша")));
}

void TestTreeFilter::enterGoesToTheRecipe()
{
    // Nothing is picked in the results, so Enter itself has to take the one match, and the chapter
    // above it has to open to show it.
    Type(QStringLiteral("уха"));
    QTest::keyClick(m_pFilter->Field(), Qt::Key_Return);
    QVERIFY(m_pTree->isVisible());
    QCOMPARE(m_pTree->GetSelectedItem(), Item(QStringLiteral("Уха")));
    QVERIFY(m_pTree->isExpanded(Item(QStringLiteral("Супы"))));
}

void TestTreeFilter::followsChangesOfTheCollection()
{
    Type(QStringLiteral("капуста"));
    QCOMPARE(m_pFilter->CountText(), QStringLiteral("2"));
    CollectionModel* model = m_pTree->GetModel();
    const QModelIndex pie = Item(QStringLiteral("Пирог с капустой"));
    // The row is deleted in the collection's model while the filter still shows results computed
    // with it.
    model->Edit().Delete(*model->ParentFolder(pie), pie.row());
    // Nothing shown names the deleted recipe, even before the filter runs
    // again on the collection as it is now.
    QCOMPARE(ResultLines(), QStringList{});
    // The extra parentheses keep the commas of the list from being read as macro arguments.
    QTRY_COMPARE(ResultLines(), (QStringList{"Книга", "  Щи из капусты"}));
    QCOMPARE(m_pFilter->CountText(), QStringLiteral("1"));

    // Rows changed in place: a recipe renamed into the filter, its book
    // renamed, and the first recipe renamed out of it.
    const QModelIndex porridge = Item(QStringLiteral("Каша"));
    QVERIFY(model->Edit().Rename(*model->ParentFolder(porridge), porridge.row(), QStringLiteral("Каша с капустой")));
    QTRY_COMPARE(ResultLines(), (QStringList{"Книга", "  Щи из капусты", "  Каша с капустой"}));
    const QModelIndex book = model->index(0, 0);
    QVERIFY(model->Edit().Rename(*model->ParentFolder(book), book.row(), QStringLiteral("Поваренная книга")));
    QTRY_COMPARE(ResultLines(), (QStringList{"Поваренная книга", "  Щи из капусты", "  Каша с капустой"}));
    const QModelIndex soup = Item(QStringLiteral("Щи из капусты"));
    QVERIFY(model->Edit().Rename(*model->ParentFolder(soup), soup.row(), QStringLiteral("Щи")));
    QTRY_COMPARE(ResultLines(), (QStringList{"Поваренная книга", "  Каша с капустой"}));
    QCOMPARE(m_pFilter->CountText(), QStringLiteral("1"));

    // Moved to another chapter, then put in beside it.
    const QModelIndex kasha = Item(QStringLiteral("Каша с капустой"));
    CollectionFolder* baking = model->Folder(Item(QStringLiteral("Выпечка")));
    // RowCount() as the target row means after the last one. The chapter lost its only recipe
    // above and was not shown; now it is on the way to a match and comes back.
    QVERIFY(model->Edit().MoveRow(*model->ParentFolder(kasha), kasha.row(), *baking, baking->RowCount()));
    QTRY_COMPARE(ResultLines(), (QStringList{"Поваренная книга", "  Выпечка", "    Каша с капустой"}));
    Recipe cabbage;
    cabbage.m_strName = QStringLiteral("Капуста тушёная");
    QVERIFY(model->Edit().AddRecipe(*baking, cabbage));
    QTRY_COMPARE(ResultLines(),
                 (QStringList{"Поваренная книга", "  Выпечка", "    Каша с капустой", "    Капуста тушёная"}));
}

void TestTreeFilter::findsTagsAsTheyChange()
{
    Type(QStringLiteral("#постное"));
    QTRY_COMPARE(m_pFilter->CountText(), QStringLiteral("0"));
    // A tag given to a recipe is found at once, in the name-only filter too.
    CollectionModel* model = m_pTree->GetModel();
    const QModelIndex porridge = Item(QStringLiteral("Каша"));
    RcpRecipeExtras extras;
    // The capital letter differs from the typed "#постное", so tags are matched without regard to
    // case.
    extras.m_tags = QStringList{QStringLiteral("Постное")};
    QVERIFY(model->Edit().ChangeRecipeExtras(*model->ParentFolder(porridge), porridge.row(), &extras));
    QTRY_COMPARE(ResultLines(), (QStringList{"Книга", "  Каша"}));
    QCOMPARE(m_pFilter->CountText(), QStringLiteral("1"));
}

void TestTreeFilter::deleteOnAResultDeletesIt()
{
    Type(QStringLiteral("капуста"));
    QCOMPARE(m_pFilter->CountText(), QStringLiteral("2"));
    // The first Down moves from the field to the top row of the results, the book; the next two go
    // on from there.
    QTest::keyClick(m_pFilter->Field(), Qt::Key_Down);
    QTest::keyClick(m_pFilter->Results(), Qt::Key_Down); // the chapter, then its recipe
    QTest::keyClick(m_pFilter->Results(), Qt::Key_Down);
    QCOMPARE(m_pTree->GetSelectedItem(), Item(QStringLiteral("Пирог с капустой")));
    QString asked;
    // Set up before the key press, because a modal box holds up keyClick() until it is answered.
    AnswerMessageBox(QMessageBox::Ok, &asked);
    QTest::keyClick(m_pFilter->Results(), Qt::Key_Delete);
    QVERIFY(!asked.isEmpty());
    QVERIFY(!Item(QStringLiteral("Пирог с капустой")).isValid());
    QTRY_COMPARE(ResultLines(), (QStringList{"Книга", "  Щи из капусты"}));
    // The recipe found next is chosen, never one the filter hides; after
    // the last, none.
    QTRY_COMPARE(m_pTree->GetSelectedItem(), Item(QStringLiteral("Щи из капусты")));
    AnswerMessageBox(QMessageBox::Ok);
    QTest::keyClick(m_pFilter->Results(), Qt::Key_Delete);
    QTRY_COMPARE(m_pFilter->CountText(), QStringLiteral("0"));
    // "Каша" is still in the collection, but the filter hides it, so it must not become the
    // selection.
    QVERIFY(!m_pTree->GetSelectedItem().isValid());
}

QTEST_MAIN(TestTreeFilter)
#include "tst_tree_filter.moc"
