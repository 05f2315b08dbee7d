#include "ModalDriver.h"
#include "TreeFixtures.h"

#include "app/AppSettings.h"
#include "app/SettingsStore.h"
#include "app/TarvelDoc.h"
#include "edit/RecipeSheet.h"
#include "model/CollectionFile.h"
#include "res/CommandIds.h"
#include "res/Icons.h"

#include "model/RcpClipboard.h"

#include <QAbstractButton>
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

#include <memory>

namespace {

// Stands in for a recipe pane: remembers what it was told to show.
class RecipePaneProbe : public CView
{
public:
    void OnUpdate(CView*) override
    {
        ++m_nUpdates;
        m_pShown = GetDocument() ? GetDocument()->m_pCurRecipe : nullptr;
    }
    int m_nUpdates = 0;
    const RecipeNode* m_pShown = nullptr;
};

QImage Picture(const QIcon& icon, QIcon::Mode mode)
{
    return icon.pixmap(QSize(16, 16), mode).toImage().convertToFormat(QImage::Format_ARGB32);
}

QImage ImageAt(int index)
{
    return Picture(TreeImageList().at(index), QIcon::Normal);
}

// The open label editor, if any (a closed one may linger hidden until deleted).
QLineEdit* LabelEditor(CLeftView* pane)
{
    for (QLineEdit* editor : pane->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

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
    void deletingTheShownRecipeElsewhere();
    void moves_data();
    void moves();
    void movedOrderSurvivesSaveAndReopen();
    void moveDownEndsLabelEdit_data();
    void moveDownEndsLabelEdit();
    void moveBranch_data();
    void moveBranch();
    void sort();
    void otherPaneKeepsExpansionAndSelection();

private:
    void Build(const std::function<void(RcpBookList&)>& fill);
    RcpBookNode* Book(const QString& name) const;
    QTreeWidgetItem* Item(const QString& label) const { return FindItem(*m_pA, label); }
    void VerifyMirrors() const;

    std::unique_ptr<QWidget> m_pHost;
    CLeftView* m_pA = nullptr;
    CLeftView* m_pB = nullptr;
    std::unique_ptr<CTarvelDoc> m_pDoc;
    std::unique_ptr<RecipePaneProbe> m_pShowA;
    std::unique_ptr<RecipePaneProbe> m_pShowB;
};

void TestLeftView::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void TestLeftView::Build(const std::function<void(RcpBookList&)>& fill)
{
    cleanup();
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
    for (CView* view : {static_cast<CView*>(m_pA), static_cast<CView*>(m_pShowA.get()),
                        static_cast<CView*>(m_pB), static_cast<CView*>(m_pShowB.get())}) {
        m_pDoc->AddView(view);
        view->OnInitialUpdate();
    }
    m_pDoc->SetModifiedFlag(false);
    m_pHost->resize(800, 600);
    m_pHost->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pHost.get()));
}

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
    m_pHost.reset();
    m_pA = m_pB = nullptr;
    m_pDoc.reset();
    m_pShowA.reset();
    m_pShowB.reset();
}

RcpBookNode* TestLeftView::Book(const QString& name) const
{
    return CLeftView::GetBookRecord(Item(name));
}

void TestLeftView::VerifyMirrors() const
{
    const QStringList records = RecordLines(m_pDoc->m_books);
    QCOMPARE(ItemLines(*m_pA), records);
    QCOMPARE(ItemLines(*m_pB), records);
    QVERIFY(!m_pDoc->m_pCurRecipe || m_pDoc->ContainsRecipe(m_pDoc->m_pCurRecipe));
}

void TestLeftView::treeShape()
{
    const QStringList expected = {
        "B Книга", "  C Супы", "    C Холодные", "      R Окрошка", "    R Уха", "  C Выпечка",
        "    R Пирог", "  R Борщ", "  R Щи", "  R Каша", "B Пустая",
    };
    QCOMPARE(RecordLines(m_pDoc->m_books, false).replaceInStrings(QRegularExpression(" $"), QString()), expected);
    VerifyMirrors();
    QTreeWidgetItemIterator it(m_pA);
    for (; *it; ++it)
        QVERIFY2(!(*it)->isExpanded(), qPrintable((*it)->text(0)));
    QVERIFY(!m_pA->HasSelection());
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    QCOMPARE(CLeftView::GetItemImage(Item("Книга")), 0);
    QCOMPARE(CLeftView::GetItemImage(Item("Супы")), 1);
}

