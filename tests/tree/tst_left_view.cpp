/*
 * Drives two tree panes on one document and checks that their rows, pictures, selection and
 * editors agree with the records. Before a test runs, a fixture is built afresh: a document with a
 * small collection, a shown window holding both panes, and two probes that note which recipe they
 * were told to show. Tests act through handlers, direct calls, or simulated mouse and keys, then
 * compare the model with the records and the probes with the document's current recipe. Both panes
 * show the same model, so an index found through one is valid in the other, while expansion and
 * selection belong to the pane. Modal windows are answered by a callback set up before the call
 * that opens them.
 */
#include "ModalDriver.h"
#include "TreeFixtures.h"

#include "settings/AppSettings.h"
#include "settings/SettingsStore.h"
#include "document/TarvelDoc.h"
#include "document/CollectionModel.h"
#include "tree/LeftView.h"
#include "edit/RecipeSheet.h"
#include "storage/CollectionFile.h"
#include "res/CommandIds.h"
#include "res/Icons.h"

#include "model/RcpClipboard.h"

#include <QAbstractButton>
#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QBuffer>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QScrollBar>
#include "storage/Archive.h"

#include <memory>

namespace {

// Stands in for a recipe pane: remembers what it was told to show.
class RecipePaneProbe : public CView
{
public:
    // Takes the recipe from the document at the moment of the update, so a change of the current
    // recipe that is not announced leaves the old pointer here and the test sees it.
    void OnUpdate(CView*) override
    {
        ++m_nUpdates;
        m_pShown = GetDocument() ? GetDocument()->m_pCurRecipe : nullptr;
    }
    // Starts counting with the updates sent while the fixture is built, so tests note the value
    // first and compare the difference.
    int m_nUpdates = 0;
    const RecipeNode* m_pShown = nullptr;
};

// One size and one pixel format make images from different icons comparable pixel by pixel with
// QCOMPARE.
QImage Picture(const QIcon& icon, QIcon::Mode mode)
{
    return icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

// The expected picture is taken in normal mode even for a selected row, so a pane that let the
// style tint its selected icon would not match.
QImage ImageAt(int index)
{
    return Picture(TreeImageList().at(index), QIcon::Normal);
}

// The icon a pane draws for an item.
QIcon PaneIcon(const CLeftView* pane, const QModelIndex& h)
{
    return pane->GetModel()->ItemIcon(pane->GetItemImage(h), pane->GetItemSelectedImage(h));
}

// The rows a pane shows, top to bottom, as it lays them out; and the same
// from the model and the pane's expanded items. Equal when the pane follows
// the model.
QStringList ShownRows(const CLeftView* pane)
{
    QStringList rows;
    // indexBelow() follows the rows as laid out and skips those under a closed item. In an empty
    // model the first index is invalid and the list stays empty.
    for (QModelIndex h = pane->model()->index(0, 0); h.isValid(); h = pane->indexBelow(h))
        rows << h.data().toString();
    return rows;
}

QStringList ExpectedRows(const CLeftView* pane)
{
    QStringList rows;
    // Goes below a row only when the pane has it expanded, which must give the same sequence that
    // indexBelow() gives in ShownRows().
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < pane->model()->rowCount(parent); ++row) {
            const QModelIndex h = pane->model()->index(row, 0, parent);
            rows << h.data().toString();
            if (pane->isExpanded(h))
                walk(h);
        }
    };
    walk(QModelIndex());
    return rows;
}

// The open label editor, if any (a closed one may linger hidden until deleted).
QLineEdit* LabelEditor(CLeftView* pane)
{
    // Item views make their editors children of the viewport, so the search starts there and not
    // at the pane.
    for (QLineEdit* editor : pane->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// The button is clicked from inside the callback while the window is modal; that ends the window
// and lets the call that opened it go on. A failed QVERIFY here leaves only this helper, but the
// test is still marked as failed.
void PressSheetButton(QWidget* modal, QDialogButtonBox::StandardButton which)
{
    auto* buttons = modal->findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    buttons->button(which)->click();
}

} // namespace

// The tree pane on real widgets: two panes (two child windows) and two
// recipe panes on one document.
//
//   Книга                    Пустая
//     Супы                     (empty)
//       Холодные
//         Окрошка +1
//       Уха 0
//     Выпечка
//       Пирог +2
//     Борщ +2, Щи 0, Каша -2
class TestLeftView : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void treeShape();
    void emptyCollection();
    void recipeImages_data();
    void recipeImages();
    void folderImagesFollowExpansion();
    void longNamesGiveShortLabels();
    void labelFont();
    void selectionReachesEveryRecipePane();
    void commandTable();

    void addBook_data();
    void addBook();
    void addChapter_data();
    void addChapter();
    void labelEditing_data();
    void labelEditing();
    void addRecipe_data();
    void addRecipe();
    void addRecipeWithoutTargetShowsNoSheet();
    void modifyRecipe_data();
    void modifyRecipe();
    void doubleClick();
    void deleteItem_data();
    void deleteItem();
    void deleteKeyAsks_data();
    void deleteKeyAsks();
    void editKeysDoNothing();
    void deletingLastChildClosesChapter();
    void selectionAfterDelete_data();
    void selectionAfterDelete();
    void deletingTheShownRecipeElsewhere();
    void moves_data();
    void moves();
    void movedOrderSurvivesSaveAndReopen();
    void moveDownEndsLabelEdit_data();
    void moveDownEndsLabelEdit();
    void moveBranch_data();
    void moveBranch();
    void movedItemBecomesCurrent_data();
    void movedItemBecomesCurrent();
    void sort();
    void otherPaneKeepsExpansionAndSelection();
    void collapsingMovesTheSelectionUp();
    void selectionIsNeverCleared_data();
    void selectionIsNeverCleared();
    void f2Renames();
    void renamingTheShownRecipeInPlace();
    void longLabels_data();
    void longLabels();
    void randomEdits();

private:
    void Build(const std::function<void(RcpBookList&)>& fill);
    RcpBookNode* Book(const QString& name) const;
    // Searches the model through the first pane. The index may be passed to the second pane too,
    // because both have the same model. A label that is not in the tree gives an invalid index,
    // which the delete tests use as proof that a row is gone.
    QModelIndex Item(const QString& label) const { return FindItem(*m_pA->model(), label); }
    void VerifyMirrors() const;

    // Owns both tree panes as child widgets; m_pA and m_pB are plain pointers into it and die with
    // it.
    std::unique_ptr<QWidget> m_pHost;
    CLeftView* m_pA = nullptr;
    CLeftView* m_pB = nullptr;
    std::unique_ptr<CTarvelDoc> m_pDoc;
    // The probes have no parent widget and are owned here. The document holds them as views, so
    // they must live as long as it does.
    std::unique_ptr<RecipePaneProbe> m_pShowA;
    std::unique_ptr<RecipePaneProbe> m_pShowB;
};

void TestLeftView::initTestCase()
{
    // Sends QStandardPaths to its separate test locations, so the run does not touch the user's
    // own files there.
    QStandardPaths::setTestModeEnabled(true);
}

// Replaces the whole fixture with a collection that fill creates. The records exist before a view
// is attached, so the panes meet a finished collection in their initial update, as they would
// after a file was opened.
void TestLeftView::Build(const std::function<void(RcpBookList&)>& fill)
{
    // init() has already built a fixture when a test calls Build() itself, so the old one has to
    // be taken down first.
    cleanup();
    // The settings are shared by the whole process; without the reset, the font that labelFont()
    // picks would reach the tests that run after it.
    GetAppSettings().m_fontTreeLabel = RcpFont{};
    m_pDoc = std::make_unique<CTarvelDoc>();
    fill(m_pDoc->m_books);
    m_pHost = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(m_pHost.get());
    m_pA = new CLeftView;
    m_pB = new CLeftView;
    layout->addWidget(m_pA);
    layout->addWidget(m_pB);
    m_pShowA = std::make_unique<RecipePaneProbe>();
    m_pShowB = std::make_unique<RecipePaneProbe>();
    // A view is added to the document before its initial update, because the update reads the
    // document: the probe asks GetDocument(), and a tree pane needs the records. The casts give
    // the list one element type.
    for (CView* view : {static_cast<CView*>(m_pA), static_cast<CView*>(m_pShowA.get()),
                        static_cast<CView*>(m_pB), static_cast<CView*>(m_pShowB.get())}) {
        m_pDoc->AddView(view);
        view->OnInitialUpdate();
    }
    // From here on IsModified() tells only about what the test itself does.
    m_pDoc->SetModifiedFlag(false);
    m_pHost->resize(800, 600);
    m_pHost->show();
    // Clicks, row rectangles, scroll bars and editor visibility depend on a window that is really
    // shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(m_pHost.get()));
}

// Runs before each test function and again for each data row, so no row sees the edits of another.
// The ratings are spread so that the recipes give different pictures, and Пустая stays without
// children for the cases that need an empty book.
void TestLeftView::init()
{
    Build([](RcpBookList& books) {
        RcpBookNode* book = AddBook(books, QStringLiteral("Книга"));
        RcpBookNode* soups = AddBook(book->m_chapters, QStringLiteral("Супы"));
        RcpBookNode* cold = AddBook(soups->m_chapters, QStringLiteral("Холодные"));
        AddRecipe(*cold, QStringLiteral("Окрошка"), 1);
        AddRecipe(*soups, QStringLiteral("Уха"), 0);
        RcpBookNode* baking = AddBook(book->m_chapters, QStringLiteral("Выпечка"));
        AddRecipe(*baking, QStringLiteral("Пирог"), 2);
        AddRecipe(*book, QStringLiteral("Борщ"), 2);
        AddRecipe(*book, QStringLiteral("Щи"), 0);
        AddRecipe(*book, QStringLiteral("Каша"), -2);
        AddBook(books, QStringLiteral("Пустая"));
    });
}

