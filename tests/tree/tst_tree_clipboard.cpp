/*
 * Exercises the tree pane's cut, copy, paste, drag and drop, context menus and text export against
 * live collections. Before each test run two collections are opened, each with a document and two
 * tree panes. Test steps go through the command router, direct pane calls or synthetic mouse
 * events, and the outcome is compared as one line of text built from the document's records. Most
 * scenarios are table driven: a _data function gives the rows and its namesake plays them. The
 * recipe clipboard and the settings are shared by the whole process, so they are reset between
 * runs.
 */
#include "ModalDriver.h"
#include "TreeFixtures.h"

#include "settings/AppSettings.h"
#include "app/ChildFrame.h"
#include "commands/CommandRouter.h"
#include "document/TarvelDoc.h"
#include "document/TextFileExport.h"
#include "model/CollectionEdit.h"
#include "storage/FileException.h"
#include "model/RcpClipboard.h"
#include "model/RecipeLinks.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "document/CollectionModel.h"
#include "tree/LeftView.h"
#include "recipeview/RecipeView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// A collection in one line: each book or chapter as name[...], recipes by name.
QString Shape(const RcpBook& book)
{
    // Chapters are written before recipes at each level, whatever order they were added in. A book
    // Книга with recipe Щи and chapter Супы holding Уха gives "Книга[Супы[Уха] Щи]". An empty
    // folder keeps its brackets, as in "Пустая[]", which is how a book or chapter is told from a
    // recipe.
    QStringList parts;
    for (const RcpBookNode* c = book.m_chapters.m_pHead; c; c = c->m_pNext)
        parts << Shape(*c);
    for (const RecipeNode* r = book.m_recipes.m_pHead; r; r = r->m_pNext)
        parts << r->m_strName;
    return book.m_strName + '[' + parts.join(' ') + ']';
}

// Joins the top-level books with spaces, in list order; a collection without books gives an empty
// string.
QString Shape(const RcpBookList& books)
{
    QStringList parts;
    for (const RcpBookNode* b = books.m_pHead; b; b = b->m_pNext)
        parts << Shape(*b);
    return parts.join(' ');
}

// One open collection with two tree panes on it.
struct OpenCollection {
    // Declared before host so that it is destroyed after it: members go in reverse order, and the
    // panes in host still refer to this document while they are being torn down.
    std::unique_ptr<CTarvelDoc> doc;
    std::unique_ptr<QWidget> host;
    // The three raw pointers are owned by host, directly or through the frame, and dangle once
    // host is gone. They must not be deleted here.
    CChildFrame* frame = nullptr;
    CLeftView* pane = nullptr;
    CLeftView* other = nullptr;

    // The index returned is good until the next change to the model, so the tests look items up
    // again after an edit rather than keep the result.
    QModelIndex Item(const QString& label) const { return FindItem(*pane->model(), label); }
    // The route of a command with the tree pane of the frame active.
    CommandRouter::Route Route() const { return {pane, doc.get(), frame}; }
    void VerifyMirrors() const
    {
        // The records are the truth, and both panes must list the same lines. The second pane is
        // there for this: it did not start the edit, so it shows whether changes reach the other
        // views of the document. A failed check ends this method but not the test that called it.
        const QStringList records = RecordLines(doc->m_books);
        QCOMPARE(ModelLines(*pane->model()), records);
        QCOMPARE(ModelLines(*other->model()), records);
        QVERIFY(pane->GetModel()->Edit().MatchesRecords());
    }
};

// Builds a collection on screen, with the records supplied by fill. The caller owns the result,
// and dropping it closes the widgets first and the document after them.
std::unique_ptr<OpenCollection> Open(const std::function<void(RcpBookList&)>& fill)
{
    auto c = std::make_unique<OpenCollection>();
    c->doc = std::make_unique<CTarvelDoc>();
    c->doc->SetTitle(QStringLiteral("Рецепты.tvl"));
    // The records are in place before a view exists, so the initial updates below build their
    // trees from finished data and no change notices are needed.
    fill(c->doc->m_books);
    c->host = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(c->host.get());
    c->frame = new CChildFrame(c->doc.get());
    c->frame->InitialUpdate();
    c->pane = c->frame->GetTreePane();
    c->other = new CLeftView;
    layout->addWidget(c->frame);
    layout->addWidget(c->other);
    // The frame brings its own tree pane, while this second one is registered with the document by
    // hand and then updated by hand. Without the registration it would not hear of later edits and
    // VerifyMirrors would fail.
    c->doc->AddView(c->other);
    c->other->OnInitialUpdate();
    // Cleared last, after filling and both initial updates, so that IsModified later tells only of
    // what the test did.
    c->doc->SetModifiedFlag(false);
    // Widgets need a real size and must be shown before visualRect and indexAt mean anything. The
    // height also leaves empty space below the last row, which several tests press or drop on.
    c->host->resize(700, 500);
    c->host->show();
    return c;
}

// Builds the collection described by kFirst. Labels are unique in it, because the tests find items
// by label alone.
void FillFirst(RcpBookList& books)
{
    RcpBookNode* book = AddBook(books, QStringLiteral("Книга"));
    RcpBookNode* soups = AddBook(book->m_chapters, QStringLiteral("Супы"));
    RcpBookNode* cold = AddBook(soups->m_chapters, QStringLiteral("Холодные"));
    AddRecipe(*cold, QStringLiteral("Окрошка"), 1);
    AddRecipe(*soups, QStringLiteral("Уха"));
    RcpBookNode* baking = AddBook(book->m_chapters, QStringLiteral("Выпечка"));
    AddRecipe(*baking, QStringLiteral("Пирог"), 2);
    AddRecipe(*book, QStringLiteral("Борщ"), 2);
    AddRecipe(*book, QStringLiteral("Щи"));
    AddRecipe(*book, QStringLiteral("Каша"), -2);
    AddBook(books, QStringLiteral("Пустая"));
}

void FillSecond(RcpBookList& books)
{
    RcpBookNode* book = AddBook(books, QStringLiteral("Другая"));
    AddBook(book->m_chapters, QStringLiteral("Глава"));
    AddRecipe(*book, QStringLiteral("Чай"));
}

// What FillFirst and FillSecond build, in the notation of Shape. These must be changed together
// with the fill functions. They are plain character pointers, so a row that appends to one first
// turns one side into a QString.
const char* const kFirst = "Книга[Супы[Холодные[Окрошка] Уха] Выпечка[Пирог] Борщ Щи Каша] Пустая[]";
const char* const kSecond = "Другая[Глава[] Чай]";

// Opens a context menu through press, notes which one it was and what it
// enables, and closes it.
struct MenuSeen {
    int id = 0; // 0: no menu
    // Labels in menu order with the mnemonic ampersands removed and separators left out.
    QStringList enabled;
};

MenuSeen PressRightAndLook(CLeftView* pane, const QPoint& at)
{
    MenuSeen seen;
    // Queued before the press, because a menu that runs its own event loop keeps mousePress from
    // returning until it is closed. The timer then fires inside that loop, looks at the menu and
    // closes it.
    QTimer::singleShot(0, [&seen] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        const QList<QAction*> actions = menu->actions();
        // The menu carries no id, so its first action tells which one it is: the recipe menu
        // starts with "Модифицировать...", and whatever starts otherwise is taken for the item
        // menu.
        seen.id = actions.first()->text().remove(QLatin1Char('&')) == QStringLiteral("Модифицировать...") ? IDR_RECIPE_MENU : IDR_ITEM_MENU;
        for (QAction* a : actions)
            if (!a->isSeparator() && a->isEnabled())
                seen.enabled << a->text().remove(QLatin1Char('&'));
        menu->close();
    });
    QTest::mousePress(pane->viewport(), Qt::RightButton, {}, at);
    // If no menu opened, the timer is still pending. It has to run here, while seen exists, since
    // the lambda holds a reference to it.
    QCoreApplication::processEvents();
    QTest::mouseRelease(pane->viewport(), Qt::RightButton, {}, at);
    return seen;
}