void TestLeftView::emptyCollection()
{
    Build([](RcpBookList&) {});
    QCOMPARE(m_pA->topLevelItemCount(), 0);
    QCOMPARE(m_pShowA->m_pShown, nullptr);
}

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
    QTreeWidgetItem* item = Item(recipe);
    QCOMPARE(CLeftView::GetItemImage(item), image);
    QCOMPARE(CLeftView::GetItemSelectedImage(item), selectedImage);
    QCOMPARE(Picture(item->icon(0), QIcon::Normal), ImageAt(image));
    QCOMPARE(Picture(item->icon(0), QIcon::Selected), ImageAt(selectedImage));
}

void TestLeftView::folderImagesFollowExpansion()
{
    QTreeWidgetItem* book = Item("Книга");
    QTreeWidgetItem* soups = Item("Супы");
    book->setExpanded(true);
    QCOMPARE(CLeftView::GetItemImage(book), 2);
    QCOMPARE(CLeftView::GetItemSelectedImage(book), 2);
    QCOMPARE(Picture(book->icon(0), QIcon::Selected), ImageAt(2));
    soups->setExpanded(true);
    QCOMPARE(CLeftView::GetItemImage(soups), 3);
    soups->setExpanded(false);
    QCOMPARE(CLeftView::GetItemImage(soups), 1);
    book->setExpanded(false);
    QCOMPARE(CLeftView::GetItemImage(book), 0);

    // Selecting a hidden recipe opens every closed item above it.
    QTreeWidgetItem* okroshka = Item("Окрошка");
    m_pA->SelectItem(okroshka);
    for (QTreeWidgetItem* p = okroshka->parent(); p; p = p->parent()) {
        QVERIFY(p->isExpanded());
        QCOMPARE(CLeftView::GetItemImage(p), CLeftView::IsBookItem(p) ? 2 : 3);
    }
    QCOMPARE(CLeftView::GetItemImage(okroshka), 7);
}

void TestLeftView::longNamesGiveShortLabels()
{
    const QString longName(300, QChar(u'Ж'));
    Build([&](RcpBookList& books) {
        RcpBookNode* book = AddBook(books, longName);
        AddRecipe(*book, longName + "р");
        AddRecipe(*book, QStringLiteral("Щи"));
    });
    QTreeWidgetItem* book = m_pA->topLevelItem(0);
    QCOMPARE(book->text(0), longName.left(255));
    QCOMPARE(book->child(0)->text(0), longName.left(255));
    QCOMPARE(CLeftView::GetBookRecord(book)->m_strName, longName);

    // A label carried over by a move keeps one character less.
    m_pA->SelectItem(book->child(0));
    m_pA->OnMoveRecipeDown();
    QCOMPARE(book->child(1)->text(0), longName.left(254));
    QCOMPARE(CLeftView::GetRecipeRecord(book->child(1))->m_strName, longName + "р");
}

