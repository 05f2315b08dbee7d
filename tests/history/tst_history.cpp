/*
 * Drives a document shown in two tree panes and checks its undo history. Edits go in through pane
 * commands or as pushed steps, and the collection is compared as JSON before, after, undone and
 * redone. Beside the records the tests follow what depends on them: the modified flag, the command
 * texts, the selection, the open branches and the document's current book and recipe. The last
 * tests hand the document a changed copy of the collection as a reload, which must act as one
 * step, keep the records it can match and restart the journal of unsaved work.
 */
#include "ModalDriver.h"
#include "tree/TreeFixtures.h"

#include "document/TarvelDoc.h"
#include "edit/RecipeSheet.h"
#include "formats/JsonExport.h"
#include "history/ChangeRecipeStep.h"
#include "recovery/JournalEncoder.h"
#include "recovery/JournalReader.h"
#include "model/RcpClipboard.h"
#include "res/CommandIds.h"
#include "settings/AppSettings.h"
#include "document/CollectionModel.h"
#include "tree/LeftView.h"

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSpinBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QUndoStack>

#include <map>
#include <memory>

namespace {

// A snapshot for comparing: two collections count as equal when their JSON bytes are. It sees just
// what the export writes, so the identity of records and the model's rows are checked apart from
// it.
QByteArray Json(const RcpBookList& books)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteCollectionJson(buffer, books);
    return buffer.data();
}

// The copy has records of its own, in the same order. A test can change it as if it were a newly
// read file while the document's records stay untouched.
std::unique_ptr<RcpBookList> Copy(const RcpBookList& books)
{
    auto copy = std::make_unique<RcpBookList>();
    for (const RcpBookNode* b = books.m_pHead; b; b = b->m_pNext)
        copy->InsertNew(nullptr, false)->CopyContentsFrom(*b);
    return copy;
}

// The book or chapter, or the recipe, of that name anywhere in books.
RcpBookNode* FindBook(RcpBookList& books, const QString& name)
{
    // Lists wait on a stack and are searched without recursion. A whole list is looked through
    // before the chapters below it, and with equal names the first one met is returned; null means
    // there is none.
    std::vector<RcpBookList*> pending{&books};
    while (!pending.empty()) {
        RcpBookList* list = pending.back();
        pending.pop_back();
        for (RcpBookNode* b = list->m_pHead; b; b = b->m_pNext) {
            if (b->m_strName == name)
                return b;
            pending.push_back(&b->m_chapters);
        }
    }
    return nullptr;
}

RecipeNode* FindRecipe(RcpBookList& books, const QString& name)
{
    std::vector<RcpBookList*> pending{&books};
    while (!pending.empty()) {
        RcpBookList* list = pending.back();
        pending.pop_back();
        for (RcpBookNode* b = list->m_pHead; b; b = b->m_pNext) {
            for (RecipeNode* r = b->m_recipes.m_pHead; r; r = r->m_pNext)
                if (r->m_strName == name)
                    return r;
            pending.push_back(&b->m_chapters);
        }
    }
    return nullptr;
}

// Takes a record out of its list and deletes it with all it holds.
template <class Node>
void Drop(Node* node)
{
    // Unlinked first, while the node still knows its owner; deleting it at once would leave its
    // list pointing at freed memory.
    node->m_pOwner->Unlink(node);
    delete node;
}

QString CommandText(const CTarvelDoc& doc, int id)
{
    CCmdUI ui(id);
    doc.RunUpdateRule(id, ui);
    return (ui.m_bEnabled ? QStringLiteral("on ") : QStringLiteral("off ")) + ui.m_strText;
}