// Answers the save dialog: checks what it proposes, then chooses path.
void AnswerSaveDialog(const QString& path, QString* proposed)
{
    // The callback runs later, when a modal window is up, so proposed must stay alive until then.
    // It is only filled in here as "file name|suffix|filters"; comparing it is left to the caller.
    // A modal window of another kind is left alone.
    WhenModal([path, proposed](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return;
        *proposed = QStringLiteral("%1|%2|%3")
                        .arg(QFileInfo(dialog->selectedFiles().value(0)).fileName(), dialog->defaultSuffix(),
                             dialog->nameFilters().join(';'));
        dialog->selectFile(path);
        // accept is protected in QFileDialog, so it is called by name through the meta-object. The
        // direct connection runs it within this call, and an overwrite question it raises is
        // handled before it returns.
        QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    });
}

} // namespace

// Each data row gets fresh collections from init, so rows do not depend on one another or on their
// order. A test that needs other contents assigns a new collection to m_pA or m_pB, which closes
// the one init opened.
class TestTreeClipboard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clipboard_data();
    void clipboard();
    void extrasTravelWithTheItems();
    void commandStates_data();
    void commandStates();
    void treePaneStates_data();
    void treePaneStates();
    void recipePaneStates_data();
    void recipePaneStates();
    void recipePaneCutAndCopy_data();
    void recipePaneCutAndCopy();
    void rightPress_data();
    void rightPress();
    void menuKeyOpensSelectedItemsMenu();
    void rowHitRightOfLabel_data();
    void rowHitRightOfLabel();
    void exportBytes_data();
    void exportBytes();
    void exportFailures();
    void drops_data();
    void drops();
    void dragGesture();
    void selectionBeforeADrag_data();
    void selectionBeforeADrag();
    void linksLeavingTheirCollection_data();
    void linksLeavingTheirCollection();

private:
    std::unique_ptr<OpenCollection> m_pA;
    std::unique_ptr<OpenCollection> m_pB;
};

void TestTreeClipboard::initTestCase()
{
    // Sends the standard settings and data locations to test directories, so a run does not touch
    // the user's own files. It has to come before the settings are first used.
    QStandardPaths::setTestModeEnabled(true);
}

void TestTreeClipboard::init()
{
    // The label font affects row heights and label widths, which the mouse tests turn into
    // coordinates, so each run starts from a default one.
    GetAppSettings().m_fontTreeLabel = RcpFont{};
    // The clipboard outlives a test, and a leftover item would enable Paste in rows that expect
    // nothing to be held.
    GetRcpClipboard().Clear();
    m_pA = Open(FillFirst);
    m_pB = Open(FillSecond);
}

void TestTreeClipboard::cleanup()
{
    // Runs after failed tests too, so nothing is carried into the next row whichever check stopped
    // the test.
    m_pA.reset();
    m_pB.reset();
    GetRcpClipboard().Clear();
}

void TestTreeClipboard::clipboard_data()
{
    // Steps, separated by ';': "A:label" selects in the first collection,
    // "B:label" in the second, then copy, cut, paste, del (the selected
    // item, through the edits) or rename:name (the selected item).
    QTest::addColumn<QString>("steps");
    // The next two columns are both collections in the notation of Shape after the last step. The
    // modified flags show that copying leaves a document unmodified while cutting and pasting do
    // not. The step copyrecipe is also understood and runs the separate copy recipe command.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("firstModified");
    QTest::addColumn<bool>("secondModified");
    // Label selected at the end in the collection that the last "A:" or "B:" step made active;
    // after a paste that is the pasted item.
    QTest::addColumn<QString>("selected");

    // Pasting on a recipe means pasting into its folder. Пирог lies in Выпечка, so the held
    // chapter becomes a chapter of Выпечка and is listed ahead of Пирог.
    QTest::newRow("chapter onto a recipe elsewhere goes before its recipes")
        << "A:Холодные;copy;A:Пирог;paste"
        << "Книга[Супы[Холодные[Окрошка] Уха] Выпечка[Холодные[Окрошка] Пирог] Борщ Щи Каша] Пустая[]" << kSecond
        << true << false << "Холодные";
    // Two pastes in one row: first a chapter into a chapter of the other collection, then a book
    // while a deeply nested recipe is selected. The book ignores that selection and becomes the
    // last top-level book, after Пустая.
    QTest::newRow("book pastes at the end whatever is selected")
        << "A:Выпечка;copy;B:Глава;paste;A:Книга;copy;A:Окрошка;paste" << kFirst + QString(" Книга[Супы[Холодные[Окрошка] Уха] Выпечка[Пирог] Борщ Щи Каша]")
        << "Другая[Глава[Выпечка[Пирог]] Чай]" << true << true << "Книга";
    QTest::newRow("book into the other collection only")
        << "A:Книга;copy;B:Чай;paste" << kFirst
        << QString(kSecond) + " Книга[Супы[Холодные[Окрошка] Уха] Выпечка[Пирог] Борщ Щи Каша]" << false << true
        << "Книга";
    QTest::newRow("chapter across collections") << "A:Супы;copy;B:Глава;paste" << kFirst
                                                << "Другая[Глава[Супы[Холодные[Окрошка] Уха]] Чай]" << false
                                                << true << "Супы";
    // A paste does not use up what is held. The first paste selects the new Уха, the second then
    // lands on a recipe of Выпечка and so goes into the same chapter, giving "Пирог Уха Уха".
    QTest::newRow("cut recipe, paste twice elsewhere")
        << "A:Уха;cut;A:Выпечка;paste;paste"
        << "Книга[Супы[Холодные[Окрошка]] Выпечка[Пирог Уха Уха] Борщ Щи Каша] Пустая[]" << kSecond << true << false
        << "Уха";
    QTest::newRow("cut chapter, paste in the other collection")
        << "A:Супы;cut;B:Чай;paste" << "Книга[Выпечка[Пирог] Борщ Щи Каша] Пустая[]"
        << "Другая[Глава[] Супы[Холодные[Окрошка] Уха] Чай]" << true << true << "Супы";
    // The pasted Супы holds the chapter as it was when copied, without the new copy inside it, so
    // pasting a chapter into itself ends after one level.
    QTest::newRow("chapter pasted into itself")
        << "A:Супы;copy;paste"
        << "Книга[Супы[Холодные[Окрошка] Супы[Холодные[Окрошка] Уха] Уха] Выпечка[Пирог] Борщ Щи Каша] Пустая[]"
        << kSecond << true << false << "Супы";
    // The selected Окрошка lies in Холодные, so the copy goes there, two levels inside its own
    // source. Холодные within the pasted copy still has nothing but Окрошка.
    QTest::newRow("chapter pasted into its own sub-chapter")
        << "A:Супы;copy;A:Окрошка;paste"
        << "Книга[Супы[Холодные[Супы[Холодные[Окрошка] Уха] Окрошка] Уха] Выпечка[Пирог] Борщ Щи Каша] Пустая[]"
        << kSecond << true << false << "Супы";
    // Deleting the source after the copy must not affect what is held: the clipboard has its own
    // records and not pointers into the document.
    QTest::newRow("held copy outlives its deleted source")
        << "A:Супы;copy;del;A:Пустая;paste"
        << "Книга[Выпечка[Пирог] Борщ Щи Каша] Пустая[Супы[Холодные[Окрошка] Уха]]" << kSecond << true << false
        << "Супы";
    // The source becomes Лапша after the copy, yet Щи is pasted. The first collection stays
    // unmodified in the expected flags although it was renamed.
    QTest::newRow("held recipe keeps the name it had")
        << "A:Щи;copy;rename:Лапша;B:Другая;paste"
        << "Книга[Супы[Холодные[Окрошка] Уха] Выпечка[Пирог] Борщ Лапша Каша] Пустая[]" << "Другая[Глава[] Чай Щи]"
        << false << true << "Щи";
    QTest::newRow("copy recipe command") << "B:Чай;copyrecipe;A:Пустая;paste"
                                         << "Книга[Супы[Холодные[Окрошка] Уха] Выпечка[Пирог] Борщ Щи Каша] Пустая[Чай]"
                                         << kSecond << true << false << "Чай";
    QTest::newRow("nothing held pastes nothing") << "A:Пустая;paste" << kFirst << kSecond << false << false
                                                 << "Пустая";
}