void TestLeftView::cleanup()
{
    // The host goes first and takes the panes with it while the document still exists; the probes
    // go last, after the document that lists them. Resetting an empty pointer does nothing, so
    // this may run twice, as it does when a test calls Build().
    m_pHost.reset();
    m_pA = m_pB = nullptr;
    m_pDoc.reset();
    m_pShowA.reset();
    m_pShowB.reset();
}

// Serves for chapters as well as books, since both are the same kind of record; f2Renames() asks
// it for a chapter.
RcpBookNode* TestLeftView::Book(const QString& name) const
{
    return CLeftView::GetBookRecord(Item(name));
}

void TestLeftView::VerifyMirrors() const
{
    // The lines carry record addresses, so the trees must show these very records and not equal
    // copies.
    const QStringList records = RecordLines(m_pDoc->m_books);
    for (const CLeftView* pane : {m_pA, m_pB}) {
        QCOMPARE(ModelLines(*pane->model()), records);
        QCOMPARE(ShownRows(pane), ExpectedRows(pane));
    }
    // No current recipe is fine, but one that is set has to be in the collection still; this
    // catches a pointer left behind by a delete.
    QVERIFY(!m_pDoc->m_pCurRecipe || m_pDoc->ContainsRecipe(m_pDoc->m_pCurRecipe));
}

void TestLeftView::treeShape()
{
    const QStringList expected = {
        "B Книга", "  C Супы", "    C Холодные", "      R Окрошка", "    R Уха", "  C Выпечка",
        "    R Пирог", "  R Борщ", "  R Щи", "  R Каша", "B Пустая",
    };
    // Lines without an address end in a blank, which is removed here so that the expected lines
    // can be written plainly.
    QCOMPARE(RecordLines(m_pDoc->m_books, false).replaceInStrings(QRegularExpression(" $"), QString()), expected);
    VerifyMirrors();
    // All closed: only the books show.
    QCOMPARE(ShownRows(m_pA), (QStringList{"Книга", "Пустая"}));
    // A new window starts with nothing selected, so no recipe is current either.
    QVERIFY(!m_pA->HasSelection());
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    QCOMPARE(m_pA->GetItemImage(Item("Книга")), 0);
    QCOMPARE(m_pA->GetItemImage(Item("Супы")), 1);
}

// Building with no records at all checks that the panes and probes get through their initial
// update without a first row to rely on.
void TestLeftView::emptyCollection()
{
    Build([](RcpBookList&) {});
    QCOMPARE(m_pA->model()->rowCount(), 0);
    QCOMPARE(m_pShowA->m_pShown, nullptr);
}

// In these rows the picture is 6 plus the rating and the selected picture is 5 more: rating +2
// gives 8 and 13, rating -2 gives 4 and 9.
void TestLeftView::recipeImages_data()
{
    QTest::addColumn<QString>("recipe");
    QTest::addColumn<int>("image");
    QTest::addColumn<int>("selectedImage");
    QTest::newRow("+2") << "Борщ" << 8 << 13;
    QTest::newRow("+1") << "Окрошка" << 7 << 12;
    QTest::newRow("0") << "Щи" << 6 << 11;
    QTest::newRow("-2") << "Каша" << 4 << 9;
}

void TestLeftView::recipeImages()
{
    QFETCH(QString, recipe);
    QFETCH(int, image);
    QFETCH(int, selectedImage);
    const QModelIndex item = Item(recipe);
    QCOMPARE(m_pA->GetItemImage(item), image);
    QCOMPARE(m_pA->GetItemSelectedImage(item), selectedImage);
    // The numbers alone would not show that the icon is put together from them, so the drawn
    // pixels are compared as well, in both modes.
    QCOMPARE(Picture(PaneIcon(m_pA, item), QIcon::Normal), ImageAt(image));
    QCOMPARE(Picture(PaneIcon(m_pA, item), QIcon::Selected), ImageAt(selectedImage));
}

// A closed book has picture 0 and an open one 2; a closed chapter has 1 and an open one 3. The
// state comes from the pane, not the model, so the same index can have different pictures in the
// two windows.
void TestLeftView::folderImagesFollowExpansion()
{
    const QModelIndex book = Item("Книга");
    const QModelIndex soups = Item("Супы");
    m_pA->expand(book);
    QCOMPARE(m_pA->GetItemImage(book), 2);
    QCOMPARE(m_pA->GetItemSelectedImage(book), 2);
    QCOMPARE(Picture(PaneIcon(m_pA, book), QIcon::Selected), ImageAt(2));
    // The other window keeps its own state and pictures.
    QCOMPARE(m_pB->GetItemImage(book), 0);
    m_pA->expand(soups);
    QCOMPARE(m_pA->GetItemImage(soups), 3);
    m_pA->collapse(soups);
    QCOMPARE(m_pA->GetItemImage(soups), 1);
    m_pA->collapse(book);
    QCOMPARE(m_pA->GetItemImage(book), 0);

    // Selecting a hidden recipe opens every closed item above it.
    const QModelIndex okroshka = Item("Окрошка");
    m_pA->SelectItem(okroshka);
    // Climbs from Холодные through Супы to Книга: two chapters that must show 3, then the book
    // that must show 2.
    for (QModelIndex p = okroshka.parent(); p.isValid(); p = p.parent()) {
        QVERIFY(m_pA->isExpanded(p));
        QCOMPARE(m_pA->GetItemImage(p), CLeftView::IsBookItem(p) ? 2 : 3);
    }
    QCOMPARE(m_pA->GetItemImage(okroshka), 7);
}

void TestLeftView::longNamesGiveShortLabels()
{
    // 300 characters are more than the 255 a label shows. The recipe below adds a letter after
    // them, so its label is cut to the same text as the book's; the rows are therefore addressed
    // by position and not by label.
    const QString longName(300, QChar(u'Ж'));
    Build([&](RcpBookList& books) {
        RcpBookNode* book = AddBook(books, longName);
        AddRecipe(*book, longName + "р");
        AddRecipe(*book, QStringLiteral("Щи"));
    });
    const QAbstractItemModel* model = m_pA->model();
    const QModelIndex book = model->index(0, 0);
    QCOMPARE(book.data().toString(), QString(255, QChar(u'Ж')));
    QCOMPARE(model->index(0, 0, book).data().toString(), QString(255, QChar(u'Ж')));
    QCOMPARE(CLeftView::GetBookRecord(book)->m_strName, longName);

    // A moved label is made from its record like any other.
    m_pA->SelectItem(model->index(0, 0, book));
    // Swaps the long recipe with Щи, which puts it in row 1. The record must still have all 301
    // characters afterwards.
    m_pA->OnMoveRecipeDown();
    QCOMPARE(model->index(1, 0, book).data().toString(), QString(255, QChar(u'Ж')));
    QCOMPARE(CLeftView::GetRecipeRecord(model->index(1, 0, book))->m_strName, longName + "р");

    // Shown whole: the pane scrolls sideways to the end of a long label.
    QCOMPARE(m_pA->textElideMode(), Qt::ElideNone);
    QVERIFY(m_pA->horizontalScrollBar()->maximum() > 0);
    QVERIFY(m_pA->horizontalScrollBar()->isVisible());
}

void TestLeftView::labelFont()
{
    // No tree font chosen yet: the built-in default becomes the setting.
    RcpFont& setting = GetAppSettings().m_fontTreeLabel;
    setting.bEmpty = true;
    // An update is where the pane notices that the setting is empty, fills in the default and
    // applies it to itself.
    m_pA->OnUpdate(nullptr);
    QVERIFY(!setting.bEmpty);
    QCOMPARE(setting.cf.szFaceName, QStringLiteral("Times New Roman"));
    QCOMPARE(setting.cf.yHeight, 200);
    QCOMPARE(setting.cf.dwMask, 0xF800001Fu);
    QCOMPARE(setting.cf.dwEffects, 0u);
    QCOMPARE(setting.cf.bCharSet, quint8(204));
    QCOMPARE(setting.cf.crTextColor, COLORREF(0));
    QCOMPARE(m_pA->font(), MakeDisplayFont(setting));

    // A chosen font reaches every tree pane of the document, with its colour.
    setting.cf.szFaceName = QStringLiteral("DejaVu Sans");
    setting.cf.yHeight = 280;
    setting.cf.dwEffects = CFE_BOLD;
    // COLORREF keeps red in the lowest byte, so 0x0000C0 has to come out as QColor(0xC0, 0, 0) and
    // not as blue.
    setting.cf.crTextColor = 0x0000C0;
    // With no sender given, both tree panes have to take over the changed setting.
    m_pDoc->UpdateAllViews(nullptr);
    for (CLeftView* pane : {m_pA, m_pB}) {
        QCOMPARE(pane->font(), MakeDisplayFont(setting));
        QVERIFY(pane->font().bold());
        QCOMPARE(pane->palette().color(QPalette::Text), QColor(0xC0, 0, 0));
    }
}

void TestLeftView::selectionReachesEveryRecipePane()
{
    RecipeNode* borsch = CLeftView::GetRecipeRecord(Item("Борщ"));
    m_pA->SelectItem(Item("Борщ"));
    QCOMPARE(m_pDoc->m_pCurRecipe, borsch);
    QCOMPARE(m_pShowA->m_pShown, borsch);
    QCOMPARE(m_pShowB->m_pShown, borsch);
    QVERIFY(!m_pB->HasSelection());

    // A click in the other window's tree: the same document, the same recipe.
    m_pB->expand(m_pB->model()->index(0, 0));
    // The book was expanded first because a row inside a closed item has no rectangle to click on.
    const QModelIndex kasha = FindItem(*m_pB->model(), "Каша");
    QTest::mouseClick(m_pB->viewport(), Qt::LeftButton, {}, m_pB->visualRect(kasha).center());
    QCOMPARE(m_pB->currentIndex(), kasha);
    QCOMPARE(m_pDoc->m_pCurRecipe, CLeftView::GetRecipeRecord(kasha));
    QCOMPARE(m_pShowA->m_pShown, CLeftView::GetRecipeRecord(kasha));

    // A chapter shows no recipe.
    const int updates = m_pShowB->m_nUpdates;
    m_pA->SelectItem(Item("Супы"));
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    QCOMPARE(m_pShowB->m_pShown, nullptr);
    // One change of selection must bring one update to a recipe pane; a second one would mean that
    // the change is announced twice.
    QCOMPARE(m_pShowB->m_nUpdates, updates + 1);
}