// The open label editor of a pane, if any.
QLineEdit* LabelEditor(const CLeftView* pane)
{
    // A view hides a closed editor and deletes it later from the event loop, so a finished one can
    // still be among the children. Visibility tells it from the open one.
    for (QLineEdit* editor : pane->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Types name into the open label editor and presses Enter.
void TypeLabel(CLeftView* pane, const QString& name)
{
    QLineEdit* editor = LabelEditor(pane);
    QVERIFY(editor);
    editor->setText(name);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!LabelEditor(pane));
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init();
    void cleanup();
    void steps_data();
    void steps();
    void undoPastSavedState();
    void unchangedMakesNoStep_data();
    void unchangedMakesNoStep();
    void sheetChangesTextsAndExtrasInOneStep();
    void selectedBookForgottenWithItsRow();
    void addAndNameAreOneStep_data();
    void addAndNameAreOneStep();
    void limitDropsOldest();
    void randomEditsUndoneAndRedone();
    void reload_data();
    void reload();
    void reloadRandomVersions();
    void reloadStartsJournalOver();

private:
    // Indexes come from the first pane's model and are handed to the second pane too, which needs
    // both to show the same model. They are looked up by label when needed, since an edit can make
    // an old index invalid.
    QModelIndex Item(const QString& label) const { return FindItem(*m_pA->model(), label); }
    QString Selected(const CLeftView* pane) const { return pane->GetSelectedItem().data().toString(); }

    std::unique_ptr<CTarvelDoc> m_pDoc;
    std::unique_ptr<QWidget> m_pHost;
    CLeftView* m_pA = nullptr;
    CLeftView* m_pB = nullptr;
    std::unique_ptr<QAbstractItemModelTester> m_pTester;
};

// Runs before each data row as well, so each starts from the same tree: Книга with the chapters
// Супы (Уха, Борщ) and Выпечка (Пирог) and the recipes Щи, Каша and Блины, then the empty book
// Пустая. The neighbours, orders and undo texts expected in the tests rest on this layout.
void TestHistory::init()
{
    GetAppSettings().m_fontTreeLabel = RcpFont{};
    m_pDoc = std::make_unique<CTarvelDoc>();
    RcpBookList& books = m_pDoc->m_books;
    RcpBookNode* book = AddBook(books, QStringLiteral("Книга"));
    RcpBookNode* soups = AddBook(book->m_chapters, QStringLiteral("Супы"));
    AddRecipe(*soups, QStringLiteral("Уха"));
    AddRecipe(*soups, QStringLiteral("Борщ"), 2);
    RcpBookNode* baking = AddBook(book->m_chapters, QStringLiteral("Выпечка"));
    AddRecipe(*baking, QStringLiteral("Пирог"), 1);
    AddRecipe(*book, QStringLiteral("Щи"));
    AddRecipe(*book, QStringLiteral("Каша"), -2);
    AddRecipe(*book, QStringLiteral("Блины"));
    AddBook(books, QStringLiteral("Пустая"));

    m_pHost = std::make_unique<QWidget>();
    auto* layout = new QHBoxLayout(m_pHost.get());
    m_pA = new CLeftView;
    m_pB = new CLeftView;
    layout->addWidget(m_pA);
    layout->addWidget(m_pB);
    for (CLeftView* pane : {m_pA, m_pB}) {
        m_pDoc->AddView(pane);
        pane->OnInitialUpdate();
    }
    // Watches the model during the whole test and reports a broken model rule as a test failure,
    // even where the test itself compares nothing.
    m_pTester = std::make_unique<QAbstractItemModelTester>(m_pDoc->GetModel(),
                                                           QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Marks the starting collection as saved: undoing the first step must then bring the document
    // back to unmodified.
    m_pDoc->SetModifiedFlag(false);
    m_pHost->resize(600, 400);
    m_pHost->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pHost.get()));
}

void TestHistory::cleanup()
{
    // Taken down from the user to the used: the tester watches the document's model, the host owns
    // the panes that show it, and the document goes last. The pane pointers are cleared because
    // the host has deleted the panes.
    m_pTester.reset();
    m_pHost.reset();
    m_pA = m_pB = nullptr;
    m_pDoc.reset();
}

void TestHistory::steps_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("afterUndo"); // selected in the pane after the undo
    QTest::addColumn<QString>("afterRedo");

    QTest::newRow("add book") << 0 << "добавление книги «Book»" << "" << "Book";
    // The test selects nothing before this edit, so the selection after the undo comes from the
    // step: for something added it is the chapter it was in, for something deleted the item
    // brought back.
    QTest::newRow("add chapter") << 1 << "добавление главы «Chapter»" << "Супы" << "Chapter";
    QTest::newRow("add recipe") << 2 << "добавление рецепта «Кисель»" << "Супы" << "Кисель";
    QTest::newRow("change recipe") << 3 << "изменение рецепта «Уха»" << "Уха" << "Уха по-фински";
    QTest::newRow("rename") << 4 << "переименование «Выпечка»" << "Выпечка" << "Пироги";
    QTest::newRow("delete chapter") << 5 << "удаление «Супы»" << "Супы" << "Выпечка";
    // Блины has no recipe after it, so the selection goes to the one before, Каша. Щи in the next
    // row does have one after it, and that is chosen: Каша again.
    QTest::newRow("delete last recipe") << 6 << "удаление «Блины»" << "Блины" << "Каша";
    QTest::newRow("cut") << 7 << "вырезание «Щи»" << "Щи" << "Каша";
    QTest::newRow("paste chapter") << 8 << "вставка «Супы»" << "Выпечка" << "Супы";
    QTest::newRow("move recipe up") << 9 << "перемещение «Каша»" << "Каша" << "Каша";
    QTest::newRow("move chapter down") << 10 << "перемещение «Супы»" << "Супы" << "Супы";
    QTest::newRow("drop recipe") << 11 << "перемещение «Борщ»" << "Борщ" << "Борщ";
    QTest::newRow("sort") << 12 << "сортировка «Книга»" << "Книга" << "Книга";
}