void TestTreeClipboard::clipboard()
{
    QFETCH(QString, steps);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, firstModified);
    QFETCH(bool, secondModified);
    QFETCH(QString, selected);

    // The collection that the steps without a prefix act on; an "A:" or "B:" step switches it.
    OpenCollection* active = m_pA.get();
    for (const QString& step : steps.split(';')) {
        if (step.startsWith("A:") || step.startsWith("B:")) {
            active = step.startsWith('A') ? m_pA.get() : m_pB.get();
            // Looked up anew for each step, since the edits before it may have made older indexes
            // stale. For "A:Супы" the label is what follows the first two characters.
            const QModelIndex item = active->Item(step.mid(2));
            QVERIFY2(item.isValid(), qPrintable(step));
            active->pane->SelectItem(item);
        } else if (step == "copy") {
            QVERIFY(CommandRouter::Execute(ID_COPY_ITEM, active->Route()));
        } else if (step == "copyrecipe") {
            QVERIFY(CommandRouter::Execute(ID_COPY_RECIPE, active->Route()));
        } else if (step == "cut") {
            QVERIFY(CommandRouter::Execute(ID_CUT_ITEM, active->Route()));
        } else if (step == "paste") {
            // The result is not checked, because the row with nothing held expects Paste to be
            // disabled and Execute to return false. The shapes compared below show whether
            // something was pasted.
            CommandRouter::Execute(ID_PASTE_ITEM, active->Route());
        } else if (step == "del") {
            const QModelIndex item = active->pane->GetSelectedItem();
            CollectionModel* model = active->pane->GetModel();
            // An edit names its item by the folder it lies in and its row there, not by a model
            // index.
            QVERIFY(model->Edit().Delete(*model->ParentFolder(item), item.row()));
        } else if (step.startsWith("rename:")) {
            const QModelIndex item = active->pane->GetSelectedItem();
            CollectionModel* model = active->pane->GetModel();
            // The new name starts after the seven characters of "rename:", so "rename:Лапша" gives
            // "Лапша".
            QVERIFY(model->Edit().Rename(*model->ParentFolder(item), item.row(), step.mid(7)));
        } else {
            // A misspelt step fails the test at once, so a typing error in a row cannot pass as a
            // step that did nothing.
            QFAIL(qPrintable(step));
        }
    }
    // Both collections are checked in each row, including one that the steps leave alone, so an
    // edit that strays into the wrong document is noticed.
    QCOMPARE(Shape(m_pA->doc->m_books), first);
    QCOMPARE(Shape(m_pB->doc->m_books), second);
    QCOMPARE(m_pA->doc->IsModified(), firstModified);
    QCOMPARE(m_pB->doc->IsModified(), secondModified);
    QCOMPARE(active->pane->GetSelectedItem().data().toString(), selected);
    m_pA->VerifyMirrors();
    m_pB->VerifyMirrors();
}

// Pictures, tags and the rest go wherever the recipe or chapter goes: copied
// and cut into another collection, dropped elsewhere in its own, and back
// with an undo.
void TestTreeClipboard::extrasTravelWithTheItems()
{
    RcpRecipeExtras recipeExtras;
    recipeExtras.m_tags = QStringList{QStringLiteral("рыба")};
    recipeExtras.m_dServings = 4;
    recipeExtras.m_strSource = QStringLiteral("https://example.org/ukha");
    recipeExtras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/png"), "png", QStringLiteral("Уха")));
    RcpBookExtras bookExtras;
    bookExtras.m_strDescription = QStringLiteral("Горячие и холодные.");
    bookExtras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/jpeg"), "jpeg"));
    // The extras are set straight on the records, past the editing layer, because this is setup
    // and not the change under test.
    RecipeNode* ukha = CLeftView::GetRecipeRecord(m_pA->Item(QStringLiteral("Уха")));
    ukha->SetExtras(&recipeExtras);
    CLeftView::GetBookRecord(m_pA->Item(QStringLiteral("Супы")))->SetExtras(&bookExtras);


    // Copying the chapter has to carry the extras of the recipe inside it as well as its own, so
    // both levels are looked at after the paste.
    m_pA->pane->SelectItem(m_pA->Item(QStringLiteral("Супы")));
    QVERIFY(CommandRouter::Execute(ID_COPY_ITEM, m_pA->Route()));
    m_pB->pane->SelectItem(m_pB->Item(QStringLiteral("Глава")));
    CommandRouter::Execute(ID_PASTE_ITEM, m_pB->Route());
    const RcpBookNode* pasted = CLeftView::GetBookRecord(m_pB->Item(QStringLiteral("Супы")));
    QVERIFY(pasted && pasted->GetExtras());
    QVERIFY(*pasted->GetExtras() == bookExtras);
    const RecipeNode* pastedUkha = CLeftView::GetRecipeRecord(m_pB->Item(QStringLiteral("Уха")));
    // The pasted recipe must be another record than its source. With a shared record, later
    // changes in one collection would show up in the other.
    QVERIFY(pastedUkha && pastedUkha != ukha && pastedUkha->GetExtras());
    QVERIFY(*pastedUkha->GetExtras() == recipeExtras);

    // Cut from the first, pasted into the second's book: the same extras.
    m_pA->pane->SelectItem(m_pA->Item(QStringLiteral("Уха")));
    QVERIFY(CommandRouter::Execute(ID_CUT_ITEM, m_pA->Route()));
    m_pB->pane->SelectItem(m_pB->Item(QStringLiteral("Чай")));
    CommandRouter::Execute(ID_PASTE_ITEM, m_pB->Route());
    QCOMPARE(Shape(m_pB->doc->m_books), QStringLiteral("Другая[Глава[Супы[Холодные[Окрошка] Уха]] Чай Уха]"));
    // The second collection now has two recipes called Уха, so a search by label would be
    // ambiguous. The list is walked instead: Чай is first and the pasted recipe follows it. The
    // shape compared just before guarantees that both exist.
    const RecipeNode* moved = m_pB->doc->m_books.m_pHead->m_recipes.m_pHead->m_pNext;
    QVERIFY(moved->GetExtras() && *moved->GetExtras() == recipeExtras);
    QVERIFY(moved->GetExtras()->m_pictures[0].Bytes() == "png");
    m_pA->doc->Undo();
    // Fetched again after the undo, because the pointer taken at the start cannot be relied on
    // once the recipe has been cut.
    ukha = CLeftView::GetRecipeRecord(m_pA->Item(QStringLiteral("Уха")));
    QVERIFY(ukha && ukha->GetExtras() && *ukha->GetExtras() == recipeExtras);

    // Dropped in its own collection, the record moves with all it has.
    m_pA->pane->expandAll();
    const QModelIndex dropped = m_pA->pane->DropItem(m_pA->Item(QStringLiteral("Уха")), m_pA->Item(QStringLiteral("Выпечка")));
    // A drop within one collection moves the record itself, unlike a paste, which makes a new one.
    // The pointer taken before the drop therefore still names the recipe.
    QCOMPARE(CLeftView::GetRecipeRecord(dropped), ukha);
    QVERIFY(*ukha->GetExtras() == recipeExtras);
    m_pA->VerifyMirrors();
    m_pB->VerifyMirrors();
}