void TestLeftView::commandTable()
{
    for (int id : {ID_ADD_BOOK, ID_ADD_CHAPTER, ID_ADD_RECIPE, ID_MODIFY_RECIPE, ID_DELETE_RECIPE,
                   ID_MOVE_RECIPE_UP, ID_MOVE_RECIPE_DOWN, ID_SORT})
        QVERIFY2(m_pA->HasHandler(id), qPrintable(QString::number(id)));
    // These reach the pane through its child frame, which calls it directly.
    for (int id : {ID_MODIFY_ITEM, ID_DELETE_ITEM, ID_MOVE_UP, ID_MOVE_DOWN})
        QVERIFY2(!m_pA->HasHandler(id), qPrintable(QString::number(id)));

    struct Case {
        const char* select;
        bool needSelection;
        bool sort;
    };
    // Adding a chapter or recipe needs some selected item, whatever its kind. Sorting is offered
    // for a book or chapter that has children: not for the recipe Щи, nor for Пустая, which is
    // empty.
    for (const Case& c : {Case{nullptr, false, false}, Case{"Щи", true, false}, Case{"Пустая", true, false},
                          Case{"Супы", true, true}, Case{"Книга", true, true}}) {
        if (c.select)
            m_pA->setCurrentIndex(Item(c.select));
        else
            m_pA->selectionModel()->clear();
        // The rules are run against a CCmdUI that merely records the answer, so no menu is needed.
        for (int id : {ID_ADD_CHAPTER, ID_ADD_RECIPE}) {
            CCmdUI ui(id);
            m_pA->RunUpdateRule(id, ui);
            QCOMPARE(ui.m_bEnabled, c.needSelection);
        }
        CCmdUI sort(ID_SORT);
        m_pA->RunUpdateRule(ID_SORT, sort);
        QVERIFY2(sort.m_bEnabled == c.sort, c.select);
    }
}

void TestLeftView::addBook_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("empty");
    QTest::newRow("nothing selected") << QString() << false;
    QTest::newRow("a recipe selected") << "Окрошка" << false;
    QTest::newRow("empty collection") << QString() << true;
}

void TestLeftView::addBook()
{
    QFETCH(QString, select);
    QFETCH(bool, empty);
    if (empty)
        Build([](RcpBookList&) {});
    if (!select.isEmpty())
        m_pA->SelectItem(Item(select));

    // Goes through the command table as a menu command would, so a missing table entry fails the
    // test too.
    m_pA->RunHandler(ID_ADD_BOOK);

    // A new book is appended to the collection whatever was selected, so its row is the last one
    // at the top level.
    RcpBookNode* book = m_pDoc->m_books.GetTail();
    QCOMPARE(book->m_strName, QStringLiteral("Book"));
    const QModelIndex item = m_pA->model()->index(m_pA->model()->rowCount() - 1, 0);
    QCOMPARE(m_pA->currentIndex(), item);
    QVERIFY(CLeftView::IsBookItem(item));
    QCOMPARE(m_pA->GetItemImage(item), 0);
    QVERIFY(LabelEditor(m_pA));
    QVERIFY(m_pDoc->IsModified());
    // The new book becomes the selected item, and a book shows no recipe; this matters in the row
    // that starts with Окрошка selected.
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    VerifyMirrors();
}

// An empty parent means that the command has to leave everything alone. In the other rows the
// chapter goes behind the existing chapters and ahead of the recipes, since a folder lists its
// chapters first.
void TestLeftView::addChapter_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("children");
    QTest::newRow("recipe: into its book, after the chapters")
        << "Щи" << "Книга" << QStringList{"Супы", "Выпечка", "Chapter", "Борщ", "Щи", "Каша"};
    QTest::newRow("chapter: after its chapters, before its recipes")
        << "Супы" << "Супы" << QStringList{"Холодные", "Chapter", "Уха"};
    QTest::newRow("book without children") << "Пустая" << "Пустая" << QStringList{"Chapter"};
    QTest::newRow("nothing selected") << QString() << QString() << QStringList();
}

void TestLeftView::addChapter()
{
    QFETCH(QString, select);
    QFETCH(QString, parent);
    QFETCH(QStringList, children);
    if (!select.isEmpty())
        m_pA->SelectItem(Item(select));
    // Taken with addresses, so even a record replaced by an equal one would show as a change.
    const QStringList before = RecordLines(m_pDoc->m_books);

    m_pA->RunHandler(ID_ADD_CHAPTER);

    if (parent.isEmpty()) {
        QCOMPARE(RecordLines(m_pDoc->m_books), before);
        QVERIFY(!m_pDoc->IsModified());
        return;
    }
    const QModelIndex parentItem = Item(parent);
    QCOMPARE(ChildLabels(*m_pA->model(), parentItem), children);
    // The row is looked up in the expected list: for Щи the new chapter is entry 2, after Супы and
    // Выпечка.
    const QModelIndex item = m_pA->model()->index(int(children.indexOf("Chapter")), 0, parentItem);
    QCOMPARE(m_pA->currentIndex(), item);
    QVERIFY(CLeftView::IsChapterItem(item));
    QCOMPARE(m_pA->GetItemImage(item), 1);
    // In the records the chapter is the tail of the chapter list, although rows with recipes may
    // follow it in the tree.
    QCOMPARE(CLeftView::GetBookRecord(item), CLeftView::GetBookRecord(parentItem)->m_chapters.GetTail());
    QVERIFY(LabelEditor(m_pA));
    QVERIFY(m_pDoc->IsModified());
    VerifyMirrors();
}

// Confirming the same text must not mark the document as modified. After an added chapter it is
// modified even on Escape, because the add itself stays and only the typed name is dropped.
void TestLeftView::labelEditing_data()
{
    QTest::addColumn<bool>("afterAddChapter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("modified");
    QTest::newRow("leading blanks kept") << false << "  Первые блюда" << int(Qt::Key_Return) << "  Первые блюда" << true;
    QTest::newRow("confirmed unchanged") << false << "Супы" << int(Qt::Key_Return) << "Супы" << false;
    QTest::newRow("empty name accepted") << false << "" << int(Qt::Key_Enter) << "" << true;
    QTest::newRow("escape") << false << "Другое" << int(Qt::Key_Escape) << "Супы" << false;
    QTest::newRow("escape after add chapter") << true << "Другое" << int(Qt::Key_Escape) << "Chapter" << true;
}

void TestLeftView::labelEditing()
{
    QFETCH(bool, afterAddChapter);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(QString, name);
    QFETCH(bool, modified);
    m_pA->SelectItem(Item("Супы"));
    if (afterAddChapter)
        m_pA->OnAddChapter();
    else
        m_pA->OnModifyItem();
    // A persistent index stays on the row while the edit changes the model, so the same row is
    // checked before and after.
    const QPersistentModelIndex item = m_pA->currentIndex();
    QLineEdit* editor = LabelEditor(m_pA);
    QVERIFY(editor);
    QCOMPARE(editor->text(), item.data().toString());

    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key(key));
    QTRY_VERIFY(!LabelEditor(m_pA)); // Enter commits on the next turn of the event loop

    QCOMPARE(item.data().toString(), name);
    QCOMPARE(CLeftView::GetBookRecord(item)->m_strName, name);
    QCOMPARE(m_pDoc->IsModified(), modified);
    VerifyMirrors();
}

