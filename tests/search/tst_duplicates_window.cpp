#include "app/FileProgressBar.h"
#include "app/MainFrame.h"
#include "app/TarvelApp.h"
#include "document/CollectionModel.h"
#include "document/TarvelDoc.h"
#include "history/DeleteStep.h"
#include "model/CollectionEdit.h"
#include "search/CollectionDuplicates.h"
#include "search/DuplicatesWindow.h"
#include "storage/CollectionFile.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

#include <functional>

namespace {

RcpBookNode* AddBook(RcpBookList& books, const QString& name)
{
    RcpBookNode* book = books.InsertNew(nullptr, false);
    book->m_strName = name;
    return book;
}

void AddRecipe(RcpBook& book, const QString& name, const QString& ingredients)
{
    RecipeNode* recipe = book.m_recipes.InsertNew(nullptr, false);
    recipe->m_strName = name;
    recipe->m_strIngredients = ingredients;
}

const QString kBorscht = QStringLiteral("500 г свёклы\r\n300 г капусты\r\n2 картофелины\r\n1 морковь\r\n1 луковица\r\n"
                                        "2 ст. л. томатной пасты\r\n1 л бульона");
// The same dish in another order, with other amounts.
const QString kBorschtAgain = QStringLiteral("1 луковица\r\n1 морковь\r\n400 г свёклы\r\n3 картофелины\r\n"
                                             "250 г капусты\r\n1 ст. л. томатной пасты\r\n1,5 л бульона");
const QString kPancakes = QStringLiteral("2 яйца\r\n500 мл молока\r\n200 г муки\r\n1 ст. л. сахара\r\nсоль");

QString Names(const CollectionDuplicates::Group& group)
{
    QStringList names;
    for (const CollectionDuplicates::Place& place : group.recipes)
        names << QStringLiteral("%1:%2:%3").arg(place.collection).arg(place.book.join('/'),
                                                                       place.recipe->m_strName.ToString());
    return names.join(QStringLiteral(", "));
}

} // namespace

class TestDuplicatesWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void groupsNameTheirCollectionsAndRecords();
    void deleteIsAStepOfTheRecipesOwnCollection();
    void aRecipeDeletedMeanwhileIsDroppedNotTouched();
    void noGroupsSaysSo();
    void cancelShowsNothingAndSaysSo();
    void closingTheMainWindowStopsTheSearchAndAsksAsEver();
    void placementKeepsToTheScreen_data();
    void placementKeepsToTheScreen();
    void windowOpensOnTheScreenOverTheMainWindow();

private:
    CTarvelDoc* Open(const QString& name, const std::function<void(RcpBookList&)>& fill);
    // Soups with two copies of the borscht in a chapter, and one more in a
    // second collection beside a recipe like none of them.
    void OpenTwo();
    // Two copies of the borscht among recipes whose ingredients are long
    // lists of headings, which take the finder a while to read.
    CTarvelDoc* OpenLong();
    CDuplicatesWindow* Find();

    QTemporaryDir m_dir;
    std::unique_ptr<CTarvelApp> m_app;
    CTarvelDoc* m_first = nullptr;
    CTarvelDoc* m_second = nullptr;
};

void TestDuplicatesWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
}

void TestDuplicatesWindow::init()
{
    m_app = std::make_unique<CTarvelApp>();
    QVERIFY(m_app->InitInstance({}));
}

void TestDuplicatesWindow::cleanup()
{
    ForgetModalWatches();
    for (const auto& doc : m_app->GetDocuments())
        doc->SetModifiedFlag(false);
    m_app->OnAppExit();
    m_app.reset();
}

CTarvelDoc* TestDuplicatesWindow::Open(const QString& name, const std::function<void(RcpBookList&)>& fill)
{
    RcpBookList books;
    fill(books);
    const QString path = m_dir.filePath(name);
    WriteCollectionFile(path, books);
    return m_app->OpenDocumentFile(path);
}

void TestDuplicatesWindow::OpenTwo()
{
    m_first = Open(QStringLiteral("a.tvl"), [](RcpBookList& books) {
        RcpBookNode* soups = AddBook(books, QStringLiteral("Супы"));
        RcpBookNode* hot = AddBook(soups->m_chapters, QStringLiteral("Горячие"));
        AddRecipe(*hot, QStringLiteral("Борщ"), kBorscht);
        AddRecipe(*hot, QStringLiteral("Блины"), kPancakes);
        AddRecipe(*hot, QStringLiteral("Борщ украинский"), kBorschtAgain);
    });
    m_second = Open(QStringLiteral("b.tvl"), [](RcpBookList& books) {
        AddRecipe(*AddBook(books, QStringLiteral("Разное")), QStringLiteral("Борщ"), kBorschtAgain);
    });
    QVERIFY(m_first && m_second);
}