void TestTreeClipboard::commandStates_data()
{
    // held: what Copy took first (empty: nothing); select: the item selected
    // when the states are read (empty: nothing).
    QTest::addColumn<QString>("held");
    // The selection when the states are read is separate from what was selected for copying, since
    // a row may copy one item and then select another or none.
    QTest::addColumn<QString>("select");
    QTest::addColumn<bool>("paste");
    QTest::addColumn<bool>("cutCopy");
    QTest::addColumn<bool>("copyRecipe");

    QTest::newRow("nothing held, recipe") << "" << "Щи" << false << true << true;
    QTest::newRow("nothing held, nothing selected") << "" << "" << false << false << false;
    QTest::newRow("recipe held, chapter") << "Щи" << "Супы" << true << true << false;
    // A recipe or chapter needs a folder to go into, so with nothing selected there is no place
    // for it and Paste is off. A book is added at the top level and needs no selection, hence the
    // different result two rows below.
    QTest::newRow("recipe held, nothing selected") << "Щи" << "" << false << false << false;
    QTest::newRow("chapter held, nothing selected") << "Супы" << "" << false << false << false;
    QTest::newRow("book held, nothing selected") << "Книга" << "" << true << false << false;
    QTest::newRow("book held, book") << "Книга" << "Пустая" << true << true << false;
}

void TestTreeClipboard::commandStates()
{
    QFETCH(QString, held);
    QFETCH(QString, select);
    QFETCH(bool, paste);
    QFETCH(bool, cutCopy);
    QFETCH(bool, copyRecipe);

    // Copying goes through the pane itself rather than the router, so the held item does not
    // depend on the command states under test.
    if (!held.isEmpty()) {
        m_pA->pane->SelectItem(m_pA->Item(held));
        m_pA->pane->OnCopy();
    }
    // Done after the copy, which needed a selection of its own.
    if (select.isEmpty())
        m_pA->pane->selectionModel()->clear();
    else
        m_pA->pane->SelectItem(m_pA->Item(select));
    const CommandRouter::Route route = m_pA->Route();
    QCOMPARE(CommandRouter::QueryState(ID_PASTE_ITEM, route).m_bEnabled, paste);
    QCOMPARE(CommandRouter::QueryState(ID_CUT_ITEM, route).m_bEnabled, cutCopy);
    QCOMPARE(CommandRouter::QueryState(ID_COPY_ITEM, route).m_bEnabled, cutCopy);
    QCOMPARE(CommandRouter::QueryState(ID_COPY_RECIPE, route).m_bEnabled, copyRecipe);
    // A disabled command never runs, however it arrives.
    const QString before = Shape(m_pA->doc->m_books);
    if (!paste) {
        QVERIFY(!CommandRouter::Execute(ID_PASTE_ITEM, route));
        QCOMPARE(Shape(m_pA->doc->m_books), before);
    }
    if (!cutCopy)
        QVERIFY(!CommandRouter::Execute(ID_CUT_ITEM, route));
}

void TestTreeClipboard::treePaneStates_data()
{
    // Enabled with the tree pane active, a recipe held, for: nothing
    // selected, a recipe, a chapter with children, an empty book.
    QTest::addColumn<int>("id");
    // One digit for each of the four selections named above, in that order: 1 is enabled. "0100"
    // means enabled for a recipe but not for nothing, a chapter with children or an empty book.
    QTest::addColumn<QString>("states");
    QTest::newRow("32772 add book") << int(ID_ADD_BOOK) << "1111";
    QTest::newRow("32775 add chapter") << int(ID_ADD_CHAPTER) << "0111";
    QTest::newRow("32777 add recipe") << int(ID_ADD_RECIPE) << "0111";
    // These recipe commands are enabled whatever the tree selection is, even with none, unlike the
    // item commands further down that start with 0.
    QTest::newRow("32778 modify recipe") << int(ID_MODIFY_RECIPE) << "1111";
    QTest::newRow("32779 delete recipe") << int(ID_DELETE_RECIPE) << "1111";
    QTest::newRow("32791 move recipe up") << int(ID_MOVE_RECIPE_UP) << "1111";
    QTest::newRow("32792 move recipe down") << int(ID_MOVE_RECIPE_DOWN) << "1111";
    QTest::newRow("32790 copy recipe") << int(ID_COPY_RECIPE) << "0100";
    QTest::newRow("32829 cut") << int(ID_CUT_ITEM) << "0111";
    QTest::newRow("32830 copy") << int(ID_COPY_ITEM) << "0111";
    QTest::newRow("32820 paste") << int(ID_PASTE_ITEM) << "0111";
    // Sorting needs something to sort: the chapter with children enables it, the empty book does
    // not.
    QTest::newRow("32833 sort") << int(ID_SORT) << "0010";
    QTest::newRow("32805 modify or rename") << int(ID_MODIFY_ITEM) << "0111";
    QTest::newRow("32806 delete") << int(ID_DELETE_ITEM) << "0111";
    QTest::newRow("32807 move up") << int(ID_MOVE_UP) << "0111";
    QTest::newRow("32808 move down") << int(ID_MOVE_DOWN) << "0111";
    QTest::newRow("32816 save item as text") << int(ID_SAVE_AS_TEXT) << "0111";
    QTest::newRow("32814 save recipe as text") << int(ID_SAVE_RECIPE_AS_TEXT) << "1111";
    QTest::newRow("32812 copy recipe text") << int(ID_COPY_RECIPE_TEXT) << "1111";
    QTest::newRow("32813 convert to text") << int(ID_CONVERT_TO_TEXT) << "1111";
}

void TestTreeClipboard::treePaneStates()
{
    QFETCH(int, id);
    QFETCH(QString, states);
    Recipe held;
    // A blank recipe is enough here, because the states depend on what kind of item is held and
    // nothing is pasted.
    GetRcpClipboard().SetRecipe(held);
    QString seen;
    // The order of these labels is the order of the digits in the table, so neither can change
    // without the other. The empty string clears the selection.
    for (const char* select : {"", "Щи", "Супы", "Пустая"}) {
        if (*select)
            m_pA->pane->SelectItem(m_pA->Item(QString::fromUtf8(select)));
        else
            m_pA->pane->selectionModel()->clear();
        seen += CommandRouter::QueryState(id, m_pA->Route()).m_bEnabled ? '1' : '0';
    }
    QCOMPARE(seen, states);
}

void TestTreeClipboard::recipePaneStates_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("enabled");
    // With the recipe pane active and nothing selected in the tree, a book held.
    QTest::newRow("cut") << int(ID_CUT_ITEM) << true;
    QTest::newRow("copy") << int(ID_COPY_ITEM) << true;
    // With a book held and nothing selected, Paste is enabled from the tree pane but not from this
    // one. The pair of tables keeps that difference in place.
    QTest::newRow("paste") << int(ID_PASTE_ITEM) << false;
    QTest::newRow("sort") << int(ID_SORT) << false;
    QTest::newRow("copy recipe") << int(ID_COPY_RECIPE) << false;
    QTest::newRow("save item as text") << int(ID_SAVE_AS_TEXT) << false;
    QTest::newRow("add book") << int(ID_ADD_BOOK) << true;
}

void TestTreeClipboard::recipePaneStates()
{
    QFETCH(int, id);
    QFETCH(bool, enabled);
    RcpBook held;
    GetRcpClipboard().SetBook(held, RcpClipboard::kindBook);
    m_pA->pane->selectionModel()->clear();
    // The route differs from OpenCollection::Route in its first entry alone: the recipe pane takes
    // the place of the tree pane as the active view.
    const CommandRouter::Route route{m_pA->frame->GetRecipePane(), m_pA->doc.get(), m_pA->frame};
    QCOMPARE(CommandRouter::QueryState(id, route).m_bEnabled, enabled);
}

