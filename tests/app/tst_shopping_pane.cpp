#include "model/ModelFixtures.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/ShoppingListDock.h"
#include "app/TarvelApp.h"
#include "document/CollectionModel.h"
#include "document/TarvelDoc.h"
#include "recipeview/RecipeView.h"
#include "recipeview/ServingsBar.h"
#include "res/CommandIds.h"
#include "shopping/ShoppingList.h"
#include "shopping/ShoppingPane.h"
#include "tree/LeftView.h"
#include "ModalDriver.h"
#include "PrivateFolders.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The tree item of a path of names: books and chapters, then a recipe.
QModelIndex ItemAt(const CLeftView& tree, const QStringList& names)
{
    const QAbstractItemModel* model = tree.model();
    QModelIndex parent;
    for (const QString& name : names) {
        QModelIndex next;
        for (int row = 0; row < model->rowCount(parent) && !next.isValid(); ++row)
            if (model->index(row, 0, parent).data().toString() == name)
                next = model->index(row, 0, parent);
        if (!next.isValid())
            return {};
        parent = next;
    }
    return parent;
}

// Each merged line of the pane, "☑" before what is bought.
QStringList Lines(const CShoppingPane& pane)
{
    QStringList lines;
    const auto* items = pane.findChild<QTreeWidget*>("shoppingItems");
    for (int g = 0; g < items->topLevelItemCount(); ++g) {
        const QTreeWidgetItem* group = items->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            lines << QString(group->child(i)->checkState(0) == Qt::Checked ? "☑ " : "") + group->child(i)->text(0);
    }
    return lines;
}

// Renames an item as F2 in the tree does: the label editor, a new name, Enter.
bool Rename(CLeftView& tree, const QStringList& item, const QString& name)
{
    const QModelIndex index = ItemAt(tree, item);
    if (!index.isValid())
        return false;
    tree.SelectItem(index);
    tree.EditLabel(index);
    for (QLineEdit* editor : tree.viewport()->findChildren<QLineEdit*>()) {
        if (editor->isVisible()) {
            editor->setText(name);
            QTest::keyClick(editor, Qt::Key_Return);
            return true;
        }
    }
    return false;
}

QStringList Recipes(const CShoppingPane& pane)
{
    QStringList rows;
    const auto* recipes = pane.findChild<QTreeWidget*>("shoppingRecipes");
    for (int i = 0; i < recipes->topLevelItemCount(); ++i)
        rows << recipes->topLevelItem(i)->text(0);
    return rows;
}

} // namespace