void TestLeftView::addRecipe_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestLeftView::addRecipe()
{
    QFETCH(bool, confirm);
    m_pA->SelectItem(Item("Борщ"));
    const QStringList before = RecordLines(m_pDoc->m_books);
    QString caption, presetName;
    int presetRating = -1;
    // Set up before the command runs, because the sheet keeps RunHandler() from returning until it
    // is closed. The callback runs within that call, so the locals it captures by reference are
    // still alive.
    WhenModal([&](QWidget* modal) {
        auto* sheet = qobject_cast<CRecipeSheet*>(modal);
        QVERIFY(sheet);
        caption = sheet->windowTitle();
        presetName = sheet->m_pageName.m_edit.toPlainText();
        presetRating = sheet->m_pageNote.m_nRatingIndex;
        // The leading blanks are dropped by the sheet: the record ends up as "Блины". A name typed
        // into the tree's label editor keeps them, as labelEditing() checks.
        sheet->m_pageName.m_edit.setPlainText(QStringLiteral("  Блины"));
        sheet->m_pageIngredients.m_strText = QStringLiteral("мука\r\nмолоко");
        // The sheet counts ratings from 0 and the record from -2: index 4 is stored as rating 2,
        // and the preset index 2 is rating 0.
        sheet->m_pageNote.m_nRatingIndex = 4;
        PressSheetButton(sheet, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });

    m_pA->RunHandler(ID_ADD_RECIPE);

    QCOMPARE(caption, QStringLiteral("Новый рецепт"));
    QCOMPARE(presetName, QString());
    QCOMPARE(presetRating, 2);
    if (!confirm) {
        QCOMPARE(RecordLines(m_pDoc->m_books), before);
        QVERIFY(!m_pDoc->IsModified());
        return;
    }
    // The selected Борщ is a recipe, so the new one goes to the end of the book that holds it.
    // Книга had five children, and the new row is number 5, counted from 0.
    RecipeNode* recipe = Book("Книга")->m_recipes.GetTail();
    QCOMPARE(recipe->m_strName, QStringLiteral("Блины"));
    QCOMPARE(recipe->m_strIngredients, QStringLiteral("мука\r\nмолоко"));
    QCOMPARE(recipe->m_nRating, qint16(2));
    const QModelIndex item = m_pA->currentIndex();
    QCOMPARE(item, m_pA->model()->index(m_pA->model()->rowCount(Item("Книга")) - 1, 0, Item("Книга")));
    QCOMPARE(CLeftView::GetRecipeRecord(item), recipe);
    QCOMPARE(m_pA->GetItemImage(item), 8);
    QCOMPARE(m_pA->GetItemSelectedImage(item), 13);
    QCOMPARE(m_pDoc->m_pCurRecipe, recipe);
    QVERIFY(LabelEditor(m_pA));
    QVERIFY(m_pDoc->IsModified());
    VerifyMirrors();
}

// With nothing selected there is no folder to put a recipe in, and the user must not fill in a
// sheet for nothing.
void TestLeftView::addRecipeWithoutTargetShowsNoSheet()
{
    bool shown = false;
    // Should a sheet open after all, the callback closes it, so the test fails on the flag and
    // does not hang in the modal loop.
    WhenModal([&](QWidget* modal) {
        shown = true;
        modal->close();
    }, 200);
    m_pA->OnAddRecipe();
    // Keeps the event loop running for longer than the 200 given to WhenModal, so that a window
    // opened with a delay is noticed before the flag is read.
    QTest::qWait(300);
    QVERIFY(!shown);
    QVERIFY(!m_pDoc->IsModified());
}

void TestLeftView::modifyRecipe_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestLeftView::modifyRecipe()
{
    QFETCH(bool, confirm);
    // Persistent, because the recipe gets a new name and its old label could no longer find the
    // row after OK.
    const QPersistentModelIndex item = Item("Щи");
    RecipeNode* recipe = CLeftView::GetRecipeRecord(item);
    // Written straight into the record, past the document, so it sets no modified flag and sends
    // no update that the checks below would count.
    recipe->m_strNotes = QStringLiteral("со сметаной");
    m_pA->SelectItem(item);
    const int updates = m_pShowA->m_nUpdates;
    QString caption, presetName, presetNotes;
    int presetRating = -1;
    WhenModal([&](QWidget* modal) {
        auto* sheet = qobject_cast<CRecipeSheet*>(modal);
        QVERIFY(sheet);
        caption = sheet->windowTitle();
        presetName = sheet->m_pageName.m_edit.toPlainText();
        presetNotes = sheet->m_pageNote.m_strText;
        presetRating = sheet->m_pageNote.m_nRatingIndex;
        sheet->m_pageName.m_edit.setPlainText(QStringLiteral("  Щи суточные"));
        sheet->m_pageNote.m_nRatingIndex = 4;
        PressSheetButton(sheet, confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
    });

    // On a recipe this opens the sheet; on a book or chapter the same command opens the label
    // editor, as labelEditing() uses it.
    m_pA->OnModifyItem();

    QCOMPARE(caption, QStringLiteral("Изменить рецепт"));
    QCOMPARE(presetName, QStringLiteral("Щи"));
    QCOMPARE(presetNotes, QStringLiteral("со сметаной"));
    QCOMPARE(presetRating, 2);
    QCOMPARE(recipe->m_strName, confirm ? QStringLiteral("Щи суточные") : QStringLiteral("Щи"));
    QCOMPARE(recipe->m_nRating, qint16(confirm ? 2 : 0));
    // Either way the label has to follow the record: "Щи суточные" without its leading blanks
    // after OK, and "Щи" after Cancel.
    QCOMPARE(item.data().toString(), recipe->m_strName);
    QCOMPARE(m_pA->GetItemImage(item), confirm ? 8 : 6);
    QCOMPARE(m_pA->GetItemSelectedImage(item), confirm ? 13 : 11);
    // The other window shows the change as well.
    QCOMPARE(m_pB->GetItemImage(item), confirm ? 8 : 6);
    QCOMPARE(m_pDoc->IsModified(), confirm);
    // The recipe pane shows the change at once.
    QCOMPARE(m_pShowA->m_nUpdates, updates + (confirm ? 1 : 0));
    QCOMPARE(m_pShowA->m_pShown, recipe);
    VerifyMirrors();
}

void TestLeftView::doubleClick()
{
    // The clicks are sent to the window and not to the viewport, so Qt passes them on to the
    // widget as it does with real ones. That is why the row's centre is mapped from the viewport
    // to the host.
    QWindow* window = m_pHost->windowHandle();
    const auto doubleClick = [&](const QModelIndex& item) {
        const QPoint pos = m_pA->viewport()->mapTo(m_pHost.get(), m_pA->visualRect(item).center());
        QTest::mouseDClick(window, Qt::LeftButton, {}, pos);
    };
    m_pA->expand(Item("Книга"));
    QString caption;
    WhenModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        PressSheetButton(modal, QDialogButtonBox::Cancel);
    });
    doubleClick(Item("Каша"));
    QCOMPARE(caption, QStringLiteral("Изменить рецепт"));
    QCOMPARE(m_pA->currentIndex(), Item("Каша"));

    // A chapter only opens.
    bool shown = false;
    WhenModal([&](QWidget* modal) {
        shown = true;
        modal->close();
    }, 200);
    const QModelIndex baking = Item("Выпечка");
    doubleClick(baking);
    QTest::qWait(300);
    QVERIFY(!shown);
    QVERIFY(m_pA->isExpanded(baking));
    QCOMPARE(m_pA->GetItemImage(baking), 3);
    QVERIFY(!m_pDoc->IsModified());

    // On a recipe already selected (here reached by keyboard) the first click
    // has a label edit pending: the sheet must not find an editor with the
    // old name behind it.
    m_pA->SelectItem(Item("Щи"));
    m_pA->SelectItem(Item("Каша"));
    bool editorBehind = true;
    WhenModal([&](QWidget* modal) {
        // The view starts a label edit by click only after the double-click time has passed.
        // Waiting longer than that while the sheet is open gives a pending edit the chance to
        // appear, which is what must not happen.
        QTest::qWait(QApplication::doubleClickInterval() + 200);
        editorBehind = LabelEditor(m_pA) != nullptr;
        static_cast<CRecipeSheet*>(modal)->m_pageName.m_edit.setPlainText(QStringLiteral("Каша гречневая"));
        PressSheetButton(modal, QDialogButtonBox::Ok);
    });
    doubleClick(Item("Каша"));
    // Waits once more after the sheet has closed, since an edit that was merely held back could
    // open now.
    QTest::qWait(QApplication::doubleClickInterval() + 200);
    QVERIFY(!editorBehind);
    QVERIFY(!LabelEditor(m_pA));
    QCOMPARE(CLeftView::GetRecipeRecord(Item("Каша гречневая"))->m_strName, QStringLiteral("Каша гречневая"));
}

void TestLeftView::deleteItem_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("gone");
    // The trailing blank is part of both questions, and they are compared in full.
    const QString recipe = "Are you sure you wish to delete this recipe? ";
    const QString item = "Are you sure you wish to delete this item? ";
    QTest::newRow("recipe, OK") << "Щи" << true << recipe << QStringList{"Щи"};
    QTest::newRow("recipe, Cancel") << "Щи" << false << recipe << QStringList{};
    QTest::newRow("nested chapter, OK") << "Супы" << true << item
                                        << QStringList{"Супы", "Холодные", "Окрошка", "Уха"};
    QTest::newRow("chapter, Cancel") << "Супы" << false << item << QStringList{};
    QTest::newRow("book, OK") << "Книга" << true << item << QStringList{"Книга", "Супы", "Борщ", "Пирог"};
}

void TestLeftView::deleteItem()
{
    QFETCH(QString, select);
    QFETCH(bool, confirm);
    QFETCH(QString, question);
    QFETCH(QStringList, gone);
    // The record lines are taken after the selection and without addresses; gone names rows that
    // must be missing from both the tree and the records.
    m_pA->SelectItem(Item(select));
    const QStringList before = RecordLines(m_pDoc->m_books, false);
    QString asked;
    // The answer is prepared before OnDeleteItem(), which returns only after the question has been
    // answered.
    AnswerMessageBox(confirm ? QMessageBox::Ok : QMessageBox::Cancel, &asked);

    m_pA->OnDeleteItem();

    QCOMPARE(asked, question);
    QCOMPARE(m_pDoc->IsModified(), confirm);
    const QStringList after = RecordLines(m_pDoc->m_books, false);
    if (!confirm)
        QCOMPARE(after, before);
    for (const QString& label : gone) {
        QVERIFY2(!Item(label).isValid(), qPrintable(label));
        // Lines without an address end in a blank, so the label is matched between a blank before
        // it and a blank at the end: "  R Щи " is found by " Щи $".
        QVERIFY2(after.filter(QRegularExpression(" " + label + " $")).isEmpty(), qPrintable(label));
    }
    VerifyMirrors();
}

void TestLeftView::deleteKeyAsks_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Delete") << int(Qt::NoModifier);
    // The keypad's Delete arrives with an extra modifier, so a check for no modifiers at all would
    // miss it.
    QTest::newRow("keypad Delete") << int(Qt::KeypadModifier);
}

void TestLeftView::deleteKeyAsks()
{
    QFETCH(int, modifiers);
    m_pA->SelectItem(Item("Выпечка"));
    m_pA->setFocus();
    QString asked;
    AnswerMessageBox(QMessageBox::Ok, &asked);
    QTest::keyClick(m_pA, Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(asked, QStringLiteral("Are you sure you wish to delete this item? "));
    QVERIFY(!Item("Выпечка").isValid());
    QVERIFY(!Item("Пирог").isValid());
    VerifyMirrors();
}

// The tree must not react to the standard edit keys, though it does have OnCopy() and OnPaste().
// The text put on the clipboard first shows whether copy or cut wrote anything, and the record
// lines show whether paste or undo did.
void TestLeftView::editKeysDoNothing()
{
    QApplication::clipboard()->setText(QStringLiteral("before"));
    m_pA->SelectItem(Item("Выпечка"));
    m_pA->setFocus();
    const QStringList records = RecordLines(m_pDoc->m_books);
    for (const QKeySequence& keys : {QKeySequence(QKeySequence::Copy), QKeySequence(QKeySequence::Cut),
                                     QKeySequence(QKeySequence::Paste), QKeySequence(QKeySequence::Undo)})
        QTest::keySequence(m_pA, keys);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("before"));
    QVERIFY(GetRcpClipboard().IsEmpty());
    QCOMPARE(RecordLines(m_pDoc->m_books), records);
    QVERIFY(!m_pDoc->IsModified());
}