void TestTreeClipboard::recipePaneCutAndCopy_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("select"); // empty: nothing selected in the tree
    QTest::addColumn<QString>("shape");
    // Whether the recipe clipboard holds something at the end; false for the row where the tree
    // finds nothing to cut.
    QTest::addColumn<bool>("held");

    QTest::newRow("copy") << int(ID_COPY_ITEM) << "Щи" << kFirst << true;
    QTest::newRow("cut") << int(ID_CUT_ITEM) << "Щи"
                         << "Книга[Супы[Холодные[Окрошка] Уха] Выпечка[Пирог] Борщ Каша] Пустая[]" << true;
    // The posted command is checked again by the tree and does nothing.
    QTest::newRow("cut, nothing selected") << int(ID_CUT_ITEM) << "" << kFirst << false;
}

void TestTreeClipboard::recipePaneCutAndCopy()
{
    QFETCH(int, id);
    QFETCH(QString, select);
    QFETCH(QString, shape);
    QFETCH(bool, held);

    // A known text that lacks the recipe's name, so the check below cannot pass on something an
    // earlier run left on the system clipboard.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    CRecipeView* recipePane = m_pA->frame->GetRecipePane();
    if (!select.isEmpty())
        m_pA->pane->SelectItem(m_pA->Item(select));
    const CommandRouter::Route route{recipePane, m_pA->doc.get(), m_pA->frame};
    QVERIFY(CommandRouter::Execute(id, route));
    // The shown text is on the system clipboard at once; the tree acts later.
    if (!select.isEmpty())
        QVERIFY2(QApplication::clipboard()->text().contains(select.toUpper()), qPrintable(QApplication::clipboard()->text()));
    // Cutting is in two stages. The command has returned, but the collection is still whole,
    // because the tree's part waits in the event queue.
    QCOMPARE(Shape(m_pA->doc->m_books), QString(kFirst));
    // Turns the event loop until the tree has put the recipe on the clipboard. In the row with
    // nothing selected the condition holds from the start, so processEvents below is what gives
    // the posted command its chance to run before the shape is compared.
    QTRY_COMPARE(GetRcpClipboard().IsEmpty(), !held);
    QCoreApplication::processEvents();
    QCOMPARE(Shape(m_pA->doc->m_books), shape);
    if (held)
        QCOMPARE(GetRcpClipboard().GetRecipe().m_strName, select);
    m_pA->VerifyMirrors();
}

void TestTreeClipboard::rightPress_data()
{
    QTest::addColumn<QString>("at");    // label of the pressed item; empty: below the items
    QTest::addColumn<bool>("emptyTree");
    QTest::addColumn<bool>("bookHeld");
    // Id of the menu expected, or 0 where no menu may open; the enabled labels are not compared in
    // that case.
    QTest::addColumn<int>("menu");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("enabled");

    QTest::newRow("recipe") << "Щи" << false << false << int(IDR_RECIPE_MENU) << "Щи"
                            << QStringList{"Модифицировать...", "Удалить", "Вырезать", "Копировать",
                                           "Копировать текст", "Сохранить как текст...", "Переместить вверх",
                                           "Переместить вниз"};
    const QStringList itemMenu = {"Добавить главу", "Добавить рецепт...", "Переименовать", "Описание и картинка...",
                                  "Удалить", "Вырезать", "Копировать", "Сохранить как текст...", "Переместить вверх",
                                  "Переместить вниз"};
    // Sorting is enabled because Супы has children. The empty book below has none and so lacks
    // that entry.
    QTest::newRow("chapter with children") << "Супы" << false << false << int(IDR_ITEM_MENU) << "Супы"
                                           << QStringList(itemMenu) + QStringList{"Сортировать"};
    QStringList withPaste = itemMenu;
    // Paste sits between copying and saving as text. Position 7 is right after "Копировать", the
    // seventh label, and the comparison depends on menu order.
    withPaste.insert(7, "Вставить");
    QTest::newRow("empty book, a book held") << "Пустая" << false << true << int(IDR_ITEM_MENU) << "Пустая"
                                             << withPaste;
    // A press on empty space opens nothing and leaves the selection on Книга. In a tree with no
    // items at all the same press opens the item menu, with Paste as the one entry that can be
    // enabled.
    QTest::newRow("below the items") << "" << false << false << 0 << "Книга" << QStringList{};
    QTest::newRow("empty tree") << "" << true << false << int(IDR_ITEM_MENU) << "" << QStringList{};
    QTest::newRow("empty tree, a book held") << "" << true << true << int(IDR_ITEM_MENU) << ""
                                             << QStringList{"Вставить"};
}

void TestTreeClipboard::rightPress()
{
    QFETCH(QString, at);
    QFETCH(bool, emptyTree);
    QFETCH(bool, bookHeld);
    QFETCH(int, menu);
    QFETCH(QString, selected);
    QFETCH(QStringList, enabled);

    if (bookHeld) {
        RcpBook held;
        held.m_strName = QStringLiteral("Книга");
        GetRcpClipboard().SetBook(held, RcpClipboard::kindBook);
    }
    if (emptyTree)
        m_pA = Open([](RcpBookList&) {});
    CLeftView* pane = m_pA->pane;
    // An item inside a closed folder has an empty visualRect, and the press would miss it.
    pane->expandAll();
    // Starting from an item that no row presses shows whether the press itself moved the
    // selection. In the empty tree the lookup finds nothing, and the selection is cleared just
    // below.
    pane->SelectItem(m_pA->Item(QStringLiteral("Книга")));
    if (emptyTree)
        pane->selectionModel()->clear();
    // Five pixels in from the lower left corner, below the last row. It is replaced when the row
    // names an item.
    QPoint point(5, pane->viewport()->height() - 5);
    if (!at.isEmpty())
        point = pane->visualRect(m_pA->Item(at)).center();
    const MenuSeen seen = PressRightAndLook(pane, point);
    QCOMPARE(seen.id, menu);
    QCOMPARE(pane->GetSelectedItem().data().toString(), selected);
    if (menu)
        QCOMPARE(seen.enabled.join(","), enabled.join(","));
    // A right press on a recipe also makes it the document's current recipe, so the recipe pane
    // and the menu commands refer to the same one.
    if (!at.isEmpty() && at == "Щи")
        QCOMPARE(m_pA->doc->m_pCurRecipe, CLeftView::GetRecipeRecord(m_pA->Item(at)));
}

void TestTreeClipboard::rowHitRightOfLabel_data()
{
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<QString>("at");
    QTest::newRow("click on a recipe") << "click" << "Щи";
    QTest::newRow("right-click on a recipe") << "right" << "Щи";
    QTest::newRow("right-click on a chapter") << "right" << "Выпечка";
    QTest::newRow("double-click on a recipe") << "double" << "Каша";
    QTest::newRow("drop on a chapter") << "drop" << "Выпечка";
}