void TestHistory::steps()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QString, afterUndo);
    QFETCH(QString, afterRedo);

    // The other pane shows a branch open; it stays open where its rows stay.
    m_pB->expand(Item(QStringLiteral("Книга")));
    const QByteArray before = Json(m_pDoc->m_books);
    QCOMPARE(CommandText(*m_pDoc, ID_EDIT_UNDO), QStringLiteral("off Отменить"));
    CollectionEdit& edit = m_pDoc->GetModel()->Edit();
    switch (kind) {
    case 0: m_pA->InsertBookItem(QStringLiteral("Book")); break;
    case 1: m_pA->InsertChapterItem(QStringLiteral("Chapter"), Item(QStringLiteral("Супы"))); break;
    case 2: {
        Recipe recipe;
        recipe.m_strName = QStringLiteral("Кисель");
        m_pA->InsertRecipeItem(recipe, Item(QStringLiteral("Уха")));
        break;
    }
    case 3: {
        Recipe recipe;
        recipe.m_strName = QStringLiteral("Уха по-фински");
        recipe.m_strMethod = QStringLiteral("Варить.");
        m_pDoc->PushStep(std::make_unique<ChangeRecipeStep>(edit, CLeftView::GetRecipeRecord(Item(QStringLiteral("Уха"))),
                                                            recipe));
        break;
    }
    case 4: m_pA->OnEndLabelEdit(Item(QStringLiteral("Выпечка")), QStringLiteral("Пироги")); break;
    case 5: m_pA->DeleteBranch(Item(QStringLiteral("Супы"))); break;
    case 6: m_pA->DeleteRecipeItem(Item(QStringLiteral("Блины"))); break;
    case 7: m_pA->SelectItem(Item(QStringLiteral("Щи"))); m_pA->OnCut(); break;
    case 8:
        // The clipboard is filled directly, so the paste is the one command under test. Afterwards
        // there are two chapters named Супы, and the selection is compared by name.
        GetRcpClipboard().SetBook(*CLeftView::GetBookRecord(Item(QStringLiteral("Супы"))), RcpClipboard::kindChapter);
        m_pA->SelectItem(Item(QStringLiteral("Выпечка")));
        m_pA->OnPaste();
        break;
    case 9: m_pA->SelectItem(Item(QStringLiteral("Каша"))); m_pA->OnMoveUp(); break;
    case 10: m_pA->SelectItem(Item(QStringLiteral("Супы"))); m_pA->OnMoveDown(); break;
    case 11: m_pA->DropItem(Item(QStringLiteral("Борщ")), Item(QStringLiteral("Выпечка"))); break;
    case 12: m_pA->SelectItem(Item(QStringLiteral("Книга"))); m_pA->OnSort(); break;
    }
    const QByteArray after = Json(m_pDoc->m_books);
    // Guards the rest: an edit that did nothing would leave both snapshots equal, and the undo
    // check would pass on its own.
    QVERIFY(after != before);
    QVERIFY(m_pDoc->IsModified());
    QCOMPARE(CommandText(*m_pDoc, ID_EDIT_UNDO), QStringLiteral("on Отменить: ") + text);
    QCOMPARE(CommandText(*m_pDoc, ID_EDIT_REDO), QStringLiteral("off Вернуть"));

    m_pDoc->RunHandler(ID_EDIT_UNDO);
    QCOMPARE(Json(m_pDoc->m_books), before);
    QVERIFY(edit.MatchesRecords());
    QVERIFY(!m_pDoc->IsModified());
    QCOMPARE(Selected(m_pA), afterUndo);
    QVERIFY(m_pB->isExpanded(Item(QStringLiteral("Книга"))));
    QCOMPARE(CommandText(*m_pDoc, ID_EDIT_REDO), QStringLiteral("on Вернуть: ") + text);

    m_pDoc->RunHandler(ID_EDIT_REDO);
    QCOMPARE(Json(m_pDoc->m_books), after);
    QVERIFY(edit.MatchesRecords());
    QVERIFY(m_pDoc->IsModified());
    QCOMPARE(Selected(m_pA), afterRedo);
}

// The saved state is a place in the history, here after two steps. The third step leaves it, one
// undo returns to it, a second undo goes below it to step one, and a redo reaches it again.
void TestHistory::undoPastSavedState()
{
    m_pA->InsertBookItem(QStringLiteral("Первая"));
    m_pA->InsertBookItem(QStringLiteral("Вторая"));
    m_pDoc->SetModifiedFlag(false); // saved here
    m_pA->DeleteBranch(Item(QStringLiteral("Первая")));
    QVERIFY(m_pDoc->IsModified());
    m_pDoc->Undo();
    QVERIFY(!m_pDoc->IsModified());
    m_pDoc->Undo();
    QVERIFY(m_pDoc->IsModified());
    m_pDoc->Redo();
    QVERIFY(!m_pDoc->IsModified());
    // A new step after an undo leaves the saved state out of reach.
    m_pDoc->Undo();
    m_pA->InsertBookItem(QStringLiteral("Третья"));
    QVERIFY(m_pDoc->IsModified());
    // The start was marked as saved by init(), but the later mark replaced it. With that one cut
    // off, going back to the very start must still leave the document modified.
    while (m_pDoc->CanUndo())
        m_pDoc->Undo();
    QVERIFY(m_pDoc->IsModified());

    // While the records are being written nothing is undone.
    CTarvelDoc::RecordsHold hold(*m_pDoc);
    // The steps just undone would make a redo possible, so the refusal comes from the hold. It
    // lasts as long as the object, to the end of this test.
    QVERIFY(!m_pDoc->CanRedo());
    QCOMPARE(CommandText(*m_pDoc, ID_EDIT_REDO).left(4), QStringLiteral("off "));
}

void TestHistory::unchangedMakesNoStep_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("sheet looked through and confirmed") << "sheet";
    QTest::newRow("F2 and Enter") << "label";
}