void TestLeftView::labelFont()
{
    // No tree font chosen yet: the built-in default becomes the setting.
    RcpFont& setting = GetAppSettings().m_fontTreeLabel;
    setting.bEmpty = true;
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
    setting.cf.crTextColor = 0x0000C0;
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
    m_pB->topLevelItem(0)->setExpanded(true);
    QTreeWidgetItem* kasha = FindItem(*m_pB, "Каша");
    QTest::mouseClick(m_pB->viewport(), Qt::LeftButton, {}, m_pB->visualItemRect(kasha).center());
    QCOMPARE(m_pB->currentItem(), kasha);
    QCOMPARE(m_pDoc->m_pCurRecipe, CLeftView::GetRecipeRecord(kasha));
    QCOMPARE(m_pShowA->m_pShown, CLeftView::GetRecipeRecord(kasha));

    // A chapter shows no recipe.
    const int updates = m_pShowB->m_nUpdates;
    m_pA->SelectItem(Item("Супы"));
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    QCOMPARE(m_pShowB->m_pShown, nullptr);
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
    for (const Case& c : {Case{nullptr, false, false}, Case{"Щи", true, false}, Case{"Пустая", true, false},
                          Case{"Супы", true, true}, Case{"Книга", true, true}}) {
        m_pA->setCurrentItem(c.select ? Item(c.select) : nullptr);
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

    m_pA->RunHandler(ID_ADD_BOOK);

    RcpBookNode* book = m_pDoc->m_books.GetTail();
    QCOMPARE(book->m_strName, QStringLiteral("Book"));
    QTreeWidgetItem* item = m_pA->topLevelItem(m_pA->topLevelItemCount() - 1);
    QCOMPARE(m_pA->currentItem(), item);
    QVERIFY(CLeftView::IsBookItem(item));
    QCOMPARE(CLeftView::GetItemImage(item), 0);
    QVERIFY(LabelEditor(m_pA));
    QVERIFY(m_pDoc->IsModified());
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    VerifyMirrors();
}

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
    const QStringList before = RecordLines(m_pDoc->m_books);

    m_pA->RunHandler(ID_ADD_CHAPTER);

    if (parent.isEmpty()) {
        QCOMPARE(RecordLines(m_pDoc->m_books), before);
        QVERIFY(!m_pDoc->IsModified());
        return;
    }
    QTreeWidgetItem* parentItem = Item(parent);
    QCOMPARE(ChildLabels(*m_pA, parentItem), children);
    QTreeWidgetItem* item = parentItem->child(int(children.indexOf("Chapter")));
    QCOMPARE(m_pA->currentItem(), item);
    QVERIFY(CLeftView::IsChapterItem(item));
    QCOMPARE(CLeftView::GetItemImage(item), 1);
    QCOMPARE(CLeftView::GetBookRecord(item), CLeftView::GetBookRecord(parentItem)->m_chapters.GetTail());
    QVERIFY(LabelEditor(m_pA));
    QVERIFY(m_pDoc->IsModified());
    VerifyMirrors();
}

