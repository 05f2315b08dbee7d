/*
 * Shows recipes built in memory in a real recipe pane and checks how [[...]] links look, how they
 * keep up with the collection, and what a click or Enter on one does. A test resets the
 * application settings, fills a CTarvelDoc, joins the pane to it and makes one recipe current. It
 * then reads the result from the character formats of the pane's text, from RecipeLinkActivated or
 * from the status bar. Changes go through the document's CollectionEdit and reach the pane later,
 * through the event loop, so their outcome is polled for. The view is removed from its document
 * while both still exist.
 */
#include "document/CollectionModel.h"
#include "document/TarvelDoc.h"
#include "model/CollectionEdit.h"
#include "model/RecipeLinks.h"
#include "recipeview/RecipeView.h"
#include "settings/AppSettings.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QScrollBar>
#include <QStatusBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>

// Links [[...]] as the recipe pane shows them, and following one.
class TestRecipeLinks : public QObject
{
    Q_OBJECT
private slots:
    // From here on the standard paths lead to test folders, so whatever gets stored under them
    // stays apart from the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void linksShowAndFollow();
    void expandLinksShowsTheLinkedLines();
    void linksFollowTheCollection_data();
    void linksFollowTheCollection();
    void burstOfChangesShowsOnce();
    void linkOfAnotherCollection();
    void linkThatFindsNothingSaysSo_data();
    void linkThatFindsNothingSaysSo();
};

namespace {

// The character format at the first occurrence of text in the pane.
QTextCharFormat FormatAt(CRecipeView& pane, const QString& text, QPoint* centre = nullptr)
{
    // The search starts at the top of the document and ignores case. Text that is not there gives
    // a default format, neither anchor, underlined nor struck out, and leaves centre as the caller
    // set it.
    QTextCursor found = pane.document()->find(text);
    if (found.isNull())
        return {};
    QTextCursor inside(pane.document());
    // Three characters on is past the "[[" and the first letter, so the place is well inside a
    // link. The text looked for has to be at least four characters long for the format read below
    // to belong to it.
    inside.setPosition(found.selectionStart() + 3);
    if (centre)
        *centre = pane.cursorRect(inside).center();
    // A cursor's charFormat() is that of the character before it. For "[[Борщ]]" the cursor goes
    // on from behind Б to behind о, and the format read is that of о.
    inside.movePosition(QTextCursor::NextCharacter);
    return inside.charFormat();
}

// A book Супы holding Щи, whose method links as link says, and then the
// recipes named; an empty book Архив after it. Returns Щи.
RecipeNode* FillSoups(CTarvelDoc& doc, const QString& link, const QStringList& others)
{
    // Щи goes in first and the named recipes after it, so the tests reach Щи as row 0 of Супы and
    // the first of the others as row 1. Супы is chapter 0 of the root and Архив chapter 1.
    RcpBookNode* soups = doc.m_books.InsertNew(nullptr, false);
    soups->m_strName = QStringLiteral("Супы");
    doc.m_books.InsertNew(soups, false)->m_strName = QStringLiteral("Архив");
    RecipeNode* shchi = soups->m_recipes.InsertNew(nullptr, false);
    shchi->m_strName = QStringLiteral("Щи");
    // Long enough to be scrolled.
    QStringList method{QStringLiteral("Варить как ") + link + QStringLiteral(", но без свёклы.")};
    // With these 80 short lines the method is far higher than the 300 pixels ShowIn gives the
    // pane. The link stands in the line before them, near the top.
    for (int step = 1; step <= 80; ++step)
        method << QStringLiteral("Шаг %1.").arg(step);
    shchi->m_strMethod = method.join(QStringLiteral("\r\n"));
    for (const QString& name : others)
        soups->m_recipes.InsertNew(nullptr, false)->m_strName = name;
    return shchi;
}

// Joins the pane to the document, waits until it is on the screen and then makes recipe current,
// which is what shows its text. A link finder has to be set before this call if it is to be asked
// at the first showing. A QVERIFY that fails in here ends this helper, not the test that called
// it.
void ShowIn(CRecipeView& pane, CTarvelDoc& doc, RecipeNode* recipe)
{
    doc.AddView(&pane);
    pane.resize(500, 300);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.OnInitialUpdate();
    doc.SetCurRecipe(recipe, nullptr);
}

// A link that was found is an underlined anchor. False does not yet mean that the link is struck
// through: text missing from the pane gives false here and in ShownBroken too, so a test that
// expects a broken link has to ask ShownBroken.
bool ShownLive(CRecipeView& pane, const QString& link)
{
    const QTextCharFormat format = FormatAt(pane, link);
    return format.isAnchor() && format.fontUnderline() && !format.fontStrikeOut();
}

// Needs the strike-out to be there, and so fails for text the pane does not hold, whose default
// format has none.
bool ShownBroken(CRecipeView& pane, const QString& link)
{
    const QTextCharFormat format = FormatAt(pane, link);
    return !format.isAnchor() && !format.fontUnderline() && format.fontStrikeOut();
}

} // namespace