CDuplicatesWindow* TestDuplicatesWindow::Find()
{
    return qobject_cast<CDuplicatesWindow*>(m_app->OnFindDuplicates());
}

void TestDuplicatesWindow::groupsNameTheirCollectionsAndRecords()
{
    OpenTwo();
    CollectionDuplicates duplicates;
    duplicates.AddCollection(m_first->GetModel()->Edit().Root());
    duplicates.AddCollection(m_second->GetModel()->Edit().Root());
    QCOMPARE(duplicates.Count(), 4);
    const std::optional<std::vector<CollectionDuplicates::Group>> found = duplicates.Groups();
    QVERIFY(found);
    const std::vector<CollectionDuplicates::Group>& groups = *found;
    QCOMPARE(groups.size(), size_t(1));
    QCOMPARE(Names(groups[0]),
             QStringLiteral("0:Супы/Горячие:Борщ, 0:Супы/Горячие:Борщ украинский, 1:Разное:Борщ"));
    QVERIFY(groups[0].similarity >= RecipeDuplicates::kDefaultThreshold && groups[0].similarity <= 1);
    for (const CollectionDuplicates::Place& place : groups[0].recipes) {
        CTarvelDoc* doc = place.collection == 0 ? m_first : m_second;
        QVERIFY(doc->GetModel()->IndexOfRecipe(place.recipe).isValid());
    }

    // The window shows the group with the first two side by side.
    CDuplicatesWindow* window = Find();
    QVERIFY(window);
    QCOMPARE(window->GroupCount(), 1);
    QCOMPARE(window->GroupTree()->topLevelItem(0)->childCount(), 3);
    QVERIFY2(window->GroupTree()->topLevelItem(0)->text(0).startsWith(QStringLiteral("Группа 1: 3 рецепта, сходство ")),
             qPrintable(window->GroupTree()->topLevelItem(0)->text(0)));
    QCOMPARE(window->ShownRecipe(0), groups[0].recipes[0].recipe);
    QCOMPARE(window->ShownRecipe(1), groups[0].recipes[1].recipe);
    QVERIFY(window->SidePane(1)->toPlainText().contains(QStringLiteral("БОРЩ УКРАИНСКИЙ")));
    QVERIFY(window->DeleteButton(0)->isEnabled());
    // Two chosen rows: those two.
    QTreeWidgetItem* group = window->GroupTree()->topLevelItem(0);
    window->GroupTree()->clearSelection();
    group->child(2)->setSelected(true);
    group->child(0)->setSelected(true);
    QCOMPARE(window->ShownRecipe(0), groups[0].recipes[0].recipe);
    QCOMPARE(window->ShownRecipe(1), groups[0].recipes[2].recipe);
    // The edits refuse while a search reads the records; they were let go.
    QVERIFY(!m_first->IsHeld() && !m_second->IsHeld());
}

void TestDuplicatesWindow::deleteIsAStepOfTheRecipesOwnCollection()
{
    OpenTwo();
    CDuplicatesWindow* window = Find();
    QVERIFY(window);
    QTreeWidgetItem* group = window->GroupTree()->topLevelItem(0);
    window->GroupTree()->setCurrentItem(group->child(2));
    RecipeNode* other = window->ShownRecipe(1);
    QCOMPARE(other->m_strName.ToString(), QStringLiteral("Борщ"));
    QCOMPARE(m_second->GetModel()->Edit().Root().m_chapters[0]->m_recipes.size(), size_t(1));

    // The row below is the second collection's: its history takes the step.
    const int firstSteps = m_first->History().count();
    QTest::mouseClick(window->DeleteButton(1), Qt::LeftButton);
    QVERIFY(m_second->GetModel()->Edit().Root().m_chapters[0]->m_recipes.empty());
    QCOMPARE(m_first->History().count(), firstSteps);
    QVERIFY(m_second->CanUndo());
    QVERIFY(m_second->IsModified());
    QCOMPARE(window->GroupTree()->topLevelItem(0)->childCount(), 2);

    m_second->Undo();
    QCOMPARE(m_second->GetModel()->Edit().Root().m_chapters[0]->m_recipes.size(), size_t(1));
    m_second->Redo();
    QVERIFY(m_second->GetModel()->Edit().Root().m_chapters[0]->m_recipes.empty());

    // A group left with one recipe is no group.
    window->GroupTree()->setCurrentItem(window->GroupTree()->topLevelItem(0)->child(0));
    QVERIFY(window->DeleteShown(0));
    QCOMPARE(window->GroupCount(), 0);
    QVERIFY(!window->DeleteButton(0)->isEnabled() && !window->DeleteButton(1)->isEnabled());
    QCOMPARE(m_first->GetModel()->Edit().Root().m_chapters[0]->m_chapters[0]->m_recipes.size(), size_t(2));
}