// The shopping list in the window: recipes from two collections on one
// list, for the servings their panes show, a book's recipes at once; what is
// bought ticked off and undone in the pane; all of it there again after a
// restart, with the recipes of a removed collection shown as missing.
class TestShoppingPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        UsePrivateFolders(m_dir.path());
        RcpBookList soups;
        RecipeNode* borscht = AddRecipe(*AddBook(AddBook(soups, "Супы")->m_chapters, "Горячие"), "Борщ");
        borscht->m_strIngredients = "Свёкла — 2 шт.\r\n100 г сахара\r\nСоль по вкусу";
        borscht->m_strNotes = "Выход: 4 порции";
        m_strSoups = m_dir.filePath("soups.tvl");
        WriteCollectionFile(m_strSoups, soups);
        RcpBookList cakes;
        RcpBookNode* baking = AddBook(cakes, "Выпечка");
        AddRecipe(*baking, "Пирог")->m_strIngredients = "Сахар — 0,2 кг\r\n2 яйца";
        AddRecipe(*baking, "Кекс")->m_strIngredients = "3 яйца\r\nсоль — по вкусу";
        AddRecipe(*AddBook(cakes, "Блины"), "Блины")->m_strIngredients = "2¼ стакана муки";
        m_strCakes = m_dir.filePath("cakes.tvl");
        WriteCollectionFile(m_strCakes, cakes);
    }

    void cleanup()
    {
        if (m_app)
            m_app->OnAppExit();
        m_app.reset();
    }

    void listsRecipesOfTwoCollections()
    {
        m_app = std::make_unique<CTarvelApp>();
        QVERIFY(m_app->InitInstance({m_strSoups, m_strCakes}));
        CMainFrame* main = m_app->GetMainFrame();
        ShoppingListDock* shopping = main->GetShoppingList();
        QVERIFY(!shopping->IsShown());
        QVERIFY(!main->CommandState(ID_ADD_TO_SHOPPING_LIST).m_bEnabled);

        // Borscht for 8, as its pane shows it.
        CChildFrame* soups = m_app->FramesOf(m_app->OpenDocumentFile(m_strSoups)).front();
        soups->Activate();
        soups->GetTreePane()->SelectItem(ItemAt(*soups->GetTreePane(), {"Супы", "Горячие", "Борщ"}));
        soups->GetRecipePane()->GetServingsBar()->findChild<QSpinBox*>("servings")->setValue(8);
        QVERIFY(main->CommandState(ID_ADD_TO_SHOPPING_LIST).m_bEnabled);
        QVERIFY(main->ExecuteCommand(ID_ADD_TO_SHOPPING_LIST));
        QVERIFY(shopping->IsShown());
        QVERIFY(main->CommandState(ID_VIEW_SHOPPING_LIST).m_bChecked);

        // The whole book of the other collection.
        CChildFrame* cakes = m_app->FramesOf(m_app->OpenDocumentFile(m_strCakes)).front();
        cakes->Activate();
        cakes->GetTreePane()->SelectItem(ItemAt(*cakes->GetTreePane(), {"Выпечка"}));
        QVERIFY(main->ExecuteCommand(ID_ADD_TO_SHOPPING_LIST));

        CShoppingPane& pane = *shopping->Pane();
        QCOMPARE(Recipes(pane), QStringList({"Борщ", "Пирог", "Кекс"}));
        QCOMPARE(Lines(pane), QStringList({"свёкла: 4 шт.", "яйца: 5 шт.", "сахар: 400 г", "соль: по вкусу"}));
        const auto* servings = pane.findChild<QTreeWidget*>("shoppingRecipes")->findChild<QSpinBox*>("servings");
        QVERIFY(servings);
        QCOMPARE(servings->value(), 8);

        // Bought, then taken back with Ctrl+Z in the pane.
        auto* items = pane.findChild<QTreeWidget*>("shoppingItems");
        items->topLevelItem(2)->child(0)->setCheckState(0, Qt::Checked);
        QTRY_VERIFY(main->GetShoppingList()->List().CanUndo() && !main->GetShoppingList()->List().Bought().isEmpty());
        QCOMPARE(Lines(pane).at(2), QString("☑ сахар: 400 г"));
        items->setFocus();
        QVERIFY(main->CommandState(ID_EDIT_UNDO).m_bEnabled);
        QVERIFY(main->ExecuteCommand(ID_EDIT_UNDO));
        QCOMPARE(Lines(pane).at(2), QString("сахар: 400 г"));
        QVERIFY(main->ExecuteCommand(ID_EDIT_REDO));
        QCOMPARE(Lines(pane).at(2), QString("☑ сахар: 400 г"));

        // A recipe changed in its window changes the list.
        CTarvelDoc* cakesDoc = cakes->GetDocument();
        RecipeNode* pie = cakesDoc->m_books.m_pHead->m_recipes.m_pHead;
        pie->m_strIngredients = "Сахар — 0,1 кг\r\n2 яйца";
        const QModelIndex pieItem = ItemAt(*cakes->GetTreePane(), {"Выпечка", "Пирог"});
        emit cakesDoc->GetModel()->dataChanged(pieItem, pieItem);
        QTRY_COMPARE(Lines(pane).at(2), QString("☑ сахар: 300 г"));

        // Taken off with its button.
        auto* recipes = pane.findChild<QTreeWidget*>("shoppingRecipes");
        auto* remove = qobject_cast<QToolButton*>(recipes->itemWidget(recipes->topLevelItem(2), 2));
        QVERIFY(remove);
        remove->click();
        QTRY_COMPARE(Recipes(pane), QStringList({"Борщ", "Пирог"}));
        QCOMPARE(Lines(pane), QStringList({"свёкла: 4 шт.", "яйца: 2 шт.", "☑ сахар: 300 г", "соль: по вкусу"}));

        // Printed: a PDF of the list.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pdf = m_dir.filePath("list.pdf");
        printer.setOutputFileName(pdf);
        pane.Print(printer);
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        if (text.waitForFinished(10000)) {
            const QString printed = QString::fromUtf8(text.readAllStandardOutput());
            QVERIFY2(printed.contains("Список покупок") && printed.contains("Борщ (порций: 8)")
                         && printed.contains("сахар: 300 г"),
                     qPrintable(printed));
        }
        m_app->OnAppExit();
        m_app.reset();

        // The next start has the same list; the cakes' file gone, its pie is
        // missing and adds nothing.
        QVERIFY(QFile::rename(m_strCakes, m_strCakes + ".away"));
        m_app = std::make_unique<CTarvelApp>();
        QVERIFY(m_app->InitInstance({}));
        main = m_app->GetMainFrame();
        QVERIFY(main->ExecuteCommand(ID_VIEW_SHOPPING_LIST));
        CShoppingPane& again = *main->GetShoppingList()->Pane();
        QTRY_COMPARE(Recipes(again), QStringList({"Борщ", "Пирог — нет в коллекции"}));
        QCOMPARE(Lines(again), QStringList({"свёкла: 4 шт.", "☑ сахар: 200 г", "соль: по вкусу"}));
        QVERIFY(QFile::rename(m_strCakes + ".away", m_strCakes));
    }

    // While its collection is open a recipe on the list follows renames of
    // itself and of its chapter, and their undo; closed without saving, the
    // list has the file's names again; a collection opened again is looked in
    // again.
    void followsItsRecipes()
    {
        m_app = std::make_unique<CTarvelApp>();
        QVERIFY(m_app->InitInstance({m_strSoups}));
        CMainFrame* main = m_app->GetMainFrame();
        ShoppingListDock* shopping = main->GetShoppingList();
        shopping->List().Clear();
        CTarvelDoc* doc = m_app->OpenDocumentFile(m_strSoups);
        CChildFrame* frame = m_app->FramesOf(doc).front();
        frame->Activate();
        CLeftView& tree = *frame->GetTreePane();
        tree.SelectItem(ItemAt(tree, {"Супы", "Горячие", "Борщ"}));
        QVERIFY(main->ExecuteCommand(ID_ADD_TO_SHOPPING_LIST));
        CShoppingPane& pane = *shopping->Pane();
        const QStringList lines = Lines(pane);
        QCOMPARE(Recipes(pane), QStringList{"Борщ"});
        const auto path = [shopping] { return shopping->List().Entries().front().path; };

        QVERIFY(Rename(tree, {"Супы", "Горячие", "Борщ"}, "Борщ украинский"));
        QTRY_COMPARE(path(), QStringList({"Супы", "Горячие", "Борщ украинский"}));
        QVERIFY(Rename(tree, {"Супы", "Горячие"}, "Первые"));
        QTRY_COMPARE(path(), QStringList({"Супы", "Первые", "Борщ украинский"}));
        QCOMPARE(Recipes(pane), QStringList{"Борщ украинский"});
        QCOMPARE(Lines(pane), lines);

        doc->Undo();
        doc->Undo();
        QTRY_COMPARE(path(), QStringList({"Супы", "Горячие", "Борщ"}));
        QCOMPARE(Recipes(pane), QStringList{"Борщ"});
        doc->Redo();
        QTRY_COMPARE(path(), QStringList({"Супы", "Горячие", "Борщ украинский"}));

        // Closed without saving: the file still has borscht by its old name.
        QString question;
        AnswerMessageBox(QMessageBox::No, &question);
        QVERIFY(m_app->CloseDocument(doc));
        QVERIFY(question.startsWith("Save changes"));
        QTRY_COMPARE(Recipes(pane), QStringList{"Борщ"});
        QCOMPARE(Lines(pane), lines);

        // Its file gone once it is closed, and back when it is opened again.
        doc = m_app->OpenDocumentFile(m_strSoups);
        QVERIFY(doc);
        QVERIFY(QFile::rename(m_strSoups, m_strSoups + ".away"));
        QVERIFY(m_app->CloseDocument(doc));
        QTRY_COMPARE(Recipes(pane), QStringList{"Борщ — нет в коллекции"});
        QVERIFY(QFile::rename(m_strSoups + ".away", m_strSoups));
        QVERIFY(m_app->OpenDocumentFile(m_strSoups));
        QTRY_COMPARE(Recipes(pane), QStringList{"Борщ"});
        QCOMPARE(Lines(pane), lines);
    }

    // A recipe cut in one window and pasted in another collection's stays
    // on the list there, and its undo takes it back; each window's own undo
    // at a time. The soups saved without it and the cakes closed unsaved,
    // it is nowhere.
    void followsACutIntoAnotherCollection()
    {
        const QString soupsFile = m_dir.filePath("soups-cut.tvl");
        QFile::remove(soupsFile);
        QVERIFY(QFile::copy(m_strSoups, soupsFile));
        m_app = std::make_unique<CTarvelApp>();
        QVERIFY(m_app->InitInstance({soupsFile, m_strCakes}));
        CMainFrame* main = m_app->GetMainFrame();
        ShoppingListDock* shopping = main->GetShoppingList();
        shopping->List().Clear();
        CTarvelDoc* soupsDoc = m_app->OpenDocumentFile(soupsFile);
        CTarvelDoc* cakesDoc = m_app->OpenDocumentFile(m_strCakes);
        CChildFrame* soups = m_app->FramesOf(soupsDoc).front();
        CChildFrame* cakes = m_app->FramesOf(cakesDoc).front();
        soups->Activate();
        soups->GetTreePane()->SelectItem(ItemAt(*soups->GetTreePane(), {"Супы", "Горячие", "Борщ"}));
        QVERIFY(main->ExecuteCommand(ID_ADD_TO_SHOPPING_LIST));
        CShoppingPane& pane = *shopping->Pane();
        const QStringList lines = Lines(pane);
        const auto place = [shopping] {
            const ShoppingList::Entry& entry = shopping->List().Entries().front();
            return QFileInfo(entry.collection).fileName() + ":" + entry.path.join('/');
        };

        QVERIFY(main->ExecuteCommand(ID_CUT_ITEM));
        QTRY_COMPARE(Recipes(pane), QStringList{"Борщ — нет в коллекции"});
        cakes->Activate();
        cakes->GetTreePane()->SelectItem(ItemAt(*cakes->GetTreePane(), {"Блины"}));
        QVERIFY(main->ExecuteCommand(ID_PASTE_ITEM));
        QTRY_COMPARE(place(), QString("cakes.tvl:Блины/Борщ"));
        QTRY_COMPARE(Recipes(pane), QStringList{"Борщ"});
        QCOMPARE(Lines(pane), lines);

        cakesDoc->Undo();
        QTRY_COMPARE(place(), QString("soups-cut.tvl:Супы/Горячие/Борщ"));
        QTRY_COMPARE(Recipes(pane), QStringList{"Борщ — нет в коллекции"});
        soupsDoc->Undo();
        QTRY_COMPARE(Recipes(pane), QStringList{"Борщ"});
        QCOMPARE(place(), QString("soups-cut.tvl:Супы/Горячие/Борщ"));
        QCOMPARE(Lines(pane), lines);

        // Cut again and pasted elsewhere; the soups saved and closed: the
        // list stays with the copy that is open.
        soupsDoc->Redo();
        QTRY_COMPARE(Recipes(pane), QStringList{"Борщ — нет в коллекции"});
        cakes->Activate();
        cakes->GetTreePane()->SelectItem(ItemAt(*cakes->GetTreePane(), {"Выпечка"}));
        QVERIFY(main->ExecuteCommand(ID_PASTE_ITEM));
        QTRY_COMPARE(place(), QString("cakes.tvl:Выпечка/Борщ"));
        QVERIFY(m_app->DoFileSave(soupsDoc));
        QVERIFY(m_app->CloseDocument(soupsDoc));
        QCoreApplication::processEvents();
        QCOMPARE(place(), QString("cakes.tvl:Выпечка/Борщ"));
        QTRY_COMPARE(Recipes(pane), QStringList{"Борщ"});
        AnswerMessageBox(QMessageBox::No);
        QVERIFY(m_app->CloseDocument(cakesDoc));
        QTRY_COMPARE(place(), QString("soups-cut.tvl:Супы/Горячие/Борщ"));
        QTRY_COMPARE(Recipes(pane), QStringList{"Борщ — нет в коллекции"});
    }

    // The list's amounts are in the units the recipe pane chose, as it shows them.
    void followsTheUnitsOfThePane()
    {
        m_app = std::make_unique<CTarvelApp>();
        QVERIFY(m_app->InitInstance({m_strCakes}));
        CMainFrame* main = m_app->GetMainFrame();
        ShoppingListDock* shopping = main->GetShoppingList();
        shopping->List().Clear();
        CChildFrame* frame = m_app->FramesOf(m_app->OpenDocumentFile(m_strCakes)).front();
        frame->Activate();
        frame->GetTreePane()->SelectItem(ItemAt(*frame->GetTreePane(), {"Блины", "Блины"}));
        QVERIFY(main->ExecuteCommand(ID_ADD_TO_SHOPPING_LIST));
        CShoppingPane& pane = *shopping->Pane();
        QCOMPARE(Lines(pane), QStringList{"мука: 2¼ стакана"});

        auto* units = frame->GetRecipePane()->GetServingsBar()->findChild<QComboBox*>("units");
        QVERIFY(units);
        units->setCurrentIndex(1);
        QVERIFY(frame->GetRecipePane()->toPlainText().contains("270 г муки"));
        QCOMPARE(Lines(pane), QStringList{"мука: 270 г"});
        QVERIFY(pane.ListText().contains("мука: 270 г"));
        units->setCurrentIndex(0);
        QCOMPARE(Lines(pane), QStringList{"мука: 2¼ стакана"});
    }

    // The buttons wait for a recipe on the list; "Очистить" asks first and
    // can be undone; the pane is shown or not after a restart as it was left.
    void clearsAfterAQuestionAndKeepsItsPlace()
    {
        const QStringList names{"shoppingPrint", "shoppingCopy", "shoppingSaveText", "shoppingSaveMarkdown",
                                "shoppingClear"};
        const auto enabled = [&names](const CShoppingPane& pane) {
            QList<bool> states;
            for (const QString& name : names)
                states << pane.findChild<QPushButton*>(name)->isEnabled();
            return states;
        };
        {
            // A pane made on an empty list starts with them off too.
            ShoppingList empty;
            const CShoppingPane fresh(empty);
            QCOMPARE(enabled(fresh), QList<bool>(names.size(), false));
        }
        {
            // A pane made on an empty list starts with them off too.
            ShoppingList empty;
            const CShoppingPane fresh(empty);
            QCOMPARE(enabled(fresh), QList<bool>(names.size(), false));
        }
        m_app = std::make_unique<CTarvelApp>();
        QVERIFY(m_app->InitInstance({m_strCakes}));
        CMainFrame* main = m_app->GetMainFrame();
        ShoppingListDock* shopping = main->GetShoppingList();
        shopping->List().Clear();
        CShoppingPane* pane = shopping->Pane();
        QCOMPARE(enabled(*pane), QList<bool>(names.size(), false));
        CChildFrame* frame = m_app->FramesOf(m_app->OpenDocumentFile(m_strCakes)).front();
        frame->Activate();
        frame->GetTreePane()->SelectItem(ItemAt(*frame->GetTreePane(), {"Выпечка", "Пирог"}));
        QVERIFY(main->ExecuteCommand(ID_ADD_TO_SHOPPING_LIST));
        QCOMPARE(enabled(*pane), QList<bool>(names.size(), true));

        QString question;
        AnswerMessageBox(QMessageBox::No, &question);
        pane->findChild<QPushButton*>("shoppingClear")->click();
        QVERIFY2(question.startsWith("Remove every recipe and every bought mark from the shopping list?"), qPrintable(question));
        QCOMPARE(Recipes(*pane), QStringList{"Пирог"});
        AnswerMessageBox(QMessageBox::Yes);
        pane->findChild<QPushButton*>("shoppingClear")->click();
        QVERIFY(Recipes(*pane).isEmpty());
        QCOMPARE(enabled(*pane), QList<bool>(names.size(), false));
        shopping->List().Undo();
        QCOMPARE(Recipes(*pane), QStringList{"Пирог"});

        // Shown, and after a restart shown again; hidden, hidden again.
        for (const bool shown : {true, false}) {
            QCOMPARE(shopping->IsShown(), shown);
            m_app->OnAppExit();
            m_app->ExitInstance(); // the settings written, as at the end of main
            m_app = std::make_unique<CTarvelApp>();
            QVERIFY(m_app->InitInstance({}));
            shopping = m_app->GetMainFrame()->GetShoppingList();
            QTRY_COMPARE(shopping->IsShown(), shown);
            if (shown)
                QVERIFY(m_app->GetMainFrame()->ExecuteCommand(ID_VIEW_SHOPPING_LIST));
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_strSoups;
    QString m_strCakes;
    std::unique_ptr<CTarvelApp> m_app;
};

QTEST_MAIN(TestShoppingPane)
#include "tst_shopping_pane.moc"