void TestTreeClipboard::rowHitRightOfLabel()
{
    QFETCH(QString, gesture);
    QFETCH(QString, at);
    CLeftView* pane = m_pA->pane;
    auto* splitter = m_pA->frame->findChild<QSplitter*>();
    QVERIFY(splitter);
    // Gives the tree most of the width, so that its rows have room to the right of their labels.
    // The check on the column width below confirms that there is some.
    splitter->setSizes({500, 100});
    pane->expandAll();
    pane->SelectItem(m_pA->Item(QStringLiteral("Книга")));
    QWidget* viewport = pane->viewport();
    // Persistent, because the gestures can change the model and the index is compared after them.
    const QPersistentModelIndex item = m_pA->Item(at);
    // Near the pane's right edge on the item's row, past the widest label.
    const QPoint point(viewport->width() - 3, pane->visualRect(item).center().y());
    QVERIFY(pane->columnWidth(0) < point.x());

    if (gesture == "click") {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
    } else if (gesture == "right") {
        const MenuSeen seen = PressRightAndLook(pane, point);
        QCOMPARE(seen.id, CLeftView::IsRecipeItem(item) ? IDR_RECIPE_MENU : IDR_ITEM_MENU);
    } else if (gesture == "double") {
        QString caption;
        // Set up before the double-click, since the dialog it opens blocks until it is closed. The
        // caption is noted first, and closing the window dismisses the dialog without an edit.
        WhenModal([&caption](QWidget* modal) {
            caption = modal->windowTitle();
            modal->close();
        });
        // Sent to the top-level window, so the point is converted from the viewport's coordinates
        // to those of the host widget.
        QTest::mouseDClick(m_pA->host->windowHandle(), Qt::LeftButton, {}, viewport->mapTo(m_pA->host.get(), point));
        QCOMPARE(caption, QStringLiteral("Изменить рецепт"));
    } else {
        const QPoint from = pane->visualRect(m_pA->Item(QStringLiteral("Каша"))).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        for (const QPoint& p : {point + QPoint(0, 1), point}) {
            // Built by hand to list the left button as held during the move; the view then sees a
            // drag and not a mere hover. The first of the two points is one pixel lower, so the
            // second is a real move as well.
            QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QVERIFY(pane->IsDragging());
        QCOMPARE(pane->GetDropItem(), QModelIndex(item));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, point);
        QCOMPARE(Shape(m_pA->doc->m_books),
                 QStringLiteral("Книга[Супы[Холодные[Окрошка] Уха] Выпечка[Пирог Каша] Борщ Щи] Пустая[]"));
        // Leaves before the common check at the end: after a drop the moved recipe is selected,
        // not the chapter it was dropped on.
        return;
    }
    QCOMPARE(pane->GetSelectedItem(), QModelIndex(item));
}

void TestTreeClipboard::menuKeyOpensSelectedItemsMenu()
{
    CLeftView* pane = m_pA->pane;
    pane->SelectItem(m_pA->Item(QStringLiteral("Борщ")));
    int opened = 0;
    // opened is read directly after sendEvent, so the timer has to fire while the menu is running
    // its own event loop inside that call.
    QTimer::singleShot(0, [&opened] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            opened = menu->actions().first()->text().remove(QLatin1Char('&')) == QStringLiteral("Модифицировать...") ? IDR_RECIPE_MENU : IDR_ITEM_MENU;
            menu->close();
        }
    });
    // The event points at the viewport's corner, away from Борщ. The recipe menu must open all the
    // same, which shows that the keyboard menu follows the selection and not the position.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), pane->viewport()->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(pane->viewport(), &event);
    QCOMPARE(opened, int(IDR_RECIPE_MENU));
}

void TestTreeClipboard::exportBytes_data()
{
    QTest::addColumn<QString>("command"); // the selected item's label, or "" for the whole collection
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QByteArray>("bytes");

    // Суп / Свёкла / Варить / "" and Щи / "" / "" / Да, in code page 1251.
    const QByteArray soup = QByteArray::fromHex("d1f3ef0d0a d1e2b8eaebe00d0a c2e0f0e8f2fc0d0a 0d0a0d0a");
    const QByteArray shchi = QByteArray::fromHex("d9e80d0a 0d0a 0d0a c4e00d0a 0d0a");
    // A book or chapter is its name and a blank line, then its chapters, then its own recipes.
    // That is why Х and its Суп come before Щи.
    const QByteArray book = QByteArray::fromHex("d1f3effb0d0a0d0a") + QByteArray::fromHex("d50d0a0d0a") + soup + shchi;
    QTest::newRow("recipe") << "Суп" << "Суп.txt" << soup;
    QTest::newRow("chapter") << "Х" << "Х.txt" << QByteArray::fromHex("d50d0a0d0a") + soup;
    QTest::newRow("book") << "Супы" << "Супы.txt" << book;
    // The whole collection gives the same bytes as its single book, as it adds no heading of its
    // own. The proposed name comes from the document title "Рецепты.tvl" with the extension
    // exchanged.
    QTest::newRow("collection") << "" << "Рецепты.txt" << book;
}

void TestTreeClipboard::exportBytes()
{
    QFETCH(QString, command);
    QFETCH(QString, proposed);
    QFETCH(QByteArray, bytes);

    m_pA = Open([](RcpBookList& books) {
        RcpBookNode* book = AddBook(books, QStringLiteral("Супы"));
        RcpBookNode* chapter = AddBook(book->m_chapters, QStringLiteral("Х"));
        RecipeNode* soup = AddRecipe(*chapter, QStringLiteral("Суп"));
        soup->m_strIngredients = QStringLiteral("Свёкла");
        soup->m_strMethod = QStringLiteral("Варить");
        RecipeNode* shchi = AddRecipe(*book, QStringLiteral("Щи"));
        shchi->m_strNotes = QStringLiteral("Да");
    });
    QTemporaryDir dir;
    const QString path = dir.filePath("out.txt");
    // An older, longer file is replaced after the overwrite question.
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than the longest export in the table, which is 52 bytes, so a file that was
        // overwritten without being cut short would show leftover characters in the comparison.
        old.write(QByteArray(200, 'x'));
    }
    QString seen;
    // Both answers are arranged before the command runs, because its dialogs block it: the save
    // dialog comes first and the overwrite question follows from accepting it.
    AnswerSaveDialog(path, &seen);
    QString question;
    WhenModal([&question](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            question = box->text();
            box->button(QMessageBox::Yes)->click();
        }
    });
    if (command.isEmpty()) {
        QVERIFY(CommandRouter::Execute(ID_CONVERT_TO_TEXT, m_pA->Route()));
    } else {
        m_pA->pane->SelectItem(m_pA->Item(command));
        // Recipes and folders are saved by different commands, so the one to run depends on the
        // selected item. The whole collection has a third and needs no selection.
        const int id = CLeftView::IsRecipeItem(m_pA->pane->GetSelectedItem()) ? ID_SAVE_RECIPE_AS_TEXT : ID_SAVE_AS_TEXT;
        QVERIFY(CommandRouter::Execute(id, m_pA->Route()));
    }
    QCOMPARE(seen, proposed + "|txt|Text Document(*.txt);All Files (*.*)");
    QVERIFY2(question.contains("out.txt"), qPrintable(question));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), bytes);
    // Exporting reads the collection and must not mark it as changed.
    QVERIFY(!m_pA->doc->IsModified());
}

void TestTreeClipboard::exportFailures()
{
    // Nothing selected: no dialog at all.
    m_pA->pane->selectionModel()->clear();
    // Called directly because the router would refuse the command with nothing selected, and the
    // method's own check would not be reached.
    m_pA->pane->OnSaveAsText();
    QVERIFY(!QApplication::activeModalWidget());

    QTemporaryDir dir;
    const TextFileExport::Writer write = [](QIODevice& file) { file.write("new"); };
    // Starts as true so that the first call has to clear it. WriteFile returns a message on
    // failure and reports the kind of failure here: false when the file could not be opened, true
    // when writing had begun.
    bool stop = true;
    QCOMPARE(TextFileExport::WriteFile(dir.filePath("missing/out.txt"), write, &stop),
             LoadString(IDS_CANNOT_WRITE_FILE));
    QVERIFY(!stop);
    QVERIFY(!QFile::exists(dir.filePath("missing/out.txt")));

    // A failure while writing leaves the old file as it was.
    const QString path = dir.filePath("old.txt");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    // The writer puts out "half" and then throws. WriteFile has to turn the exception into a
    // message, and the old contents must survive although part of the new text was already
    // written.
    const QString error = TextFileExport::WriteFile(path, [](QIODevice& file) {
        file.write("half");
        throw FileException(FileException::diskFull, QStringLiteral("old.txt"));
    }, &stop);
    QVERIFY(!error.isEmpty());
    QVERIFY(stop);
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    // Closed so that the same object can be opened again further down; opening a QFile that is
    // still open fails.
    old.close();

    // A read-only file (whoever runs the test) cannot be opened for writing.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    QCOMPARE(TextFileExport::WriteFile(path, write, &stop), LoadString(IDS_CANNOT_WRITE_FILE));
    // The call before left this true, so the value shows that WriteFile sets it on each kind of
    // failure.
    QVERIFY(!stop);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
    QCOMPARE(TextFileExport::NameFromTitle(QStringLiteral("Collection1")), QStringLiteral("Collection1.txt"));
    // The last extension alone is exchanged, so "a.b.tvl" keeps "a.b". A title without an
    // extension, as above, simply gains ".txt".
    QCOMPARE(TextFileExport::NameFromTitle(QStringLiteral("a.b.tvl")), QStringLiteral("a.b.txt"));
}