// Opens an item for editing and confirms it as it is, by the sheet or by the label. The record is
// filled directly beforehand, without a step, so a step counted afterwards can come only from the
// confirming.
void TestHistory::unchangedMakesNoStep()
{
    QFETCH(QString, how);
    const QModelIndex item = Item(QStringLiteral("Уха"));
    RecipeNode* recipe = CLeftView::GetRecipeRecord(item);
    // Texts as a file may hold them, a lone line feed included.
    recipe->m_strMethod = QStringLiteral("Сварить.\nПодать.");
    recipe->m_strNotes = QStringLiteral("С зеленью\r\n");
    recipe->m_nRating = 1;
    // Extras in forms the sheet would not write itself.
    RcpRecipeExtras extras;
    // Two thirds has no exact decimal form, so a sheet that wrote back the number it shows would
    // alter the record. The blanks around the texts and the tags that differ only in case would
    // likewise be lost to tidying.
    extras.m_dServings = 2.0 / 3;
    extras.m_strServingsUnit = QStringLiteral(" л ");
    extras.m_strSource = QStringLiteral(" с. 12");
    extras.m_tags = QStringList{QStringLiteral("уха"), QStringLiteral("УХА")};
    extras.m_nCookMinutes = 45;
    extras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/png"), QByteArray("not decoded")));
    recipe->SetExtras(&extras);
    const QByteArray before = Json(m_pDoc->m_books);
    m_pA->SelectItem(item);
    if (how == "sheet") {
        // Set up before the command, because the sheet is modal: OnModifyRecipe() goes on only
        // after the sheet is closed, which this callback does by pressing OK.
        WhenModal([](QWidget* modal) {
            auto* sheet = qobject_cast<CRecipeSheet*>(modal);
            QVERIFY(sheet);
            for (int i = 0; i < sheet->TabWidget()->count(); ++i)
                sheet->TabWidget()->setCurrentIndex(i);
            sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        m_pA->OnModifyRecipe();
    } else {
        QTest::keyClick(m_pA, Qt::Key_F2);
        TypeLabel(m_pA, QStringLiteral("Уха"));
    }
    QCOMPARE(Json(m_pDoc->m_books), before);
    QCOMPARE(m_pDoc->History().count(), 0);
    QVERIFY(!m_pDoc->IsModified());
    QCOMPARE(CommandText(*m_pDoc, ID_EDIT_UNDO), QStringLiteral("off Отменить"));
}

// One OK in the sheet changes the name, the minutes and the tags, and all of it must form a single
// step. A second visit that changes the source alone must form another, leaving the earlier values
// in place.
void TestHistory::sheetChangesTextsAndExtrasInOneStep()
{
    const QModelIndex item = Item(QStringLiteral("Уха"));
    const QByteArray before = Json(m_pDoc->m_books);
    m_pA->SelectItem(item);
    WhenModal([](QWidget* modal) {
        auto* sheet = qobject_cast<CRecipeSheet*>(modal);
        QVERIFY(sheet);
        sheet->m_pageName.m_edit.setPlainText(QStringLiteral("Уха ростовская"));
        // Box 2 ends up in m_nTotalMinutes, as checked below; box 1, used for a new recipe in a
        // later test, ends up in m_nCookMinutes.
        sheet->m_pageName.MinutesBox(2)->setValue(90);
        sheet->TabWidget()->setCurrentIndex(3);
        sheet->m_pageNote.TagsEdit()->setText(QStringLiteral("рыба, суп"));
        sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    m_pA->OnModifyRecipe();
    const RecipeNode* recipe = CLeftView::GetRecipeRecord(item);
    QCOMPARE(QString(recipe->m_strName), QStringLiteral("Уха ростовская"));
    QVERIFY(recipe->GetExtras());
    // The line of text is split at the comma and the blank after it is not kept: "рыба, суп" gives
    // the tags "рыба" and "суп".
    QCOMPARE(recipe->GetExtras()->m_tags, (QStringList{QStringLiteral("рыба"), QStringLiteral("суп")}));
    QCOMPARE(recipe->GetExtras()->m_nTotalMinutes, 90);
    const QByteArray after = Json(m_pDoc->m_books);
    QCOMPARE(m_pDoc->History().count(), 1);
    QCOMPARE(CommandText(*m_pDoc, ID_EDIT_UNDO), QStringLiteral("on Отменить: изменение рецепта «Уха»"));

    m_pDoc->Undo();
    QCOMPARE(Json(m_pDoc->m_books), before);
    // Уха had no extras to begin with, so the undo must take them away altogether and not leave an
    // empty set. The recipe pointer is still usable because the step changes the record in place.
    QVERIFY(!recipe->GetExtras());
    QVERIFY(!m_pDoc->IsModified());
    m_pDoc->Redo();
    QCOMPARE(Json(m_pDoc->m_books), after);

    // Only the extras changed: still a step, and it leaves the texts alone.
    WhenModal([](QWidget* modal) {
        auto* sheet = qobject_cast<CRecipeSheet*>(modal);
        QVERIFY(sheet);
        sheet->m_pageName.SourceEdit()->setText(QStringLiteral("https://example.org/ukha"));
        sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    m_pA->OnModifyRecipe();
    QCOMPARE(m_pDoc->History().count(), 2);
    QCOMPARE(recipe->GetExtras()->m_strSource, QStringLiteral("https://example.org/ukha"));
    QCOMPARE(recipe->GetExtras()->m_tags, (QStringList{QStringLiteral("рыба"), QStringLiteral("суп")}));
    m_pDoc->Undo();
    QCOMPARE(Json(m_pDoc->m_books), after);
    QVERIFY(m_pDoc->GetModel()->Edit().MatchesRecords());
}

void TestHistory::selectedBookForgottenWithItsRow()
{
    m_pA->SelectItem(Item(QStringLiteral("Выпечка")));
    QCOMPARE(m_pDoc->m_pCurBook, CLeftView::GetBookRecord(Item(QStringLiteral("Выпечка"))));
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    // A recipe chosen puts the book aside.
    m_pA->SelectItem(Item(QStringLiteral("Пирог")));
    QCOMPARE(m_pDoc->m_pCurBook, nullptr);
    m_pA->SelectItem(Item(QStringLiteral("Выпечка")));
    // The book that holds it goes, by the other pane or an undo: the
    // document lets go of it before the record goes.
    CollectionEdit& edit = m_pDoc->GetModel()->Edit();
    // Row 0 at the root is Книга, the parent of the selected Выпечка. The deletion does not name
    // the selected chapter, so the document has to notice that it lies inside the branch.
    QVERIFY(edit.Delete(edit.Root(), 0));
    QCOMPARE(m_pDoc->m_pCurBook, nullptr);
}

void TestHistory::addAndNameAreOneStep_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("book") << 0 << "добавление книги «Новое»";
    QTest::newRow("chapter") << 1 << "добавление главы «Новое»";
    QTest::newRow("recipe") << 2 << "добавление рецепта «Новое»";
}

// A command that adds an item also opens its label editor, and the name typed there joins the
// adding step instead of making a second one. The undo text therefore has the final name, Новое,
// even where the sheet first said Кисель.
void TestHistory::addAndNameAreOneStep()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    const QByteArray before = Json(m_pDoc->m_books);
    m_pA->SelectItem(Item(QStringLiteral("Супы")));
    switch (kind) {
    case 0: m_pA->OnAddBook(); break;
    case 1: m_pA->OnAddChapter(); break;
    default:
        WhenModal([](QWidget* modal) {
            auto* sheet = qobject_cast<CRecipeSheet*>(modal);
            QVERIFY(sheet);
            sheet->m_pageName.m_edit.setPlainText(QStringLiteral("Кисель"));
            sheet->m_pageName.MinutesBox(1)->setValue(20);
            sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        m_pA->OnAddRecipe();
        break;
    }
    TypeLabel(m_pA, QStringLiteral("Новое"));
    QCOMPARE(m_pDoc->History().count(), 1);
    // A new recipe comes with what its sheet gave it beside the texts.
    if (kind == 2) {
        const RecipeNode* added = CLeftView::GetRecipeRecord(m_pA->GetSelectedItem());
        QVERIFY(added && added->GetExtras());
        QCOMPARE(added->GetExtras()->m_nCookMinutes, 20);
    }
    QCOMPARE(CommandText(*m_pDoc, ID_EDIT_UNDO), QStringLiteral("on Отменить: ") + text);

    // One undo takes the new item away, named or not.
    m_pDoc->Undo();
    QCOMPARE(Json(m_pDoc->m_books), before);
    QVERIFY(!m_pDoc->IsModified());
    m_pDoc->Redo();
    // The redo selects the item again, and the F2 key below depends on that: it edits the label of
    // the current item.
    QCOMPARE(Selected(m_pA), QStringLiteral("Новое"));
    const QByteArray added = Json(m_pDoc->m_books);

    // A later rename of the new item is a step of its own.
    QTest::keyClick(m_pA, Qt::Key_F2);
    TypeLabel(m_pA, QStringLiteral("Другое"));
    QCOMPARE(m_pDoc->History().count(), 2);
    m_pDoc->Undo();
    QCOMPARE(Json(m_pDoc->m_books), added);
    QVERIFY(m_pDoc->GetModel()->Edit().MatchesRecords());
}

// Each pass renames the item the pass before named: Пустая to 0, 0 to 1, and so on up to 1004. Of
// these 1005 steps 1000 are kept, so the five oldest, which gave the names 0 to 4, can't be undone
// and going back ends at 4.
void TestHistory::limitDropsOldest()
{
    const QByteArray start = Json(m_pDoc->m_books);
    for (int i = 0; i < 1005; ++i)
        m_pA->OnEndLabelEdit(Item(i ? QString::number(i - 1) : QStringLiteral("Пустая")), QString::number(i));
    QCOMPARE(m_pDoc->History().count(), 1000);
    while (m_pDoc->CanUndo())
        m_pDoc->Undo();
    QVERIFY(Item(QStringLiteral("4")).isValid());
    QVERIFY(Json(m_pDoc->m_books) != start);
}

// Applies 3000 random commands through either pane and holds the document to a table of snapshots:
// after an undo, a redo or a refused command the collection must equal the snapshot for that
// number of steps. In the end it goes all the way back and forward again.
void TestHistory::randomEditsUndoneAndRedone()
{
    QRandomGenerator random(20261215);
    // Picks a random row at any depth, or from books and chapters alone when withRecipes is false.
    // An empty collection gives an invalid index, which the commands then receive; bounded() is
    // not asked to choose from nothing.
    const auto any = [&](const QAbstractItemModel& model, bool withRecipes) {
        std::vector<QModelIndex> items;
        std::vector<QModelIndex> pending{QModelIndex()};
        while (!pending.empty()) {
            const QModelIndex parent = pending.back();
            pending.pop_back();
            for (int row = 0; row < model.rowCount(parent); ++row) {
                const QModelIndex h = model.index(row, 0, parent);
                if (withRecipes || !CLeftView::IsRecipeItem(h))
                    items.push_back(h);
                pending.push_back(h);
            }
        }
        return items.empty() ? QModelIndex() : items[random.bounded(int(items.size()))];
    };
    // Snapshot by the number of steps done since the start: the history
    // index shifts when the oldest step is dropped, this count does not.
    std::map<int, QByteArray> states;
    int done = 0;
    int dropped = 0;
    states[0] = Json(m_pDoc->m_books);
    const QUndoStack& history = m_pDoc->History();
    int names = 0;
    for (int i = 0; i < 3000; ++i) {
        // Steps done since the start: those the history can undo plus those it has dropped. With
        // 1000 steps held and 3 dropped this is 1003, though the index says 1000.
        const int previous = history.index() + dropped;
        CLeftView* pane = random.bounded(2) ? m_pA : m_pB;
        const int action = random.bounded(20);
        if (action < 3) {
            m_pDoc->Undo();
        } else if (action < 4) {
            m_pDoc->Redo();
        } else {
            const int before = history.index() + dropped;
            // The oldest step is dropped only when the history is full with nothing left to redo;
            // otherwise a new step first clears the redo tail, which makes room.
            const bool full = history.count() == history.undoLimit() && history.index() == history.count();
            // In a full history a new step leaves the index where it was, so only a different
            // newest command gives it away. At index 0 there is no such command and command()
            // returns null.
            const QUndoCommand* top = history.command(history.index() - 1);
            const QModelIndex h = any(*pane->model(), true);
            const QString name = QStringLiteral("n%1").arg(names++);
            switch (action) {
            case 4: pane->InsertBookItem(name); break;
            case 5: pane->InsertChapterItem(name, any(*pane->model(), false)); break;
            case 6: case 7: {
                Recipe recipe;
                recipe.m_strName = name;
                recipe.m_nRating = qint16(random.bounded(5) - 2);
                pane->InsertRecipeItem(recipe, any(*pane->model(), false));
                break;
            }
            case 8: pane->OnEndLabelEdit(h, name); break;
            case 9: if (CLeftView::IsRecipeItem(h)) {
                    Recipe recipe;
                    recipe.m_strName = name;
                    recipe.m_strNotes = name;
                    m_pDoc->PushStep(std::make_unique<ChangeRecipeStep>(m_pDoc->GetModel()->Edit(),
                                                                        CLeftView::GetRecipeRecord(h), recipe));
                }
                break;
            case 10: if (CLeftView::IsRecipeItem(h)) pane->DeleteRecipeItem(h); else if (random.bounded(4) == 0) pane->DeleteBranch(h); break;
            case 11: case 12: pane->SelectItem(h); pane->OnMoveUp(); break;
            case 13: pane->SelectItem(h); pane->OnMoveDown(); break;
            // Both ends are drawn independently, so a branch may be asked to move into itself; a
            // refusal must then change neither history nor records.
            case 14: case 15: pane->MoveBranch(h, any(*pane->model(), true)); break;
            case 16: pane->SelectItem(h); pane->OnSort(); break;
            case 17: pane->SelectItem(h); pane->OnCopy(); break;
            case 18: pane->SelectItem(h); pane->OnPaste(); break;
            case 19: pane->SelectItem(h); pane->OnCut(); break;
            }
            // A refused command leaves the history alone; a full history
            // drops its oldest step for the new one.
            if (full && history.command(history.index() - 1) != top)
                ++dropped;
            QVERIFY(history.index() + dropped == before || history.index() + dropped == before + 1);
        }
        // After an undo a number can come up again: from 10 back to 9, a new edit makes another
        // 10, and its snapshot replaces the old one. Higher numbers from the lost tail stay in the
        // table but cannot be reached before they are written anew.
        done = history.index() + dropped;
        // A new step gives a new state; anything else must find one again.
        if (action >= 4 && done != previous)
            states[done] = Json(m_pDoc->m_books);
        else
            QVERIFY2(Json(m_pDoc->m_books) == states.at(done), qPrintable(QStringLiteral("edit %1, action %2").arg(i).arg(action)));
        QVERIFY(m_pDoc->GetModel()->Edit().MatchesRecords());
        // QVERIFY leaves this function by itself, but a failure reported by the model tester does
        // not, so it is asked for here.
        if (QTest::currentTestFailed())
            return;
    }
    const int last = history.index() + dropped;
    while (history.canRedo())
        m_pDoc->Redo();
    const QByteArray end = Json(m_pDoc->m_books);
    while (m_pDoc->CanUndo())
        m_pDoc->Undo();
    // With the history back at index 0, the dropped steps are still applied, so the state to
    // expect is the one numbered by their count, not the start.
    QCOMPARE(Json(m_pDoc->m_books), states.at(dropped));
    QVERIFY(m_pDoc->GetModel()->Edit().MatchesRecords());
    while (m_pDoc->CanRedo())
        m_pDoc->Redo();
    QCOMPARE(Json(m_pDoc->m_books), end);
    QVERIFY(history.index() + dropped >= last);
    // Makes sure the run was long enough to overfill the history; without that the counting of
    // dropped steps would go untested.
    QVERIFY(dropped > 0);
}

// The collection read again: the rows still there keep their records, so
// the panes keep them selected and open and the current recipe stays; the
// step is undone and redone like any other.
void TestHistory::reload_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("ukhaKept");   // the selected recipe's record stays
    QTest::addColumn<bool>("soupsOpen");  // the chapter open in the other pane stays open

    QTest::newRow("unchanged") << 0 << true << true;
    QTest::newRow("texts of the selected recipe") << 1 << true << true;
    QTest::newRow("a recipe read before it") << 2 << true << true;
    QTest::newRow("another chapter gone") << 3 << true << true;
    QTest::newRow("recipes in another order") << 4 << true << true;
    QTest::newRow("the selected recipe gone") << 5 << false << true;
    // A renamed Книга counts as a new book, so Супы and Уха below it are new records too, though
    // their own names are unchanged.
    QTest::newRow("its book renamed") << 6 << false << false;
    QTest::newRow("names read twice") << 7 << true << true;
    // An Уха is read here as well, but in another book, so it is not taken for the old one.
    QTest::newRow("everything new") << 8 << false << false;
}

void TestHistory::reload()
{
    QFETCH(int, kind);
    QFETCH(bool, ukhaKept);
    QFETCH(bool, soupsOpen);

    RecipeNode* ukha = CLeftView::GetRecipeRecord(Item(QStringLiteral("Уха")));
    m_pA->SelectItem(Item(QStringLiteral("Уха")));
    QCOMPARE(m_pDoc->m_pCurRecipe, ukha);
    m_pB->expand(Item(QStringLiteral("Книга")));
    m_pB->expand(Item(QStringLiteral("Супы")));
    // Leaves one undone step behind, so there is something to redo. Reading an unchanged
    // collection must keep it, and a real change must clear it.
    m_pA->InsertBookItem(QStringLiteral("Несохранённая"));
    m_pDoc->Undo();
    const QByteArray before = Json(m_pDoc->m_books);

    std::unique_ptr<RcpBookList> read = Copy(m_pDoc->m_books);
    switch (kind) {
    case 0: break;
    case 1: FindRecipe(*read, QStringLiteral("Уха"))->m_strMethod = QStringLiteral("Варить долго."); break;
    case 2: FindBook(*read, QStringLiteral("Супы"))->m_recipes.InsertNew(nullptr, true)->m_strName = QStringLiteral("Окрошка"); break;
    case 3: Drop(FindBook(*read, QStringLiteral("Выпечка"))); break;
    case 4: FindBook(*read, QStringLiteral("Книга"))->m_recipes.SortByName(); break;
    case 5: Drop(FindRecipe(*read, QStringLiteral("Уха"))); break;
    case 6: FindBook(*read, QStringLiteral("Книга"))->m_strName = QStringLiteral("Книжка"); break;
    case 7: {
        RcpBookNode* soups = FindBook(*read, QStringLiteral("Супы"));
        // Супы now has three recipes named Уха and the collection two books named Пустая. The
        // selected record must still be in use afterwards, whatever the other two become.
        soups->m_recipes.InsertNew(nullptr, true)->m_strName = QStringLiteral("Уха");
        AddRecipe(*soups, QStringLiteral("Уха"), 1);
        AddBook(*read, QStringLiteral("Пустая"));
        break;
    }
    case 8: read = std::make_unique<RcpBookList>(); AddRecipe(*AddBook(*read, QStringLiteral("Другая")), QStringLiteral("Уха")); break;
    }
    const QByteArray after = Json(*read);
    m_pDoc->SetModifiedFlag(true);
    QVERIFY(m_pDoc->ReloadRecords(std::move(read)));
    CollectionEdit& edit = m_pDoc->GetModel()->Edit();
    QCOMPARE(Json(m_pDoc->m_books), after);
    QVERIFY(edit.MatchesRecords());
    QVERIFY(!m_pDoc->IsModified());
    if (kind == 0) {
        // The file read as it was is no step: the history stays as it was.
        QCOMPARE(CommandText(*m_pDoc, ID_EDIT_UNDO), QStringLiteral("off Отменить"));
        QVERIFY(CommandText(*m_pDoc, ID_EDIT_REDO).startsWith(QStringLiteral("on Вернуть")));
        QCOMPARE(m_pDoc->m_pCurRecipe, ukha);
        return;
    }
    QCOMPARE(CommandText(*m_pDoc, ID_EDIT_UNDO), QStringLiteral("on Отменить: перезагрузка с диска"));
    // The redo of the step undone before is gone with the new step.
    QCOMPARE(CommandText(*m_pDoc, ID_EDIT_REDO), QStringLiteral("off Вернуть"));
    QCOMPARE(edit.RowOf(ukha, nullptr) >= 0, ukhaKept);
    QCOMPARE(m_pDoc->m_pCurRecipe, ukhaKept ? ukha : nullptr);
    QCOMPARE(CLeftView::GetRecipeRecord(m_pA->GetSelectedItem()) == ukha, ukhaKept);
    const QModelIndex soups = Item(QStringLiteral("Супы"));
    QCOMPARE(soups.isValid() && m_pB->isExpanded(soups), soupsOpen);
    if (kind == 1)
        QCOMPARE(ukha->m_strMethod, QString("Варить долго."));

    m_pDoc->Undo();
    QCOMPARE(Json(m_pDoc->m_books), before);
    QVERIFY(edit.MatchesRecords());
    // The saved state is now the version read, so undoing the reading leaves the document
    // modified, and the redo makes it unmodified again.
    QVERIFY(m_pDoc->IsModified());
    // This holds even where the reading removed Уха: the undo brings back the same record, not a
    // new one with equal texts, so a pointer to it is good again.
    QCOMPARE(edit.RowOf(ukha, nullptr) >= 0, true);
    m_pDoc->Redo();
    QCOMPARE(Json(m_pDoc->m_books), after);
    QVERIFY(edit.MatchesRecords());
    QVERIFY(!m_pDoc->IsModified());
}

// Versions read that differ in every way from the collection (names,
// texts, order, rows gone and new, at every depth) become the collection
// exactly, and undo back to it.
void TestHistory::reloadRandomVersions()
{
    QRandomGenerator random(20260301);
    // Gathers the books and chapters of all depths. An edit may delete some of them, so the list
    // is made anew before each edit.
    const auto lists = [](RcpBookList& books) {
        std::vector<RcpBook*> all;
        std::vector<RcpBookList*> pending{&books};
        while (!pending.empty()) {
            RcpBookList* list = pending.back();
            pending.pop_back();
            for (RcpBookNode* b = list->m_pHead; b; b = b->m_pNext) {
                all.push_back(b);
                pending.push_back(&b->m_chapters);
            }
        }
        return all;
    };
    // Few names, so that many are read twice.
    const auto name = [&] { return QStringLiteral("n%1").arg(random.bounded(6)); };
    for (int round = 0; round < 300; ++round) {
        std::unique_ptr<RcpBookList> read = Copy(m_pDoc->m_books);
        const int edits = random.bounded(6);
        for (int e = 0; e < edits; ++e) {
            std::vector<RcpBook*> books = lists(*read);
            RcpBook* book = books.empty() ? nullptr : books[random.bounded(int(books.size()))];
            // With no book left the choice falls to 0, which adds one; the other cases need a book
            // to work on.
            switch (book ? random.bounded(7) : 0) {
            case 0: AddBook(*read, name()); break;
            case 1: AddBook(book->m_chapters, name()); break;
            case 2: book->m_recipes.InsertNew(book->m_recipes.m_pHead, random.bounded(2))->m_strName = name(); break;
            case 3: book->m_strName = name(); break;
            case 4: if (book->m_recipes.m_pHead) book->m_recipes.m_pHead->m_strNotes = name(); break;
            case 5: book->m_recipes.SortByName(); book->m_chapters.SortByName(); break;
            // The cast holds because lists() puts only RcpBookNode objects in its result. A
            // dropped book takes its chapters with it, so the version read can end up empty even
            // though more than one book was there.
            case 6: if (book->m_recipes.m_pHead) Drop(book->m_recipes.m_pHead); else if (books.size() > 1) Drop(static_cast<RcpBookNode*>(book)); break;
            }
        }
        const QByteArray before = Json(m_pDoc->m_books);
        const QByteArray after = Json(*read);
        QVERIFY(m_pDoc->ReloadRecords(std::move(read)));
        QCOMPARE(Json(m_pDoc->m_books), after);
        QVERIFY(m_pDoc->GetModel()->Edit().MatchesRecords());
        // A version read as it was pushes no step, so there is none to undo.
        if (before != after && random.bounded(3) == 0) {
            m_pDoc->Undo();
            QCOMPARE(Json(m_pDoc->m_books), before);
            QVERIFY(m_pDoc->GetModel()->Edit().MatchesRecords());
            m_pDoc->Redo();
            QCOMPARE(Json(m_pDoc->m_books), after);
        }
    }
}

// The journal of unsaved work starts over from the file read, not from the
// rows the reading changed; an undo of the reading is journalled from there.
void TestHistory::reloadStartsJournalOver()
{
    // Counts restarts through the callback and collects the changes once it is set as the
    // document's recorder. The journal built from it is replayed at the end on a copy of the file,
    // which must give the state before the reading.
    JournalEncoder encoder;
    int resets = 0;
    encoder.SetReset([&resets] { ++resets; });
    m_pDoc->SetRecorder(&encoder);
    m_pA->InsertBookItem(QStringLiteral("Несохранённая"));
    QVERIFY(encoder.HasOpenGroup());
    const QByteArray before = Json(m_pDoc->m_books);

    std::unique_ptr<RcpBookList> read = Copy(m_pDoc->m_books);
    Drop(FindBook(*read, QStringLiteral("Несохранённая")));
    FindRecipe(*read, QStringLiteral("Щи"))->m_strNotes = QStringLiteral("Кислые.");
    // A second copy, because the document takes over the first and the replay needs the file as it
    // was read.
    const std::unique_ptr<RcpBookList> file = Copy(*read);
    QVERIFY(m_pDoc->ReloadRecords(std::move(read)));
    QCOMPARE(resets, 1);
    QVERIFY(!encoder.HasOpenGroup());

    m_pDoc->Undo();
    QVERIFY(encoder.HasOpenGroup());
    encoder.Commit(true, 1);
    const QByteArray journal = JournalEncoder::EncodeHeader({}) + encoder.TakeCommitted().Flatten();
    RcpBookList recovered;
    const JournalReader::Result result = JournalReader::Replay(journal, recovered, [&](RcpBookList& books) {
        // Supplies the collection the journal builds on. MoveIn() takes the head out of base,
        // which moves the loop on and ends it when base is empty; adding at the end keeps the
        // books in order.
        std::unique_ptr<RcpBookList> base = Copy(*file);
        while (RcpBookNode* b = base->m_pHead)
            books.MoveIn(b, nullptr, false);
    });
    QVERIFY2(result.damage.isEmpty(), qPrintable(result.damage));
    // The file lacks the unsaved book and has a note on Щи. Replaying the undo must bring the book
    // back and remove the note.
    QCOMPARE(Json(recovered), before);
    // The encoder is local and ends with this function, while the document lives until cleanup(),
    // so it must let go of the encoder first.
    m_pDoc->SetRecorder(nullptr);
}

QTEST_MAIN(TestHistory)
#include "tst_history.moc"