void TestDuplicatesWindow::aRecipeDeletedMeanwhileIsDroppedNotTouched()
{
    OpenTwo();
    CDuplicatesWindow* window = Find();
    QVERIFY(window);
    RecipeNode* left = window->ShownRecipe(0);
    QVERIFY(m_first->PushStep(std::make_unique<DeleteStep>(m_first->GetModel()->Edit(),
                                                           HistoryStep::Item{nullptr, left}, false)));
    // Gone from the history too: the record itself is freed.
    m_first->History().clear();
    QVERIFY(!window->ShownRecipe(0));
    QVERIFY(!window->DeleteShown(0));
    QCOMPARE(window->GroupTree()->topLevelItem(0)->childCount(), 2);
    QCOMPARE(m_first->GetModel()->Edit().Root().m_chapters[0]->m_chapters[0]->m_recipes.size(), size_t(2));

    // A collection closed under the window takes its rows with it.
    m_second->SetModifiedFlag(false);
    QVERIFY(m_app->CloseDocument(m_second));
    m_second = nullptr;
    window->GroupTree()->setCurrentItem(window->GroupTree()->topLevelItem(0)->child(1));
    QVERIFY(!window->ShownRecipe(0) || !window->ShownRecipe(1));
    QVERIFY(!window->DeleteShown(1) || !window->DeleteShown(0));
}

void TestDuplicatesWindow::noGroupsSaysSo()
{
    Open(QStringLiteral("c.tvl"), [](RcpBookList& books) {
        RcpBookNode* book = AddBook(books, QStringLiteral("Разное"));
        AddRecipe(*book, QStringLiteral("Борщ"), kBorscht);
        AddRecipe(*book, QStringLiteral("Борщ"), kPancakes);
    });
    QString text;
    WhenMessageBox([&](QMessageBox* box) {
        text = box->text();
        box->accept();
    });
    QVERIFY(!m_app->OnFindDuplicates());
    QCOMPARE(text, QStringLiteral("No recipes that are nearly the same were found."));
}

CTarvelDoc* TestDuplicatesWindow::OpenLong()
{
    return Open(QStringLiteral("long.tvl"), [](RcpBookList& books) {
        RcpBookNode* book = AddBook(books, QStringLiteral("Разное"));
        AddRecipe(*book, QStringLiteral("Борщ"), kBorscht);
        AddRecipe(*book, QStringLiteral("Борщ украинский"), kBorschtAgain);
        QString headings;
        for (int i = 0; i < 100000; ++i)
            headings += QStringLiteral("Для соуса %1:\r\n").arg(i);
        for (int i = 0; i < 8; ++i)
            AddRecipe(*book, QStringLiteral("Соусы %1").arg(i), headings + kPancakes);
    });
}

void TestDuplicatesWindow::cancelShowsNothingAndSaysSo()
{
    CTarvelDoc* doc = OpenLong();
    QVERIFY(doc);
    FileProgressBar* progress = m_app->GetMainFrame()->GetFileProgress();
    QTimer poll;
    poll.setInterval(5);
    bool offered = false;
    QString statusWhileRunning;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!progress->isVisible())
            return;
        poll.stop();
        offered = progress->CancelButton()->isVisible() && progress->CancelButton()->isEnabled();
        statusWhileRunning = m_app->GetMainFrame()->statusBar()->currentMessage();
        QTest::mouseClick(progress->CancelButton(), Qt::LeftButton);
    });
    poll.start();
    QString message;
    WhenMessageBox([&](QMessageBox* box) {
        message = box->text();
        box->accept();
    });

    QVERIFY(!m_app->OnFindDuplicates());
    QVERIFY(offered);
    QCOMPARE(statusWhileRunning, QStringLiteral("Поиск похожих рецептов"));
    // Nothing found is shown as found: no window, no "none found".
    QVERIFY(message.isEmpty());
    for (QWidget* widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<CDuplicatesWindow*>(widget));
    QCOMPARE(m_app->GetMainFrame()->statusBar()->currentMessage(),
             QStringLiteral("The search for similar recipes was cancelled."));
    QVERIFY(!doc->IsHeld());
    QVERIFY(!progress->isVisible());

    // Not cancelled, the same collection shows its groups: the borscht and
    // the sauces.
    CDuplicatesWindow* window = Find();
    QVERIFY(window);
    QCOMPARE(window->GroupCount(), 2);
}