void TestTreeClipboard::drops_data()
{
    QTest::addColumn<QString>("drag");
    QTest::addColumn<QString>("drop"); // empty: released before any item was under the cursor
    QTest::addColumn<QString>("result"); // empty: refused, nothing changes

    // Dropped on a recipe of the same folder, a recipe goes directly before it. Dropped on a
    // recipe of another folder, as two rows below, it goes to the end: "Окрошка Борщ".
    QTest::newRow("recipe before a sibling") << "Каша" << "Борщ"
        << "Книга[Супы[Холодные[Окрошка] Уха] Выпечка[Пирог] Каша Борщ Щи] Пустая[]";
    // Борщ already stands right before Щи, so the order stays the same. The drop still counts as
    // accepted: the result is not empty, and the test expects the document to be modified.
    QTest::newRow("recipe onto the one below it") << "Борщ" << "Щи" << kFirst;
    QTest::newRow("recipe onto a recipe elsewhere") << "Борщ" << "Окрошка"
        << "Книга[Супы[Холодные[Окрошка Борщ] Уха] Выпечка[Пирог] Щи Каша] Пустая[]";
    QTest::newRow("recipe onto a book") << "Уха" << "Пустая"
        << "Книга[Супы[Холодные[Окрошка]] Выпечка[Пирог] Борщ Щи Каша] Пустая[Уха]";
    QTest::newRow("recipe onto a chapter") << "Пирог" << "Холодные"
        << "Книга[Супы[Холодные[Окрошка Пирог] Уха] Выпечка[] Борщ Щи Каша] Пустая[]";
    QTest::newRow("chapter onto a book") << "Выпечка" << "Пустая"
        << "Книга[Супы[Холодные[Окрошка] Уха] Борщ Щи Каша] Пустая[Выпечка[Пирог]]";
    // The moved chapter becomes the last chapter of its target, still ahead of the target's
    // recipes, hence Холодные, Выпечка, Уха.
    QTest::newRow("chapter onto a chapter") << "Выпечка" << "Супы"
        << "Книга[Супы[Холодные[Окрошка] Выпечка[Пирог] Уха] Борщ Щи Каша] Пустая[]";
    QTest::newRow("chapter onto a recipe elsewhere") << "Холодные" << "Пирог"
        << "Книга[Супы[Уха] Выпечка[Холодные[Окрошка] Пирог] Борщ Щи Каша] Пустая[]";
    // The recipe it lands on stands for that recipe's folder. Супы is already in Книга and becomes
    // its last chapter, so it changes places with Выпечка.
    QTest::newRow("chapter onto a recipe of its parent") << "Супы" << "Борщ"
        << "Книга[Выпечка[Пирог] Супы[Холодные[Окрошка] Уха] Борщ Щи Каша] Пустая[]";
    // From here on the drops are refused: onto the item's own parent, onto itself or something
    // inside it, and those where a book is dragged. Accepting a chapter into its own sub-chapter
    // would cut the branch off from the collection.
    QTest::newRow("recipe onto its own parent") << "Уха" << "Супы" << "";
    QTest::newRow("chapter onto its own parent") << "Выпечка" << "Книга" << "";
    QTest::newRow("chapter onto itself") << "Супы" << "Супы" << "";
    QTest::newRow("chapter onto its sub-chapter") << "Супы" << "Холодные" << "";
    QTest::newRow("chapter onto a recipe inside it") << "Супы" << "Окрошка" << "";
    QTest::newRow("recipe onto itself") << "Щи" << "Щи" << "";
    QTest::newRow("book onto a book") << "Пустая" << "Книга" << "";
    QTest::newRow("book onto a recipe") << "Книга" << "Борщ" << "";
    QTest::newRow("no item under the cursor") << "Борщ" << "" << "";
}

void TestTreeClipboard::drops()
{
    QFETCH(QString, drag);
    QFETCH(QString, drop);
    QFETCH(QString, result);

    CLeftView* pane = m_pA->pane;
    pane->expandAll();
    const QModelIndex dragged = m_pA->Item(drag);
    // Taken before the drop, because the index may be stale afterwards while the record keeps its
    // address. It is compared to show that the item was moved and not copied.
    const void* record = dragged.data(RecordRole).value<void*>();
    const QModelIndex target = drop.isEmpty() ? QModelIndex() : m_pA->Item(drop);
    // The acceptance check and DropItem must agree, since the first is what can be asked during a
    // drag and the second is what happens on release.
    QCOMPARE(CLeftView::IsDropAccepted(dragged, target), !result.isEmpty());
    const QModelIndex moved = pane->DropItem(dragged, target);
    if (result.isEmpty()) {
        QVERIFY(!moved.isValid());
        QCOMPARE(Shape(m_pA->doc->m_books), QString(kFirst));
        QVERIFY(!m_pA->doc->IsModified());
    } else {
        QCOMPARE(Shape(m_pA->doc->m_books), result);
        QVERIFY(m_pA->doc->IsModified());
        // The same record, selected at its new place and shown there.
        QCOMPARE(moved.data(RecordRole).value<void*>(), record);
        QCOMPARE(pane->GetSelectedItem(), moved);
        QVERIFY(pane->isExpanded(moved.parent()));
        QCOMPARE(m_pA->doc->m_pCurRecipe, CLeftView::GetRecipeRecord(moved));
        // A moved chapter shows closed, though it was open before.
        if (CLeftView::IsChapterItem(moved) && pane->model()->hasChildren(moved))
            QVERIFY(!pane->isExpanded(moved));
    }
    m_pA->VerifyMirrors();
}

void TestTreeClipboard::dragGesture()
{
    CLeftView* pane = m_pA->pane;
    pane->expandAll();
    QWidget* viewport = pane->viewport();
    const QPoint from = pane->visualRect(m_pA->Item("Каша")).center();
    const QPoint over = pane->visualRect(m_pA->Item("Борщ")).center();
    // Below the last row, at the same horizontal position; the drag ends here to show what a
    // release over nothing does.
    const QPoint empty(from.x(), viewport->height() - 3);

    // A small wobble is a click, not a drag.
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QMouseEvent wobble(QEvent::MouseMove, from + QPoint(1, 1), viewport->mapToGlobal(from + QPoint(1, 1)),
                       Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &wobble);
    QVERIFY(!pane->IsDragging());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(1, 1));
    QCOMPARE(Shape(m_pA->doc->m_books), QString(kFirst));

    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Passes over Борщ and then on to empty space, so there is a last item to fall back on when
    // the button is released.
    for (const QPoint& p : {over + QPoint(0, 1), over, empty}) {
        QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QVERIFY(pane->IsDragging());
    // The right button neither opens a menu nor ends the drag.
    QCOMPARE(PressRightAndLook(pane, over).id, 0);
    QVERIFY(pane->IsDragging());
    QVERIFY(pane->GetDragImage());
    // The drag image follows the cursor, so it stands at the last point moved to.
    QCOMPARE(pane->GetDragImage()->pos(), empty);
    // Over empty space the last item stays the target.
    QCOMPARE(pane->GetDropItem().data().toString(), QStringLiteral("Борщ"));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, empty);
    QVERIFY(!pane->IsDragging());
    QVERIFY(!pane->GetDragImage());
    // Released over empty space, yet Каша moved before Борщ, because the remembered target is
    // used. The test below covers the other case, where the drag met no item at all.
    QCOMPARE(Shape(m_pA->doc->m_books),
             QStringLiteral("Книга[Супы[Холодные[Окрошка] Уха] Выпечка[Пирог] Каша Борщ Щи] Пустая[]"));
    QCOMPARE(pane->GetSelectedItem().data().toString(), QStringLiteral("Каша"));
    m_pA->VerifyMirrors();
}