void TestLeftView::labelEditing_data()
{
    QTest::addColumn<bool>("afterAddChapter");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("modified");
    QTest::newRow("leading blanks kept") << false << "  Первые блюда" << int(Qt::Key_Return) << "  Первые блюда" << true;
    QTest::newRow("confirmed unchanged") << false << "Супы" << int(Qt::Key_Return) << "Супы" << true;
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
    QTreeWidgetItem* item = m_pA->currentItem();
    QLineEdit* editor = LabelEditor(m_pA);
    QVERIFY(editor);
    QCOMPARE(editor->text(), item->text(0));

    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key(key));
    QTRY_VERIFY(!LabelEditor(m_pA)); // Enter commits on the next turn of the event loop

    QCOMPARE(item->text(0), name);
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
    WhenModal([&](QWidget* modal) {
        auto* sheet = qobject_cast<CRecipeSheet*>(modal);
        QVERIFY(sheet);
        caption = sheet->windowTitle();
        presetName = sheet->m_pageName.m_edit.toPlainText();
        presetRating = sheet->m_pageNote.m_nRatingIndex;
        sheet->m_pageName.m_edit.setPlainText(QStringLiteral("  Блины"));
        sheet->m_pageIngredients.m_strText = QStringLiteral("мука\r\nмолоко");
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
    RecipeNode* recipe = Book("Книга")->m_recipes.GetTail();
    QCOMPARE(recipe->m_strName, QStringLiteral("Блины"));
    QCOMPARE(recipe->m_strIngredients, QStringLiteral("мука\r\nмолоко"));
    QCOMPARE(recipe->m_nRating, qint16(2));
    QTreeWidgetItem* item = m_pA->currentItem();
    QCOMPARE(item, Item("Книга")->child(Item("Книга")->childCount() - 1));
    QCOMPARE(CLeftView::GetRecipeRecord(item), recipe);
    QCOMPARE(CLeftView::GetItemImage(item), 8);
    QCOMPARE(CLeftView::GetItemSelectedImage(item), 13);
    QCOMPARE(m_pDoc->m_pCurRecipe, recipe);
    QVERIFY(LabelEditor(m_pA));
    QVERIFY(m_pDoc->IsModified());
    VerifyMirrors();
}

void TestLeftView::addRecipeWithoutTargetShowsNoSheet()
{
    bool shown = false;
    WhenModal([&](QWidget* modal) {
        shown = true;
        modal->close();
    }, 200);
    m_pA->OnAddRecipe();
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
    QTreeWidgetItem* item = Item("Щи");
    RecipeNode* recipe = CLeftView::GetRecipeRecord(item);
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

    m_pA->OnModifyItem();

    QCOMPARE(caption, QStringLiteral("Изменить рецепт"));
    QCOMPARE(presetName, QStringLiteral("Щи"));
    QCOMPARE(presetNotes, QStringLiteral("со сметаной"));
    QCOMPARE(presetRating, 2);
    QCOMPARE(recipe->m_strName, confirm ? QStringLiteral("Щи суточные") : QStringLiteral("Щи"));
    QCOMPARE(recipe->m_nRating, qint16(confirm ? 2 : 0));
    QCOMPARE(item->text(0), recipe->m_strName);
    QCOMPARE(CLeftView::GetItemImage(item), confirm ? 8 : 6);
    QCOMPARE(CLeftView::GetItemSelectedImage(item), confirm ? 13 : 11);
    QCOMPARE(m_pDoc->IsModified(), confirm);
    // The recipe pane shows the change at once.
    QCOMPARE(m_pShowA->m_nUpdates, updates + (confirm ? 1 : 0));
    QCOMPARE(m_pShowA->m_pShown, recipe);
    VerifyMirrors();
}

void TestLeftView::doubleClick()
{
    QWindow* window = m_pHost->windowHandle();
    const auto doubleClick = [&](QTreeWidgetItem* item) {
        const QPoint pos = m_pA->viewport()->mapTo(m_pHost.get(), m_pA->visualItemRect(item).center());
        QTest::mouseDClick(window, Qt::LeftButton, {}, pos);
    };
    Item("Книга")->setExpanded(true);
    QString caption;
    WhenModal([&](QWidget* modal) {
        caption = modal->windowTitle();
        PressSheetButton(modal, QDialogButtonBox::Cancel);
    });
    doubleClick(Item("Каша"));
    QCOMPARE(caption, QStringLiteral("Изменить рецепт"));
    QCOMPARE(m_pA->currentItem(), Item("Каша"));

    // A chapter only opens.
    bool shown = false;
    WhenModal([&](QWidget* modal) {
        shown = true;
        modal->close();
    }, 200);
    QTreeWidgetItem* baking = Item("Выпечка");
    doubleClick(baking);
    QTest::qWait(300);
    QVERIFY(!shown);
    QVERIFY(baking->isExpanded());
    QCOMPARE(CLeftView::GetItemImage(baking), 3);
    QVERIFY(!m_pDoc->IsModified());

    // On a recipe already selected (here reached by keyboard) the first click
    // has a label edit pending: the sheet must not find an editor with the
    // old name behind it.
    m_pA->SelectItem(Item("Щи"));
    m_pA->SelectItem(Item("Каша"));
    bool editorBehind = true;
    WhenModal([&](QWidget* modal) {
        QTest::qWait(QApplication::doubleClickInterval() + 200);
        editorBehind = LabelEditor(m_pA) != nullptr;
        static_cast<CRecipeSheet*>(modal)->m_pageName.m_edit.setPlainText(QStringLiteral("Каша гречневая"));
        PressSheetButton(modal, QDialogButtonBox::Ok);
    });
    doubleClick(Item("Каша"));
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
    m_pA->SelectItem(Item(select));
    const QStringList before = RecordLines(m_pDoc->m_books, false);
    QString asked;
    AnswerMessageBox(confirm ? QMessageBox::Ok : QMessageBox::Cancel, &asked);

    m_pA->OnDeleteItem();

    QCOMPARE(asked, question);
    QCOMPARE(m_pDoc->IsModified(), confirm);
    const QStringList after = RecordLines(m_pDoc->m_books, false);
    if (!confirm)
        QCOMPARE(after, before);
    for (const QString& label : gone) {
        QVERIFY2(!Item(label), qPrintable(label));
        QVERIFY2(after.filter(QRegularExpression(" " + label + " $")).isEmpty(), qPrintable(label));
    }
    VerifyMirrors();
}

void TestLeftView::deleteKeyAsks_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Delete") << int(Qt::NoModifier);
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
    QVERIFY(!Item("Выпечка"));
    QVERIFY(!Item("Пирог"));
    VerifyMirrors();
}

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
    QTreeWidgetItem* baking = Item("Выпечка");
    m_pA->SelectItem(Item("Пирог"));
    QVERIFY(baking->isExpanded());
    QCOMPARE(CLeftView::GetItemImage(baking), 3);
    AnswerMessageBox(QMessageBox::Ok);
    m_pA->OnDeleteItem();
    QCOMPARE(baking->childCount(), 0);
    QCOMPARE(CLeftView::GetItemImage(baking), 1);
    QCOMPARE(CLeftView::GetItemSelectedImage(baking), 1);
    // The selection went to the chapter, which shows no recipe.
    QCOMPARE(m_pA->currentItem(), baking);
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    QCOMPARE(m_pShowB->m_pShown, nullptr);

    // Deleting a selected recipe with a next sibling selects that sibling.
    m_pA->SelectItem(Item("Щи"));
    AnswerMessageBox(QMessageBox::Ok);
    m_pA->OnDeleteItem();
    QCOMPARE(m_pA->currentItem(), Item("Каша"));
    QCOMPARE(m_pDoc->m_pCurRecipe, CLeftView::GetRecipeRecord(Item("Каша")));
    VerifyMirrors();
}