void TestRecipeLinks::linksShowAndFollow()
{
    GetAppSettings() = AppSettings();
    CTarvelDoc doc;
    RcpBookNode* book = doc.m_books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Соусы");
    RecipeNode* sauce = book->m_recipes.InsertNew(nullptr, false);
    sauce->m_strName = QStringLiteral("Бешамель");
    RecipeNode* dish = book->m_recipes.InsertNew(nullptr, false);
    dish->m_strName = QStringLiteral("Лазанья");
    // The first link names book and recipe and writes the recipe in small letters, while the
    // record says Бешамель: case must not matter. Nothing in the collection answers to the second.
    dish->m_strIngredients = QStringLiteral("1 порция [[Соусы/бешамель]]\n[[Нет такого]]");

    CRecipeView pane;
    doc.AddView(&pane);
    pane.resize(500, 400);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.OnInitialUpdate();
    doc.SetCurRecipe(dish, nullptr);

    QPoint centre;
    const QTextCharFormat found = FormatAt(pane, QStringLiteral("[[Соусы/бешамель]]"), &centre);
    QVERIFY(found.isAnchor());
    QVERIFY(found.fontUnderline());
    QVERIFY(!found.fontStrikeOut());
    const QTextCharFormat broken = FormatAt(pane, QStringLiteral("[[Нет такого]]"));
    QVERIFY(!broken.isAnchor());
    QVERIFY(broken.fontStrikeOut());
    QVERIFY(broken.toolTip().contains(QStringLiteral("Нет такого")));
    // Around the links the text keeps the section's own look.
    QVERIFY(!FormatAt(pane, QStringLiteral("1 порция")).fontStrikeOut());

    QSignalSpy followed(&pane, &CRecipeView::RecipeLinkActivated);
    // The click also leaves the caret inside the link, which the Enter further down depends on.
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(followed.count(), 1);
    // The signal carries the target as the link writes it, without the brackets and with its small
    // letter, not the name of the recipe found.
    QCOMPARE(followed.at(0).at(0).toString(), QStringLiteral("Соусы/бешамель"));
    // Enter with the caret in it follows it too; elsewhere it does nothing.
    QTest::keyClick(&pane, Qt::Key_Return);
    QCOMPARE(followed.count(), 2);
    // The start of the text is the recipe's name, outside the links, so the count has to stay at
    // 2.
    pane.moveCursor(QTextCursor::Start);
    QTest::keyClick(&pane, Qt::Key_Return);
    QCOMPARE(followed.count(), 2);
    // The pane is declared after the document and so destroyed before it; taking the view out
    // first leaves the document no pointer to a pane that is gone.
    doc.RemoveView(&pane);
}