void TestLeftView::deletingLastChildClosesChapter()
{
    const QModelIndex baking = Item("Выпечка");
    m_pA->SelectItem(Item("Пирог"));
    // Opened in the second pane as well, since otherwise it would be closed there from the start
    // and the check after the delete would prove nothing.
    m_pB->expand(baking.parent());
    m_pB->expand(baking);
    QVERIFY(m_pA->isExpanded(baking));
    QCOMPARE(m_pA->GetItemImage(baking), 3);
    AnswerMessageBox(QMessageBox::Ok);
    m_pA->OnDeleteItem();
    // A chapter without children cannot stay open, so its picture goes back from 3 to 1 in both
    // panes.
    QCOMPARE(m_pA->model()->rowCount(baking), 0);
    QCOMPARE(m_pA->GetItemImage(baking), 1);
    QCOMPARE(m_pA->GetItemSelectedImage(baking), 1);
    // In the other window too, and it is closed there.
    QCOMPARE(m_pB->GetItemImage(baking), 1);
    QVERIFY(!m_pB->isExpanded(baking));
    // The selection went to the chapter, which shows no recipe.
    QCOMPARE(m_pA->currentIndex(), baking);
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    QCOMPARE(m_pShowB->m_pShown, nullptr);

    // Deleting a selected recipe with a next sibling selects that sibling.
    m_pA->SelectItem(Item("Щи"));
    AnswerMessageBox(QMessageBox::Ok);
    m_pA->OnDeleteItem();
    QCOMPARE(m_pA->currentIndex(), Item("Каша"));
    QCOMPARE(m_pDoc->m_pCurRecipe, CLeftView::GetRecipeRecord(Item("Каша")));
    VerifyMirrors();
}

// The next sibling is selected, even one of another kind, as with Выпечка and then Борщ. Without a
// next one it is the previous sibling, then the parent, and for the only book nothing at all.
void TestLeftView::selectionAfterDelete_data()
{
    // Книга holds Супы, Выпечка, Борщ, Щи, Каша; Выпечка holds only Пирог.
    QTest::addColumn<QString>("removeFirst"); // deleted beforehand, while not selected
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("selected");    // afterwards; none: nothing is selected
    QTest::addColumn<bool>("recipe");         // the selected item is the recipe shown
    QTest::newRow("first child") << "" << "Супы" << "Выпечка" << false;
    QTest::newRow("first recipe, after the chapters") << "" << "Борщ" << "Щи" << true;
    QTest::newRow("middle child") << "" << "Щи" << "Каша" << true;
    QTest::newRow("last child") << "" << "Каша" << "Щи" << true;
    QTest::newRow("last chapter, recipes follow") << "" << "Выпечка" << "Борщ" << true;
    QTest::newRow("only child") << "" << "Пирог" << "Выпечка" << false;
    QTest::newRow("first book") << "" << "Книга" << "Пустая" << false;
    QTest::newRow("last book") << "" << "Пустая" << "Книга" << false;
    QTest::newRow("only book") << "Книга" << "Пустая" << "" << false;
}

void TestLeftView::selectionAfterDelete()
{
    QFETCH(QString, removeFirst);
    QFETCH(QString, select);
    QFETCH(QString, selected);
    QFETCH(bool, recipe);
    // DeleteBranch() asks no question, so no answer is prepared for it.
    if (!removeFirst.isEmpty())
        m_pA->DeleteBranch(Item(removeFirst));
    // Selecting comes first and sets the document's recipe; the line after it then sets another
    // one on behalf of the second pane. The delete therefore has to set the recipe anew and cannot
    // rely on what this pane announced earlier.
    m_pA->SelectItem(Item(select));
    // The other window shows another recipe until the delete.
    m_pDoc->SetCurRecipe(CLeftView::GetRecipeRecord(Item("Окрошка")), m_pB);
    AnswerMessageBox(QMessageBox::Ok);

    m_pA->OnDeleteItem();

    QVERIFY(!Item(select).isValid());
    QCOMPARE(m_pA->GetSelectedItem().data().toString(), selected);
    const RecipeNode* shown = recipe ? CLeftView::GetRecipeRecord(Item(selected)) : nullptr;
    // Guards the comparisons below: if the expected recipe were not found, shown would be null and
    // could match a null current recipe by accident.
    QCOMPARE(recipe, shown != nullptr);
    QCOMPARE(m_pDoc->m_pCurRecipe, shown);
    QCOMPARE(m_pShowA->m_pShown, shown);
    QCOMPARE(m_pShowB->m_pShown, shown);
    VerifyMirrors();
}

void TestLeftView::deletingTheShownRecipeElsewhere()
{
    // The other window shows Окрошка; this one deletes the chapter around it.
    m_pB->SelectItem(FindItem(*m_pB->model(), "Окрошка"));
    QCOMPARE(m_pShowA->m_pShown, m_pDoc->m_pCurRecipe);
    m_pA->SelectItem(Item("Супы"));
    // Selecting Супы has cleared the current recipe. It is put back by hand, without an update, so
    // that the delete meets a current recipe lying inside the branch it removes.
    m_pDoc->m_pCurRecipe = CLeftView::GetRecipeRecord(FindItem(*m_pB->model(), "Окрошка"));
    AnswerMessageBox(QMessageBox::Ok);
    m_pA->OnDeleteItem();
    // Супы had a next sibling, Выпечка, and that is a chapter, so no recipe is shown any longer.
    QCOMPARE(m_pA->currentIndex(), Item("Выпечка"));
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    QCOMPARE(m_pShowB->m_pShown, nullptr);
    QVERIFY(!FindItem(*m_pB->model(), "Окрошка").isValid());
    // The other window lost its selection with the row; nothing is hidden selected.
    QVERIFY(!m_pB->HasSelection());
    VerifyMirrors();

    // The same through the helper, on a branch that is not selected here.
    m_pB->SelectItem(FindItem(*m_pB->model(), "Пирог"));
    m_pA->SelectItem(Item("Книга"));
    // Again set by hand after the selection cleared it. This time the selected item, Книга, stays,
    // so no new selection can clear the pointer; DeleteBranch() has to do that itself.
    m_pDoc->m_pCurRecipe = CLeftView::GetRecipeRecord(FindItem(*m_pB->model(), "Пирог"));
    m_pA->DeleteBranch(Item("Выпечка"));
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    QCOMPARE(m_pShowA->m_pShown, nullptr);
    QCOMPARE(m_pShowB->m_pShown, nullptr);
    QVERIFY(!FindItem(*m_pB->model(), "Пирог").isValid());
    VerifyMirrors();
}

// An item moves only among its own kind: Борщ is the first recipe and does not pass the chapters
// above it, and Выпечка as the last chapter does not pass the recipes below. Books do not move at
// all. In "chapter up: second" it is Супы, the neighbour passed, that ends up closed, not the
// selected Выпечка.
void TestLeftView::moves_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<int>("command");
    QTest::addColumn<QStringList>("order");   // the selected item's siblings afterwards
    QTest::addColumn<QString>("recreated");   // a chapter item made anew, or none
    QTest::addColumn<bool>("modified");
    const QStringList book = {"Супы", "Выпечка", "Борщ", "Щи", "Каша"};
    const QStringList root = {"Книга", "Пустая"};
    QTest::newRow("recipe up: third of three")
        << "Каша" << int(ID_MOVE_UP) << QStringList{"Супы", "Выпечка", "Борщ", "Каша", "Щи"} << "" << true;
    QTest::newRow("recipe up: first after the chapters") << "Борщ" << int(ID_MOVE_RECIPE_UP) << book << "" << false;
    QTest::newRow("recipe down: first")
        << "Борщ" << int(ID_MOVE_RECIPE_DOWN) << QStringList{"Супы", "Выпечка", "Щи", "Борщ", "Каша"} << "" << true;
    QTest::newRow("recipe down: last") << "Каша" << int(ID_MOVE_DOWN) << book << "" << false;
    QTest::newRow("chapter down: first")
        << "Супы" << int(ID_MOVE_DOWN) << QStringList{"Выпечка", "Супы", "Борщ", "Щи", "Каша"} << "Супы" << true;
    QTest::newRow("chapter down: last chapter") << "Выпечка" << int(ID_MOVE_DOWN) << book << "" << false;
    QTest::newRow("chapter up: second")
        << "Выпечка" << int(ID_MOVE_UP) << QStringList{"Выпечка", "Супы", "Борщ", "Щи", "Каша"} << "Супы" << true;
    QTest::newRow("chapter up: first") << "Супы" << int(ID_MOVE_UP) << book << "" << false;
    QTest::newRow("book down") << "Книга" << int(ID_MOVE_DOWN) << root << "" << false;
    QTest::newRow("book up") << "Пустая" << int(ID_MOVE_UP) << root << "" << false;
}