void TestLeftView::deletingTheShownRecipeElsewhere()
{
    // The other window shows Окрошка; this one deletes the chapter around it.
    m_pB->SelectItem(FindItem(*m_pB, "Окрошка"));
    QCOMPARE(m_pShowA->m_pShown, m_pDoc->m_pCurRecipe);
    m_pA->SelectItem(Item("Супы"));
    m_pDoc->m_pCurRecipe = CLeftView::GetRecipeRecord(FindItem(*m_pB, "Окрошка"));
    AnswerMessageBox(QMessageBox::Ok);
    m_pA->OnDeleteItem();
    QCOMPARE(m_pA->currentItem(), Item("Выпечка"));
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    QCOMPARE(m_pShowB->m_pShown, nullptr);
    QVERIFY(!FindItem(*m_pB, "Окрошка"));
    VerifyMirrors();

    // The same through the helper, on a branch that is not selected here.
    m_pB->SelectItem(FindItem(*m_pB, "Пирог"));
    m_pA->SelectItem(Item("Книга"));
    m_pDoc->m_pCurRecipe = CLeftView::GetRecipeRecord(FindItem(*m_pB, "Пирог"));
    m_pA->DeleteBranch(Item("Выпечка"));
    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);
    QCOMPARE(m_pShowA->m_pShown, nullptr);
    QCOMPARE(m_pShowB->m_pShown, nullptr);
    m_pA->MarkRecordsChanged();
    QVERIFY(!FindItem(*m_pB, "Пирог"));
    VerifyMirrors();
}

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
    m_pA->expandAll();
    m_pA->SelectItem(Item(select));
    const QStringList before = RecordLines(m_pDoc->m_books);

    if (command == ID_MOVE_UP)
        m_pA->OnMoveUp();
    else if (command == ID_MOVE_DOWN)
        m_pA->OnMoveDown();
    else
        m_pA->RunHandler(command);

    QTreeWidgetItem* current = m_pA->currentItem();
    QCOMPARE(current->text(0), select);
    QCOMPARE(ChildLabels(*m_pA, current->parent()), order);
    QCOMPARE(m_pDoc->IsModified(), modified);
    if (!modified)
        QCOMPARE(RecordLines(m_pDoc->m_books), before);
    if (!recreated.isEmpty()) {
        // Made anew: closed, its subtree closed, its open picture kept.
        QTreeWidgetItem* item = Item(recreated);
        QVERIFY(!item->isExpanded());
        QVERIFY(!item->child(0)->isExpanded());
        QCOMPARE(CLeftView::GetItemImage(item), 3);
        QCOMPARE(ChildLabels(*m_pA, item), (QStringList{"Холодные", "Уха"}));
    }
    VerifyMirrors();
}