void TestTreeClipboard::selectionBeforeADrag_data()
{
    // The button goes down at the foot of Борщ's row (Каша selected before)
    // and moves a few pixels, less than the drag distance, into Щи's row;
    // then, in a drag, to where it is released.
    QTest::addColumn<QString>("release"); // none: released after the small move
    QTest::newRow("released after the small move") << "";
    QTest::newRow("refused drop on its own book") << "Книга";
    QTest::newRow("refused drop on nothing") << "empty space";
}

void TestTreeClipboard::selectionBeforeADrag()
{
    QFETCH(QString, release);
    CLeftView* pane = m_pA->pane;
    pane->expandAll();
    pane->SelectItem(m_pA->Item("Каша"));
    QWidget* viewport = pane->viewport();
    const QRect borsch = pane->visualRect(m_pA->Item("Борщ"));
    // One pixel above the lower edge of the row, so that moving down four pixels is enough to
    // reach the next one.
    const QPoint press(borsch.center().x(), borsch.bottom() - 1);
    const QPoint nudge = press + QPoint(0, 4);
    // Guards the setup: with a shorter drag distance the nudge would already start a drag, and the
    // test would no longer cover the small move.
    QVERIFY(nudge.y() - press.y() < QApplication::startDragDistance());
    QCOMPARE(pane->indexAt(nudge), m_pA->Item("Щи"));
    const auto move = [viewport](const QPoint& p) {
        QMouseEvent event(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    };

    QTest::mousePress(viewport, Qt::LeftButton, {}, press);
    // The press itself selects Борщ, before a release or a move.
    QCOMPARE(pane->GetSelectedItem(), m_pA->Item("Борщ"));
    move(nudge);
    QVERIFY(!pane->IsDragging());
    // The cursor is now over Щи with the button down, but the selection must stay with the pressed
    // item. Otherwise a drag started from here would carry the wrong recipe.
    QCOMPARE(pane->GetSelectedItem(), m_pA->Item("Борщ"));
    // The release has to be where the cursor last was, so this follows the moves.
    QPoint end = nudge;
    if (!release.isEmpty()) {
        end = release == "empty space" ? QPoint(press.x(), viewport->height() - 3)
                                       : pane->visualRect(m_pA->Item(release)).center();
        // Straight to empty space: no item is under the cursor in the drag.
        if (release != "empty space")
            move(end + QPoint(0, 1));
        move(end);
        QVERIFY(pane->IsDragging());
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
    QVERIFY(!pane->IsDragging());

    QCOMPARE(Shape(m_pA->doc->m_books), QString(kFirst));
    QVERIFY(!m_pA->doc->IsModified());
    // A refused drop leaves the pressed item selected: not Каша, which was selected earlier, and
    // not Щи or Книга, which the cursor passed or ended on.
    QCOMPARE(pane->GetSelectedItem(), m_pA->Item("Борщ"));
    QCOMPARE(m_pA->doc->m_pCurRecipe, CLeftView::GetRecipeRecord(m_pA->Item("Борщ")));
    m_pA->VerifyMirrors();
}

void TestTreeClipboard::linksLeavingTheirCollection_data()
{
    QTest::addColumn<QString>("cut");
    QTest::addColumn<QString>("pasted"); // the ingredients of Лазанья pasted

    // Лазанья links to a sauce of its own chapter and to one of another book.
    QTest::newRow("a chapter: a link within stays, one out is written in full")
        << "Паста" << "1 порция [[Соус болоньезе]]\r\n1 порция [[Соусы/Бешамель]]";
    // Cut alone, Лазанья leaves both sauces behind, so the neighbour from its own chapter needs
    // its full place too: book, chapter and name.
    QTest::newRow("a recipe: every link out is written in full")
        << "Лазанья" << "1 порция [[Обеды/Паста/Соус болоньезе]]\r\n1 порция [[Соусы/Бешамель]]";
}

void TestTreeClipboard::linksLeavingTheirCollection()
{
    QFETCH(QString, cut);
    QFETCH(QString, pasted);
    const QString written = QStringLiteral("1 порция [[Соус болоньезе]]\r\n1 порция [[Бешамель]]");
    // Бешамель is in a book of its own, and the link in Лазанья gives the name alone, without a
    // place. This is the short form that has to be expanded when the recipe leaves.
    m_pA = Open([&](RcpBookList& books) {
        AddRecipe(*AddBook(books, QStringLiteral("Соусы")), QStringLiteral("Бешамель"));
        RcpBookNode* pasta = AddBook(AddBook(books, QStringLiteral("Обеды"))->m_chapters, QStringLiteral("Паста"));
        AddRecipe(*pasta, QStringLiteral("Соус болоньезе"));
        AddRecipe(*pasta, QStringLiteral("Лазанья"))->m_strIngredients = written;
    });
    m_pB = Open([](RcpBookList& books) { AddBook(books, QStringLiteral("Разное")); });

    m_pA->pane->SelectItem(m_pA->Item(cut));
    m_pA->pane->OnCut();
    // Gone in both rows, whether the recipe itself or its whole chapter was cut.
    QVERIFY(!m_pA->Item(QStringLiteral("Лазанья")).isValid());
    m_pB->pane->SelectItem(m_pB->Item(QStringLiteral("Разное")));
    m_pB->pane->OnPaste();
    // Looks the recipe up on each call, since undo and redo take it away and bring it back.
    // "(none)" stands for its absence, so a missing recipe is reported as a plain mismatch.
    const auto pastedText = [this] {
        const RecipeNode* recipe = CLeftView::GetRecipeRecord(m_pB->Item(QStringLiteral("Лазанья")));
        return recipe ? recipe->m_strIngredients.ToString() : QStringLiteral("(none)");
    };
    QCOMPARE(pastedText(), pasted);
    // Each link finds its recipe: in the pasted chapter, or in the first
    // collection by its full place.
    const RecipeNode* bechamel = CLeftView::GetRecipeRecord(m_pA->Item(QStringLiteral("Бешамель")));
    // Resolved from the root of the first collection: the full place written into the pasted text
    // must be one that leads back to the very same record.
    QCOMPARE(RecipeLinks::Resolve(m_pA->pane->GetModel()->Edit().Root(), QStringLiteral("Соусы/Бешамель")), bechamel);

    m_pB->doc->Undo();
    QCOMPARE(pastedText(), QStringLiteral("(none)"));
    m_pB->doc->Redo();
    // Redo has to bring back the rewritten links, not the short ones the recipe had before it was
    // cut.
    QCOMPARE(pastedText(), pasted);
    // The cut taken back, the recipe is as it was written.
    m_pA->doc->Undo();
    const RecipeNode* original = CLeftView::GetRecipeRecord(m_pA->Item(QStringLiteral("Лазанья")));
    QVERIFY(original);
    QCOMPARE(original->m_strIngredients.ToString(), written);
    m_pA->VerifyMirrors();
    m_pB->VerifyMirrors();
}

// Makes the main function, with an application object that widgets need. The moc output is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestTreeClipboard)
#include "tst_tree_clipboard.moc"