// The servings strip's switch: the sauce's lines, scaled with the dish's
// servings, under the line that links to it; the records stay as they are.
void TestRecipeLinks::expandLinksShowsTheLinkedLines()
{
    GetAppSettings() = AppSettings();
    CTarvelDoc doc;
    RcpBookNode* book = doc.m_books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Соусы");
    RecipeNode* sauce = book->m_recipes.InsertNew(nullptr, false);
    sauce->m_strName = QStringLiteral("Бешамель");
    sauce->m_strIngredients = QStringLiteral("40 г масла\r\n500 мл молока");
    // The sauce makes 2 portions and the dish below takes 1 of them, so its amounts are halved: 40
    // g become 20 g and 500 ml become 250 ml.
    sauce->m_strNotes = QStringLiteral("Выход: 2 порции");
    RecipeNode* dish = book->m_recipes.InsertNew(nullptr, false);
    dish->m_strName = QStringLiteral("Лазанья");
    dish->m_strIngredients = QStringLiteral("1 порция [[Бешамель]]\r\n6 листов теста");
    dish->m_strNotes = QStringLiteral("Порций: 2");

    CRecipeView pane;
    doc.AddView(&pane);
    pane.resize(600, 400);
    pane.show();
    pane.OnInitialUpdate();
    doc.SetCurRecipe(dish, nullptr);
    auto* expand = pane.findChild<QCheckBox*>(QStringLiteral("expandLinks"));
    auto* servings = pane.findChild<QSpinBox*>(QStringLiteral("servings"));
    QVERIFY(expand && servings);
    // масла stands in the sauce's record and not in the dish's, so the word shows whether the
    // linked lines are there.
    QVERIFY(!pane.toPlainText().contains(QStringLiteral("масла")));

    expand->setChecked(true);
    QVERIFY2(pane.toPlainText().contains(
                 QStringLiteral("1 порция [[Бешамель]]\n    20 г масла\n    250 мл молока\n6 листов теста")),
             qPrintable(pane.toPlainText()));
    // The linked line is still a link.
    QVERIFY(FormatAt(pane, QStringLiteral("[[Бешамель]]")).isAnchor());
    // Twice the dish's own 2 servings: the halved amounts double to 40 g and 500 ml. The text is
    // compared from the link on, which leaves out the amount before it.
    servings->setValue(4);
    QVERIFY2(pane.toPlainText().contains(QStringLiteral("[[Бешамель]]\n    40 г масла\n    500 мл молока")),
             qPrintable(pane.toPlainText()));
    // Showing and scaling work on the pane's text; the record keeps its line ends and its single
    // portion.
    QCOMPARE(dish->m_strIngredients.ToString(), QStringLiteral("1 порция [[Бешамель]]\r\n6 листов теста"));
    expand->setChecked(false);
    QVERIFY(!pane.toPlainText().contains(QStringLiteral("масла")));
    doc.RemoveView(&pane);
}

// What a row of the table below does to the collection. It travels through the table as an int and
// is cast back for the switch.
enum Change { Cut, Delete, Rename, MoveToArchive, Add };

// A row gives the state after the change; the state before is its opposite, which the test checks
// first. The rows that move a recipe use links naming the book, so that the place decides. Борщ
// beside a link to Борщ красный must not count as found, though the link begins with that name.
void TestRecipeLinks::linksFollowTheCollection_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("other"); // beside Щи at the start
    QTest::addColumn<int>("change");    // made to other, or adding a recipe named as the link
    QTest::addColumn<bool>("foundAfter");

    const QString red = QStringLiteral("Борщ красный");
    const QString link = QStringLiteral("[[Борщ красный]]");
    QTest::newRow("cut away") << link << red << int(Cut) << false;
    QTest::newRow("deleted") << link << red << int(Delete) << false;
    QTest::newRow("renamed away") << link << red << int(Rename) << false;
    QTest::newRow("moved out of its place") << QStringLiteral("[[Супы/Борщ красный]]") << red << int(MoveToArchive)
                                            << false;
    QTest::newRow("added") << link << QStringLiteral("Борщ") << int(Add) << true;
    QTest::newRow("renamed into place") << link << QStringLiteral("Борщ") << int(Rename) << true;
    QTest::newRow("moved into its place") << QStringLiteral("[[Архив/Борщ красный]]") << red << int(MoveToArchive)
                                          << true;
}