void TestLeftView::moves()
{
    QFETCH(QString, select);
    QFETCH(int, command);
    QFETCH(QStringList, order);
    QFETCH(QString, recreated);
    QFETCH(bool, modified);
    // Everything is opened in both panes first, so that an item found closed afterwards was closed
    // by the move.
    m_pA->expandAll();
    m_pA->SelectItem(Item(select));
    const QStringList before = RecordLines(m_pDoc->m_books);
    m_pB->expandAll();

    // These two commands have no entry in the pane's command table, which commandTable() checks,
    // so their methods are called directly as the child frame does.
    if (command == ID_MOVE_UP)
        m_pA->OnMoveUp();
    else if (command == ID_MOVE_DOWN)
        m_pA->OnMoveDown();
    else
        m_pA->RunHandler(command);

    const QModelIndex current = m_pA->currentIndex();
    QCOMPARE(current.data().toString(), select);
    QVERIFY(m_pA->HasSelection());
    QCOMPARE(ChildLabels(*m_pA->model(), current.parent()), order);
    QCOMPARE(m_pDoc->IsModified(), modified);
    // A refused move must leave the same records at the same addresses, and the document
    // unmodified.
    if (!modified)
        QCOMPARE(RecordLines(m_pDoc->m_books), before);
    if (!recreated.isEmpty()) {
        // The chapter that changed places shows closed here, its subtree
        // too; the other window keeps it open.
        const QModelIndex item = Item(recreated);
        QVERIFY(!m_pA->isExpanded(item));
        // The first child of Супы is the chapter Холодные, so this looks at the level below the
        // moved chapter.
        QVERIFY(!m_pA->isExpanded(m_pA->model()->index(0, 0, item)));
        QCOMPARE(m_pA->GetItemImage(item), 1);
        QVERIFY(m_pB->isExpanded(item));
        QVERIFY(m_pB->isExpanded(m_pA->model()->index(0, 0, item)));
        QCOMPARE(ChildLabels(*m_pA->model(), item), (QStringList{"Холодные", "Уха"}));
    }
    VerifyMirrors();
}

void TestLeftView::movedOrderSurvivesSaveAndReopen()
{
    // Каша passes Щи and Супы passes Выпечка, so both the recipe list and the chapter list have a
    // changed order to save.
    m_pA->SelectItem(Item("Каша"));
    m_pA->OnMoveUp();
    m_pA->SelectItem(Item("Супы"));
    m_pA->OnMoveDown();
    QTemporaryDir dir;
    const QString path = dir.filePath("moved.tvl");
    WriteCollectionFile(path, m_pDoc->m_books);

    CTarvelDoc reopened;
    ReadCollectionFile(path, reopened.m_books);
    // Declared after the document it is attached to, so it is destroyed before it.
    CLeftView pane;
    reopened.AddView(&pane);
    pane.OnInitialUpdate();
    // The reopened collection has records of its own at other addresses, so the part from " @" on
    // is cut off both sides.
    QCOMPARE(ModelLines(*pane.model()).replaceInStrings(QRegularExpression(" @.*"), QString()),
             ModelLines(*m_pA->model()).replaceInStrings(QRegularExpression(" @.*"), QString()));
    QCOMPARE(ChildLabels(*pane.model(), pane.model()->index(0, 0)),
             (QStringList{"Выпечка", "Супы", "Борщ", "Каша", "Щи"}));
}

void TestLeftView::moveDownEndsLabelEdit_data()
{
    QTest::addColumn<QString>("select");
    QTest::newRow("recipe") << "Борщ";
    QTest::newRow("chapter") << "Супы";
}

void TestLeftView::moveDownEndsLabelEdit()
{
    // A menu command runs while the label editor stays open.
    QFETCH(QString, select);
    const QModelIndex old = Item(select);
    // The label changes during the test, so the row is recognised afterwards by the address of its
    // record.
    const void* record = old.data(RecordRole).value<void*>();
    m_pA->SelectItem(old);
    m_pA->EditLabel(old);
    QLineEdit* editor = LabelEditor(m_pA);
    QVERIFY(editor);
    editor->setText(QStringLiteral("Переименовано"));

    // The move has to close the editor and keep what was typed: the new name is expected on the
    // moved row, and no editor may be left open on a row that has changed places.
    m_pA->OnMoveDown();

    const QModelIndex moved = m_pA->currentIndex();
    QCOMPARE(moved.data(RecordRole).value<void*>(), record);
    QCOMPARE(moved.data().toString(), QStringLiteral("Переименовано"));
    QVERIFY(!LabelEditor(m_pA));
    VerifyMirrors();
}

// A recipe dropped on one of its own list goes in front of it: Каша on Борщ gives Каша, Борщ, Щи.
// Dropped on the recipe right below, it therefore stays where it was. On a recipe elsewhere, or on
// a chapter, it goes to the end of that folder. A chapter goes behind the chapters of the target
// folder, and a recipe as target stands for the folder that holds it.
void TestLeftView::moveBranch_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("children");
    QTest::newRow("recipe onto a recipe above it")
        << "Каша" << "Борщ" << "Книга" << QStringList{"Супы", "Выпечка", "Каша", "Борщ", "Щи"};
    QTest::newRow("recipe onto the recipe below it")
        << "Борщ" << "Щи" << "Книга" << QStringList{"Супы", "Выпечка", "Борщ", "Щи", "Каша"};
    QTest::newRow("recipe onto a recipe elsewhere") << "Щи" << "Пирог" << "Выпечка" << QStringList{"Пирог", "Щи"};
    QTest::newRow("recipe onto a chapter") << "Борщ" << "Холодные" << "Холодные" << QStringList{"Окрошка", "Борщ"};
    QTest::newRow("chapter onto a book") << "Холодные" << "Пустая" << "Пустая" << QStringList{"Холодные"};
    QTest::newRow("chapter onto a recipe of its parent")
        << "Супы" << "Каша" << "Книга" << QStringList{"Выпечка", "Супы", "Борщ", "Щи", "Каша"};
    QTest::newRow("chapter onto a chapter with recipes")
        << "Выпечка" << "Супы" << "Супы" << QStringList{"Холодные", "Выпечка", "Уха"};
}

void TestLeftView::moveBranch()
{
    QFETCH(QString, item);
    QFETCH(QString, target);
    QFETCH(QString, parent);
    QFETCH(QStringList, children);
    const QModelIndex old = Item(item);
    const void* record = old.data(RecordRole).value<void*>();

    // The row is followed through the returned index from here on; old was taken before the move
    // and may no longer point at the item.
    const QModelIndex moved = m_pA->MoveBranch(old, Item(target));
    QVERIFY(moved.isValid());

    QCOMPARE(moved.parent(), Item(parent));
    // The record itself has to move; a copy with the same name would have another address.
    QCOMPARE(moved.data(RecordRole).value<void*>(), record);
    QCOMPARE(ChildLabels(*m_pA->model(), Item(parent)), children);
    VerifyMirrors();
}

void TestLeftView::movedItemBecomesCurrent_data()
{
    // how: "up", "down", or "drop:label". current: the recipe every recipe
    // pane shows afterwards; none for a book or chapter.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("current");
    QTest::newRow("recipe up") << "Каша" << "up" << "Каша";
    QTest::newRow("recipe down") << "Борщ" << "down" << "Борщ";
    QTest::newRow("recipe dropped before a sibling") << "Каша" << "drop:Борщ" << "Каша";
    QTest::newRow("recipe dropped on the recipe below it") << "Борщ" << "drop:Щи" << "Борщ";
    QTest::newRow("recipe dropped into a chapter") << "Щи" << "drop:Холодные" << "Щи";
    QTest::newRow("chapter up") << "Выпечка" << "up" << "";
    QTest::newRow("chapter down") << "Супы" << "down" << "";
    QTest::newRow("chapter dropped") << "Выпечка" << "drop:Пустая" << "";
}

void TestLeftView::movedItemBecomesCurrent()
{
    // This window selected the item; since then the other window has
    // selected another recipe, which both recipe panes show.
    QFETCH(QString, item);
    QFETCH(QString, how);
    QFETCH(QString, current);
    m_pA->expandAll();
    m_pA->SelectItem(Item(item));
    const QModelIndex other = FindItem(*m_pB->model(), "Пирог");
    // Selecting in the second pane makes Пирог the document's recipe while the first pane keeps
    // its own selection. The move in the first pane then has to announce its item even though its
    // selection does not change.
    m_pB->SelectItem(other);
    QCOMPARE(m_pShowA->m_pShown, CLeftView::GetRecipeRecord(other));
    const void* record = Item(item).data(RecordRole).value<void*>();
    const int updates = m_pShowB->m_nUpdates;

    if (how == "up")
        m_pA->OnMoveUp();
    else if (how == "down")
        m_pA->OnMoveDown();
    else
        QVERIFY(m_pA->DropItem(Item(item), Item(how.mid(5))).isValid());

    QVERIFY(m_pDoc->IsModified());
    QCOMPARE(m_pA->GetSelectedItem().data(RecordRole).value<void*>(), record);
    const RecipeNode* expected = current.isEmpty() ? nullptr : CLeftView::GetRecipeRecord(Item(current));
    QCOMPARE(m_pDoc->m_pCurRecipe, expected);
    QCOMPARE(m_pShowA->m_pShown, expected);
    QCOMPARE(m_pShowB->m_pShown, expected);
    // One move gives one update, though the row is both moved and selected again.
    QCOMPARE(m_pShowB->m_nUpdates, updates + 1);
    // The other window keeps its own selection.
    QCOMPARE(m_pB->GetSelectedItem(), FindItem(*m_pB->model(), "Пирог"));
    VerifyMirrors();
}