void TestLeftView::movedOrderSurvivesSaveAndReopen()
{
    m_pA->SelectItem(Item("Каша"));
    m_pA->OnMoveUp();
    m_pA->SelectItem(Item("Супы"));
    m_pA->OnMoveDown();
    QTemporaryDir dir;
    const QString path = dir.filePath("moved.tvl");
    WriteCollectionFile(path, m_pDoc->m_books);

    CTarvelDoc reopened;
    ReadCollectionFile(path, reopened.m_books);
    CLeftView pane;
    reopened.AddView(&pane);
    pane.OnInitialUpdate();
    QCOMPARE(ItemLines(pane).replaceInStrings(QRegularExpression(" @.*"), QString()),
             ItemLines(*m_pA).replaceInStrings(QRegularExpression(" @.*"), QString()));
    QCOMPARE(ChildLabels(pane, pane.topLevelItem(0)), (QStringList{"Выпечка", "Супы", "Борщ", "Каша", "Щи"}));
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
    QTreeWidgetItem* old = Item(select);
    const void* record = old->data(0, RecordRole).value<void*>();
    m_pA->SelectItem(old);
    m_pA->EditLabel(old);
    QLineEdit* editor = LabelEditor(m_pA);
    QVERIFY(editor);
    editor->setText(QStringLiteral("Переименовано"));

    m_pA->OnMoveDown();

    QTreeWidgetItem* moved = m_pA->currentItem();
    QCOMPARE(moved->data(0, RecordRole).value<void*>(), record);
    QCOMPARE(moved->text(0), QStringLiteral("Переименовано"));
    QVERIFY(!LabelEditor(m_pA));
    VerifyMirrors();
}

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
    QTreeWidgetItem* old = Item(item);
    const void* record = old->data(0, RecordRole).value<void*>();

    QTreeWidgetItem* moved = m_pA->MoveBranch(old, Item(target));
    QVERIFY(moved);
    m_pA->DeleteItem(old);
    m_pA->MarkRecordsChanged();

    QCOMPARE(moved->parent(), Item(parent));
    QCOMPARE(moved->data(0, RecordRole).value<void*>(), record);
    QCOMPARE(ChildLabels(*m_pA, Item(parent)), children);
    VerifyMirrors();
}

void TestLeftView::sort()
{
    // Names are ordered as the user's locale orders them.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const auto restore = qScopeGuard([&] { QLocale::setDefault(saved); });
    Build([](RcpBookList& books) {
        RcpBookNode* book = AddBook(books, QStringLiteral("Книга"));
        for (const char* name : {"b", "A", "a"}) {
            RcpBookNode* chapter = AddBook(book->m_chapters, QString::fromUtf8(name));
            AddRecipe(*chapter, QStringLiteral("я"));
            AddRecipe(*chapter, QStringLiteral("Ю"));
        }
        for (const char* name : {"в", "Б", "а"})
            AddRecipe(*book, QString::fromUtf8(name));
    });
    QTreeWidgetItem* book = m_pA->topLevelItem(0);
    m_pA->SelectItem(book);
    book->setExpanded(true);
    book->child(0)->setExpanded(true);

    m_pA->RunHandler(ID_SORT);

    QCOMPARE(m_pA->currentItem(), book);
    QVERIFY(book->isExpanded());
    QCOMPARE(ChildLabels(*m_pA, book), (QStringList{"A", "a", "b", "а", "Б", "в"}));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(ChildLabels(*m_pA, book->child(i)), (QStringList{"Ю", "я"}));
        QVERIFY(!book->child(i)->isExpanded());
    }
    QVERIFY(m_pDoc->IsModified());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    VerifyMirrors();
}

void TestLeftView::otherPaneKeepsExpansionAndSelection()
{
    QTreeWidgetItem* uha = FindItem(*m_pB, "Уха");
    m_pB->SelectItem(uha);
    FindItem(*m_pB, "Книга")->setExpanded(true);
    RecipeNode* shown = m_pDoc->m_pCurRecipe;
    QCOMPARE(shown, CLeftView::GetRecipeRecord(uha));
    // Now the user works in the other window.
    m_pA->setCurrentItem(Item("Супы"));
    m_pDoc->m_pCurRecipe = shown;

    m_pA->OnAddChapter();

    QCOMPARE(m_pDoc->m_pCurRecipe, nullptr);  // a chapter is selected in the pane in use
    uha = FindItem(*m_pB, "Уха");
    QCOMPARE(m_pB->currentItem(), uha);
    QVERIFY(FindItem(*m_pB, "Книга")->isExpanded());
    QVERIFY(FindItem(*m_pB, "Супы")->isExpanded());
    QVERIFY(!FindItem(*m_pB, "Выпечка")->isExpanded());
    QCOMPARE(CLeftView::GetItemImage(FindItem(*m_pB, "Супы")), 3);
    QVERIFY(FindItem(*m_pB, "Chapter"));
    VerifyMirrors();
}

QTEST_MAIN(TestLeftView)
#include "tst_left_view.moc"