// A link shows as found or not as the collection is now, whatever changed
// it; the text is shown again where it was scrolled to, with its selection.
void TestRecipeLinks::linksFollowTheCollection()
{
    QFETCH(QString, link);
    QFETCH(QString, other);
    QFETCH(int, change);
    QFETCH(bool, foundAfter);

    GetAppSettings() = AppSettings();
    CTarvelDoc doc;
    RecipeNode* shchi = FillSoups(doc, link, {other});
    CRecipeView pane;
    ShowIn(pane, doc, shchi);
    // Makes sure the change has something to turn round: a link due to be found must not be shown
    // as found yet, and the other way about.
    QCOMPARE(ShownLive(pane, link), !foundAfter);

    pane.setTextCursor(pane.document()->find(QStringLiteral("без свёклы")));
    QScrollBar* scroll = pane.verticalScrollBar();
    // Without room to scroll, the check of the scroll position at the end would hold whatever the
    // pane did.
    QVERIFY(scroll->maximum() > 0);
    // Comes after the selection is set, since setting a cursor can scroll the pane by itself.
    scroll->setValue(scroll->maximum() / 2);
    const int scrolled = scroll->value();

    CollectionEdit& edit = doc.GetModel()->Edit();
    CollectionFolder& soups = *edit.Root().ChapterAt(0);
    switch (Change(change)) {
    case Cut:
        QVERIFY(edit.TakeRecipe(soups, 1));
        break;
    case Delete:
        QVERIFY(edit.Delete(soups, 1));
        break;
    case Rename:
        // Row 1 is renamed into the link's target if it was Борщ, and away from it otherwise. The
        // new target name differs from the link in case, which must still match.
        QVERIFY(edit.Rename(soups, 1, other == u"Борщ" ? QStringLiteral("борщ КРАСНЫЙ") : QStringLiteral("Борщ зелёный")));
        break;
    case MoveToArchive:
        QVERIFY(edit.MoveRow(soups, 1, *edit.Root().ChapterAt(1), 0));
        break;
    case Add: {
        Recipe added;
        added.m_strName = QStringLiteral("Борщ красный");
        QVERIFY(edit.AddRecipe(soups, added));
        break;
    }
    }
    // The pane shows the change from the event loop, not inside the editing call, so the state is
    // polled for.
    QTRY_COMPARE(ShownLive(pane, link), foundAfter);
    // Tells a link that is struck through from one whose text is missing, as ShownLive is false
    // for both.
    QCOMPARE(ShownBroken(pane, link), !foundAfter);
    QCOMPARE(pane.textCursor().selectedText(), QStringLiteral("без свёклы"));
    QCOMPARE(scroll->value(), scrolled);
    doc.RemoveView(&pane);
}

// Many changes in one go show the text once; with no link in the recipe
// shown, none of them shows it again.
void TestRecipeLinks::burstOfChangesShowsOnce()
{
    GetAppSettings() = AppSettings();
    CTarvelDoc doc;
    RecipeNode* shchi = FillSoups(doc, QStringLiteral("[[Нет такого]]"), {QStringLiteral("Борщ")});
    CRecipeView pane;
    int asked = 0;
    // The recipe's one link is not found in its own collection, so a showing of the text asks this
    // finder once, and asked counts the showings. It is set before ShowIn so that the first one is
    // counted.
    pane.SetLinkFinder([&asked](const QString&) {
        ++asked;
        return false;
    });
    ShowIn(pane, doc, shchi);
    QCOMPARE(asked, 1);

    CollectionEdit& edit = doc.GetModel()->Edit();
    // Seven changes without a return to the event loop: three recipes and a book added, one recipe
    // renamed, one deleted and one moved to the front of Архив. Row 1 is Борщ the first time. The
    // second time some of the names are there already, and the changes must succeed all the same.
    const auto burst = [&edit] {
        CollectionFolder& soups = *edit.Root().ChapterAt(0);
        Recipe added;
        for (const char* name : {"Уха", "Солянка", "Рассольник"}) {
            added.m_strName = QString::fromUtf8(name);
            QVERIFY(edit.AddRecipe(soups, added));
        }
        QVERIFY(edit.Rename(soups, 1, QStringLiteral("Борщ зелёный")));
        QVERIFY(edit.Delete(soups, 2));
        QVERIFY(edit.MoveRow(soups, 1, *edit.Root().ChapterAt(1), 0));
        QVERIFY(edit.AddBook(QStringLiteral("Соусы")));
    };
    burst();
    QTRY_COMPARE(asked, 2);
    // Gives a further showing time to turn up; the polling above stops as soon as the count
    // reaches 2.
    QTest::qWait(20);
    QCOMPARE(asked, 2);

    // Борщ зелёный, moved to Архив, holds no link.
    doc.SetCurRecipe(edit.Root().ChapterAt(1)->RecipeAt(0), nullptr);
    QCOMPARE(doc.m_pCurRecipe->m_strName.ToString(), QStringLiteral("Борщ зелёный"));
    // Without a link the finder is not asked, so changes of the pane's text are counted instead.
    // The spy is made after the recipe is set, which leaves that showing out.
    QSignalSpy shown(pane.document(), &QTextDocument::contentsChanged);
    burst();
    pane.OnOtherCollectionChanged();
    QTest::qWait(20);
    QCOMPARE(shown.count(), 0);
    doc.RemoveView(&pane);
}