void TestLeftView::sort()
{
    // Names are ordered as the user's locale orders them.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The default locale is shared by the process, and a failing QCOMPARE returns early, so the
    // guard is what restores it in either case.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    Build([](RcpBookList& books) {
        RcpBookNode* book = AddBook(books, QStringLiteral("Книга"));
        for (const char* name : {"b", "A", "a"}) {
            RcpBookNode* chapter = AddBook(book->m_chapters, QString::fromUtf8(name));
            AddRecipe(*chapter, QStringLiteral("я"));
            AddRecipe(*chapter, QStringLiteral("Ю"));
        }
        // By character code Б would come before а; the expected order а, Б, в shows that the
        // locale decides. Chapters and recipes are sorted separately, so the Latin chapter names
        // stay in front.
        for (const char* name : {"в", "Б", "а"})
            AddRecipe(*book, QString::fromUtf8(name));
    });
    const QAbstractItemModel* model = m_pA->model();
    const QModelIndex book = model->index(0, 0);
    m_pA->SelectItem(book);
    m_pA->expand(book);
    m_pA->expand(model->index(0, 0, book));
    // The other window has the first chapter, "b", open with "я" selected.
    m_pB->SelectItem(model->index(0, 0, model->index(0, 0, book)));
    m_pA->SelectItem(book);

    m_pA->RunHandler(ID_SORT);

    QCOMPARE(m_pA->currentIndex(), book);
    QVERIFY(m_pA->isExpanded(book));
    QCOMPARE(ChildLabels(*model, book), (QStringList{"A", "a", "b", "а", "Б", "в"}));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(ChildLabels(*model, model->index(i, 0, book)), (QStringList{"Ю", "я"}));
        QVERIFY(!m_pA->isExpanded(model->index(i, 0, book)));
    }
    // The other window follows its rows to their new places.
    QVERIFY(m_pB->isExpanded(model->index(2, 0, book)));
    // Chapter "b" has gone from row 0 to row 2, and inside it "я" has gone from row 0 to row 1
    // behind "Ю". The selection must be on the same recipe in its new place.
    QCOMPARE(m_pB->GetSelectedItem(), model->index(1, 0, model->index(2, 0, book)));
    QVERIFY(m_pDoc->IsModified());
    // No wait cursor may be left set for the application once the sort is done.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    VerifyMirrors();
}

void TestLeftView::otherPaneKeepsExpansionAndSelection()
{
    const QAbstractItemModel& model = *m_pB->model();
    // A pane this low cannot show all its rows, so there is a scroll position that could get lost.
    m_pB->setFixedHeight(80);
    QTest::qWait(50);
    m_pB->SelectItem(FindItem(model, "Уха"));
    m_pB->expand(FindItem(model, "Книга"));
    m_pB->verticalScrollBar()->setValue(m_pB->verticalScrollBar()->maximum());
    const int scroll = m_pB->verticalScrollBar()->value();
    QVERIFY(scroll > 0);
    RecipeNode* shown = m_pDoc->m_pCurRecipe;
    QCOMPARE(shown, CLeftView::GetRecipeRecord(FindItem(model, "Уха")));
    // Now the user works in the other window.
    m_pA->setCurrentIndex(Item("Супы"));
    // Selecting Супы cleared the current recipe. Putting it back without an update makes the add
    // itself responsible for clearing it.
    m_pDoc->m_pCurRecipe = shown;
    const int updates = m_pShowB->m_nUpdates;

    m_pA->OnAddChapter();

    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);  // a chapter is selected in the pane in use
    // Used after the add and again after the rename, moves and delete. A failed check returns only
    // from the lambda, but it still marks the test as failed.
    const auto verifyOtherWindow = [&] {
        QCOMPARE(m_pB->GetSelectedItem(), FindItem(model, "Уха"));
        QVERIFY(m_pB->isExpanded(FindItem(model, "Книга")));
        QVERIFY(m_pB->isExpanded(FindItem(model, "Супы")));
        QVERIFY(!m_pB->isExpanded(FindItem(model, "Выпечка")));
        QCOMPARE(m_pB->GetItemImage(FindItem(model, "Супы")), 3);
        QCOMPARE(m_pB->verticalScrollBar()->value(), scroll);
    };
    verifyOtherWindow();
    QVERIFY(FindItem(model, "Chapter").isValid());
    VerifyMirrors();

    // Rename, move and delete there: this window stays as it was.
    m_pA->OnEndLabelEdit(Item("Chapter"), QStringLiteral("Закуски"));
    m_pA->SelectItem(Item("Щи"));
    m_pA->OnMoveUp();
    m_pA->SelectItem(Item("Выпечка"));
    m_pA->OnMoveUp();
    AnswerMessageBox(QMessageBox::Ok);
    m_pA->SelectItem(Item("Закуски"));
    m_pA->OnDeleteItem();
    verifyOtherWindow();
    // Its recipe pane shows what the window in use selected last.
    QVERIFY(m_pShowB->m_nUpdates > updates);
    // Супы holds Холодные, Закуски, Уха, so deleting Закуски selects its next sibling Уха, which
    // is a recipe and is shown.
    QVERIFY(CLeftView::IsRecipeItem(m_pA->GetSelectedItem()));
    QCOMPARE(m_pShowB->m_pShown, CLeftView::GetRecipeRecord(m_pA->GetSelectedItem()));
    VerifyMirrors();
}

void TestLeftView::collapsingMovesTheSelectionUp()
{
    m_pA->SelectItem(Item("Окрошка"));
    m_pB->SelectItem(Item("Окрошка"));
    QCOMPARE(m_pShowA->m_pShown, CLeftView::GetRecipeRecord(Item("Окрошка")));
    // A click on the branch sign of Супы closes it.
    const QModelIndex soups = Item("Супы");
    const QRect rect = m_pA->visualRect(soups);
    // The branch sign is drawn in the indentation to the left of the row's own rectangle, so the
    // click goes 8 pixels outside its left edge.
    QTest::mouseClick(m_pA->viewport(), Qt::LeftButton, {}, QPoint(rect.left() - 8, rect.center().y()));
    QVERIFY(!m_pA->isExpanded(soups));
    // The selected Окрошка would be hidden under the closed chapter, so the selection goes to the
    // chapter and the recipe panes become empty.
    QCOMPARE(m_pA->GetSelectedItem(), soups);
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    QCOMPARE(m_pShowB->m_pShown, nullptr);
    // The other window keeps its own.
    QCOMPARE(m_pB->GetSelectedItem(), Item("Окрошка"));

    // Closing the item itself, or one beside the selection, changes nothing.
    m_pA->SelectItem(Item("Выпечка"));
    m_pA->collapse(Item("Выпечка"));
    m_pA->collapse(soups);
    QCOMPARE(m_pA->GetSelectedItem(), Item("Выпечка"));
    // Here the selected item is a child of the one being closed, so the selection moves up again,
    // from Выпечка to Книга.
    m_pA->collapse(Item("Книга"));
    QCOMPARE(m_pA->GetSelectedItem(), Item("Книга"));
}

void TestLeftView::selectionIsNeverCleared_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("click on empty space") << "click";
    QTest::newRow("Ctrl+click on the item") << "ctrl-click";
    QTest::newRow("Ctrl+Space") << "ctrl-space";
}