void TestDuplicatesWindow::closingTheMainWindowStopsTheSearchAndAsksAsEver()
{
    CTarvelDoc* doc = OpenLong();
    QVERIFY(doc);
    doc->SetModifiedFlag();
    CMainFrame* main = m_app->GetMainFrame();
    FileProgressBar* progress = main->GetFileProgress();
    QTimer poll;
    poll.setInterval(5);
    bool closeSent = false;
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!progress->isVisible())
            return;
        poll.stop();
        // As the window system delivers a click on its close button (sendEvent
        // would make it the program's own).
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(main->windowHandle(), &close);
        closeSent = true;
    });
    poll.start();
    QString question;
    WhenMessageBox([&](QMessageBox* box) {
        question = box->text();
        QVERIFY(box->button(QMessageBox::Cancel));
        box->button(QMessageBox::Cancel)->click();
    });
    // Run from the event loop, as a menu runs it.
    bool ended = false;
    QWidget* shown = nullptr;
    QTimer::singleShot(0, this, [&] {
        shown = m_app->OnFindDuplicates();
        ended = true;
    });
    QTRY_VERIFY(ended);
    QVERIFY(closeSent);
    // Stopped: nothing shown as found.
    QVERIFY(!shown);
    QCOMPARE(main->statusBar()->currentMessage(), QStringLiteral("The search for similar recipes was cancelled."));
    QVERIFY(!doc->IsHeld());
    // Then the closing goes on as ever, and Cancel keeps the program.
    QTRY_VERIFY(!question.isEmpty());
    QVERIFY2(question.startsWith(QStringLiteral("Save changes to ")) && question.contains(QStringLiteral("long.tvl")),
             qPrintable(question));
    QVERIFY(main->isVisible());
    QCOMPARE(m_app->GetDocuments().size(), size_t(1));
}

void TestDuplicatesWindow::placementKeepsToTheScreen_data()
{
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QRect>("placed");
    // A screen of 1280 x 1000 free below a panel of 24; frames of 4 with a
    // title bar of 20.
    QTest::newRow("fits: centred on its owner") << QSize(600, 400) << QRect(100, 100, 800, 600)
                                                << QRect(200, 208, 600, 400);
    QTest::newRow("owner low: pushed up off the bottom") << QSize(900, 650) << QRect(160, 330, 960, 768)
                                                         << QRect(190, 370, 900, 650);
    QTest::newRow("owner at the left: pushed right") << QSize(600, 400) << QRect(-300, 200, 400, 300)
                                                     << QRect(4, 158, 600, 400);
    QTest::newRow("too big: as big as the screen allows") << QSize(2000, 1500) << QRect(0, 24, 1280, 1000)
                                                          << QRect(4, 44, 1272, 976);
}

void TestDuplicatesWindow::placementKeepsToTheScreen()
{
    QFETCH(QSize, wanted);
    QFETCH(QRect, owner);
    QFETCH(QRect, placed);
    QCOMPARE(CDuplicatesWindow::Placement(wanted, QRect(0, 24, 1280, 1000), owner, QMargins(4, 20, 4, 4)), placed);
}

void TestDuplicatesWindow::windowOpensOnTheScreenOverTheMainWindow()
{
    OpenTwo();
    CMainFrame* main = m_app->GetMainFrame();
    const QRect available = main->screen()->availableGeometry();
    CDuplicatesWindow* window = Find();
    QVERIFY(window);
    QVERIFY2(available.contains(window->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
        .arg(window->frameGeometry().x()).arg(window->frameGeometry().y())
        .arg(window->frameGeometry().width()).arg(window->frameGeometry().height())));
    // Centred on the main window where the screen leaves room.
    const QPoint offset = window->frameGeometry().center() - main->frameGeometry().center();
    const QSize room = available.size() - window->frameGeometry().size();
    QVERIFY(qAbs(offset.x()) <= 1 || room.width() <= 1 || window->frameGeometry().left() == available.left()
            || window->frameGeometry().right() == available.right());
    QVERIFY(qAbs(offset.y()) <= 1 || room.height() <= 1 || window->frameGeometry().top() == available.top()
            || window->frameGeometry().bottom() == available.bottom());
}

QTEST_MAIN(TestDuplicatesWindow)
#include "tst_duplicates_window.moc"