// A link its own collection does not find is looked up again when another
// collection changes; one found in its own collection needs no look.
void TestRecipeLinks::linkOfAnotherCollection()
{
    GetAppSettings() = AppSettings();
    CTarvelDoc doc;
    CTarvelDoc other;
    RecipeNode* shchi = FillSoups(doc, QStringLiteral("[[Борщ красный]] и [[Борщ]]"), {QStringLiteral("Борщ")});
    other.m_books.InsertNew(nullptr, false)->m_strName = QStringLiteral("Книга");
    CRecipeView pane;
    int asked = 0;
    // Stands in for a search through the other open collection. It holds references to other and
    // asked, both declared before the pane or its finder is used and alive until the test ends.
    pane.SetLinkFinder([&](const QString& target) {
        ++asked;
        return RecipeLinks::Resolve(other.GetModel()->Edit().Root(), target) != nullptr;
    });
    ShowIn(pane, doc, shchi);
    QVERIFY(ShownBroken(pane, QStringLiteral("[[Борщ красный]]")));
    QVERIFY(ShownLive(pane, QStringLiteral("[[Борщ]]")));
    // Two links were shown but one was asked for: [[Борщ]] is found at home.
    QCOMPARE(asked, 1);

    Recipe added;
    added.m_strName = QStringLiteral("Борщ красный");
    CollectionEdit& edit = other.GetModel()->Edit();
    QVERIFY(edit.AddRecipe(*edit.Root().ChapterAt(0), added));
    // The pane is joined to doc and not to other, so it has to be told of the change there.
    pane.OnOtherCollectionChanged();
    QTRY_VERIFY(ShownLive(pane, QStringLiteral("[[Борщ красный]]")));
    QCOMPARE(asked, 2);
    doc.RemoveView(&pane);
}

// Both ways of following a link, each with a link known to be broken and with one whose target is
// gone although it was shown as found.
void TestRecipeLinks::linkThatFindsNothingSaysSo_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<bool>("targetGoesFirst"); // deleted after the link was shown as found
    QTest::newRow("struck through, clicked") << false << false;
    QTest::newRow("struck through, Enter") << true << false;
    QTest::newRow("shown as found, clicked") << false << true;
    QTest::newRow("shown as found, Enter") << true << true;
}

// A link that finds nothing, clicked or entered, says so in the status bar
// and is followed nowhere.
void TestRecipeLinks::linkThatFindsNothingSaysSo()
{
    QFETCH(bool, byKey);
    QFETCH(bool, targetGoesFirst);

    GetAppSettings() = AppSettings();
    CTarvelDoc doc;
    RecipeNode* shchi = FillSoups(doc, QStringLiteral("[[Борщ красный]]"),
                                  targetGoesFirst ? QStringList{QStringLiteral("Борщ красный")} : QStringList());
    QMainWindow window;
    // The window takes ownership with setCentralWidget and deletes the pane, so the pane is on the
    // heap and not a local.
    auto* pane = new CRecipeView;
    window.setCentralWidget(pane);
    // The first call creates the status bar, so there is one to write in before a link is
    // followed.
    window.statusBar();
    doc.AddView(pane);
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    pane->OnInitialUpdate();
    doc.SetCurRecipe(shchi, nullptr);
    const QString link = QStringLiteral("[[Борщ красный]]");
    QCOMPARE(ShownLive(*pane, link), targetGoesFirst);
    if (targetGoesFirst)
        QVERIFY(doc.GetModel()->Edit().Delete(*doc.GetModel()->Edit().Root().ChapterAt(0), 1));

    // No wait stands between the deletion and the click or key, so the link is followed before the
    // pane is polled into showing the change. The target has to be looked up again at that moment.
    QSignalSpy followed(pane, &CRecipeView::RecipeLinkActivated);
    QPoint centre;
    // Called for the point to click alone; the format is not used.
    FormatAt(*pane, link, &centre);
    if (byKey) {
        pane->setFocus();
        QTextCursor inside = pane->document()->find(link);
        // Enter follows a link with the caret in it; four characters on is past the brackets and
        // two letters.
        inside.setPosition(inside.selectionStart() + 4);
        pane->setTextCursor(inside);
        QTest::keyClick(pane, Qt::Key_Return);
    } else {
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    QCOMPARE(followed.count(), 0);
    QVERIFY2(window.statusBar()->currentMessage().contains(link), qPrintable(window.statusBar()->currentMessage()));
    doc.RemoveView(pane);
}

// Supplies main(). The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be
// included here, after it.
QTEST_MAIN(TestRecipeLinks)
#include "tst_recipe_links.moc"