// In each case a view with ordinary extended selection could end up with nothing selected. The
// item must stay selected and the recipe panes must keep showing it.
void TestLeftView::selectionIsNeverCleared()
{
    QFETCH(QString, how);
    m_pA->SelectItem(Item("Щи"));
    m_pA->setFocus();
    const RecipeNode* shchi = CLeftView::GetRecipeRecord(Item("Щи"));
    // Five pixels above the lower edge lies below the last of the seven rows that are open, so no
    // row is hit.
    if (how == "click")
        QTest::mouseClick(m_pA->viewport(), Qt::LeftButton, {}, QPoint(20, m_pA->viewport()->height() - 5));
    else if (how == "ctrl-click")
        QTest::mouseClick(m_pA->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          m_pA->visualRect(Item("Щи")).center());
    else
        QTest::keyClick(m_pA, Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(m_pA->GetSelectedItem(), Item("Щи"));
    QCOMPARE(m_pDoc->m_pCurRecipe, shchi);
    QCOMPARE(m_pShowB->m_pShown, shchi);
}

void TestLeftView::f2Renames()
{
    m_pA->SelectItem(Item("Выпечка"));
    m_pA->setFocus();
    QTest::keyClick(m_pA, Qt::Key_F2);
    QLineEdit* editor = LabelEditor(m_pA);
    QVERIFY(editor);
    editor->setText(QStringLiteral("Пироги"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The commit happens in a later turn of the event loop, so the new name can be checked only
    // after the editor is gone.
    QTRY_VERIFY(!LabelEditor(m_pA));
    QCOMPARE(Book("Пироги")->m_strName, QStringLiteral("Пироги"));
    QVERIFY(m_pDoc->IsModified());

    // Nothing selected: nothing to rename.
    m_pA->selectionModel()->clear();
    QTest::keyClick(m_pA, Qt::Key_F2);
    QVERIFY(!LabelEditor(m_pA));
}

void TestLeftView::renamingTheShownRecipeInPlace()
{
    // Both recipe panes show Борщ; its label is renamed in the other window.
    m_pA->SelectItem(Item("Борщ"));
    m_pB->SelectItem(Item("Борщ"));
    // Noted after both selections, which send updates of their own, so that just the rename is
    // counted.
    const int updatesA = m_pShowA->m_nUpdates;
    const int updatesB = m_pShowB->m_nUpdates;
    m_pB->EditLabel(Item("Борщ"));
    QLineEdit* editor = LabelEditor(m_pB);
    QVERIFY(editor);
    editor->setText(QStringLiteral("Борщ украинский"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!LabelEditor(m_pB));
    // The edit was made in the second pane, yet both recipe panes get one update each, because the
    // renamed recipe is the one the document shows.
    QCOMPARE(m_pShowA->m_nUpdates, updatesA + 1);
    QCOMPARE(m_pShowB->m_nUpdates, updatesB + 1);
    QCOMPARE(m_pShowA->m_pShown->m_strName, QStringLiteral("Борщ украинский"));
    QCOMPARE(Item("Борщ украинский").data().toString(), QStringLiteral("Борщ украинский"));

    // Renaming another recipe leaves the recipe panes alone.
    m_pA->OnEndLabelEdit(Item("Щи"), QStringLiteral("Щи зелёные"));
    QCOMPARE(m_pShowA->m_nUpdates, updatesA + 1);
}

void TestLeftView::longLabels_data()
{
    // A name of the given length, made long, then: rename (typed into the
    // label editor), paste, drop, move or sort, or the label editor opened on
    // it and taken back unchanged. The tree shows at most the first 255
    // characters; the record keeps the whole name.
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("label");
    // The 255th character is Ю, the last one that fits. A cut one too early loses it, and a cut
    // one too late shows the х that follows in longer names.
    const QString head = QString(254, QChar(u'Ж')) + QChar(u'Ю');
    // 255 just fits, 256 is one too many, and 300 is well over the limit.
    for (int length : {255, 256, 300}) {
        const QByteArray n = QByteArray::number(length);
        for (const char* step : {"rename", "paste", "drop", "move", "sort"})
            QTest::newRow(QByteArray(step) + " recipe, " + n) << step << "Щи" << length << head;
        for (const char* step : {"rename", "paste", "drop", "reopen"})
            QTest::newRow(QByteArray(step) + " chapter, " + n) << step << "Выпечка" << length << head;
        QTest::newRow("reopen recipe, " + n) << "reopen" << "Щи" << length << head;
    }
    // One character below the limit, so the label is the whole name and there is no Ю in it.
    QTest::newRow("rename recipe, 254") << "rename" << "Щи" << 254 << QString(254, QChar(u'Ж'));
}

void TestLeftView::longLabels()
{
    QFETCH(QString, step);
    QFETCH(QString, item);
    QFETCH(int, length);
    QFETCH(QString, label);
    QString name = QString(254, QChar(u'Ж'));
    // For 300 this adds Ю and 45 times х to the 254 letters; for 255 it adds Ю alone.
    if (length > 254)
        name += QChar(u'Ю') + QString(length - 255, QChar(u'х'));
    QCOMPARE(name.size(), length);
    m_pA->expandAll();
    const QModelIndex old = Item(item);
    // Read now, because old must not be used once a step has moved the row.
    const bool isRecipe = CLeftView::IsRecipeItem(old);
    m_pA->SelectItem(old);
    if (step == "rename") {
        m_pA->EditLabel(old);
        QLineEdit* editor = LabelEditor(m_pA);
        QVERIFY(editor);
        editor->setText(name);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!LabelEditor(m_pA));
    } else {
        // Renames through the model's editing object, which takes the parent folder and the row,
        // so the label editor plays no part in the steps that follow.
        m_pA->GetModel()->Edit().Rename(*m_pA->GetModel()->ParentFolder(old), old.row(), name);
        if (step == "reopen") {
            m_pA->EditLabel(m_pA->GetSelectedItem());
            QLineEdit* editor = LabelEditor(m_pA);
            QVERIFY(editor);
            // The editor opens with the label, cut to 255 characters. Confirming it unchanged must
            // not write that shortened text back over the longer name, which the record check at
            // the end would show.
            QCOMPARE(editor->text(), label);
            QTest::keyClick(editor, Qt::Key_Return);
            QTRY_VERIFY(!LabelEditor(m_pA));
        } else if (step == "paste") {
            m_pA->OnCopy();
            m_pA->SelectItem(Item("Пустая"));
            m_pA->OnPaste();
            QCOMPARE(ChildLabels(*m_pA->model(), Item("Пустая")), QStringList{label});
        } else if (step == "drop") {
            QVERIFY(m_pA->DropItem(m_pA->GetSelectedItem(), Item("Пустая")).isValid());
        } else if (step == "move") {
            m_pA->OnMoveDown();
        } else if (step == "sort") {
            m_pA->SelectItem(Item("Книга"));
            m_pA->OnSort();
            // Ж sorts between Б and К, so the renamed recipe stands between Борщ and Каша.
            QCOMPARE(ChildLabels(*m_pA->model(), Item("Книга")),
                     (QStringList{"Выпечка", "Супы", "Борщ", label, "Каша"}));
        }
    }
    const QString where = step == "paste" || step == "drop" ? "Пустая" : "Книга";
    for (const CLeftView* pane : {m_pA, m_pB}) {
        // A pasted copy is the one in Пустая; the source stays where it was.
        const QModelIndex shown = step == "paste" ? pane->model()->index(0, 0, FindItem(*pane->model(), "Пустая"))
                                                  : FindItem(*pane->model(), label);
        QVERIFY(shown.isValid());
        QCOMPARE(shown.parent().data().toString(), where);
        QCOMPARE(shown.data().toString(), label);
        // Whatever the step did to the label, the record must have the full name.
        if (isRecipe)
            QCOMPARE(CLeftView::GetRecipeRecord(shown)->m_strName, name);
        else
            QCOMPARE(CLeftView::GetBookRecord(shown)->m_strName, name);
    }
    VerifyMirrors();
}

void TestLeftView::randomEdits()
{
    // Thousands of edits of every kind, from both windows, each followed by
    // the checks: both trees show the records, the current recipe is alive,
    // and the collection reads back as written.
    QRandomGenerator rng(20261215);
    // Unset, not a number, zero or negative all give the default of 2000 steps.
    const int steps = qEnvironmentVariableIntValue("TARVEL_RANDOM_STEPS") > 0
        ? qEnvironmentVariableIntValue("TARVEL_RANDOM_STEPS") : 2000;
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    const QAbstractItemModel* model = m_pA->model();
    // Listens to the model's signals and reports broken row counts, parents or insert and remove
    // notices as test failures while the edits run.
    QAbstractItemModelTester tester(m_pA->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Any row, found by walking down from the root at random.
    const auto randomItem = [&]() -> QModelIndex {
        QModelIndex parent;
        QModelIndex picked;
        // At each level there is one chance in three to stop; otherwise the walk goes on down
        // until it meets a row without children. An empty tree gives an invalid index, so the
        // edits below are also tried with that.
        while (model->rowCount(parent) > 0) {
            picked = model->index(int(rng.bounded(model->rowCount(parent))), 0, parent);
            if (rng.bounded(3) == 0)
                break;
            parent = picked;
        }
        return picked;
    };
    const auto name = [&] { return QStringLiteral("n%1").arg(rng.bounded(1000)); };
    for (int step = 0; step < steps; ++step) {
        CLeftView* pane = rng.bounded(2) ? m_pA : m_pB;
        if (rng.bounded(4) == 0)
            pane->SelectItem(randomItem());
        if (rng.bounded(8) == 0)
            pane->expand(randomItem());
        // Read after the random selection above. It may be invalid, for example at the start, when
        // nothing has been selected yet.
        const QModelIndex selected = pane->GetSelectedItem();
        switch (rng.bounded(10)) {
        case 0:
            // Books are added only while there are fewer than six, which keeps the top level small
            // over thousands of steps.
            if (model->rowCount() < 6)
                pane->OnAddBook();
            break;
        case 1:
            pane->OnAddChapter();
            break;
        case 2: {
            Recipe recipe;
            recipe.m_strName = name();
            // bounded(5) gives 0 to 4, so the ratings run from -2 to 2.
            recipe.m_nRating = qint16(int(rng.bounded(5)) - 2);
            pane->InsertRecipeItem(recipe, selected.isValid() ? selected : randomItem());
            break;
        }
        case 3:
            // Recipes are deleted each time, but whole branches only one time in four, so the tree
            // is not emptied faster than it grows. Both calls work without a question that would
            // need an answer.
            if (CLeftView::IsRecipeItem(selected))
                pane->DeleteRecipeItem(selected);
            else if (rng.bounded(4) == 0)
                pane->DeleteBranch(selected);
            break;
        case 4:
            pane->OnMoveUp();
            break;
        case 5:
            pane->OnMoveDown();
            break;
        case 6:
            // Item and target are drawn independently, so a drop on itself or into its own subtree
            // comes up as well; the checks below must hold then too.
            pane->MoveBranch(randomItem(), randomItem());
            break;
        case 7:
            pane->OnEndLabelEdit(randomItem(), name());
            break;
        case 8:
            if (rng.bounded(5) == 0)
                pane->OnSort();
            break;
        case 9:
            if (const QModelIndex h = randomItem(); CLeftView::IsRecipeItem(h)) {
                Recipe values;
                values.m_strName = name();
                values.m_strNotes = name();
                values.m_nRating = qint16(int(rng.bounded(5)) - 2);
                // Changes the record through the editing object, without the sheet, so no modal
                // window has to be answered.
                pane->GetModel()->Edit().ChangeRecipe(*pane->GetModel()->ParentFolder(h), h.row(), values);
            }
            break;
        }
        // A label editor opened by an add is closed as Escape would.
        if (QLineEdit* editor = LabelEditor(pane))
            QTest::keyClick(editor, Qt::Key_Escape);

        const QStringList records = RecordLines(m_pDoc->m_books);
        for (const CLeftView* view : {m_pA, m_pB}) {
            QCOMPARE(ModelLines(*view->model()), records);
            QCOMPARE(ShownRows(view), ExpectedRows(view));
        }
        // The editing object has its own check against the records, in addition to the comparison
        // of the rows.
        QVERIFY(pane->GetModel()->Edit().MatchesRecords());
        QVERIFY(!m_pDoc->m_pCurRecipe || m_pDoc->ContainsRecipe(m_pDoc->m_pCurRecipe));
        QByteArray bytes;
        {
            // The inner block ends the archive and the buffer before bytes is read back.
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            Archive ar(buffer, Archive::store);
            m_pDoc->Serialize(ar);
        }
        CTarvelDoc reread;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            Archive ar(buffer, Archive::load);
            reread.Serialize(ar);
        }
        // The records read back lie at other addresses, so just the tree, kinds and names are
        // compared.
        QCOMPARE(RecordLines(reread.m_books, false), RecordLines(m_pDoc->m_books, false));
        // The model tester marks the test as failed without leaving this function, so the loop
        // stops here at the first bad step and does not pile up later errors.
        if (QTest::currentTestFailed()) {
            qWarning("failed at step %d", step);
            return;
        }
    }
}

// Supplies main() with the application object the widgets need. The class is declared in this
// source file, so its generated moc code has to be included after it.
QTEST_MAIN(TestLeftView)
#include "tst_left_view.moc"
