#include "document/TarvelDoc.h"
#include "recipeview/RecipeView.h"
#include "settings/AppSettings.h"

#include <QCheckBox>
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
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void linksShowAndFollow();
    void expandLinksShowsTheLinkedLines();
};

namespace {

// The character format at the first occurrence of text in the pane.
QTextCharFormat FormatAt(CRecipeView& pane, const QString& text, QPoint* centre = nullptr)
{
    QTextCursor found = pane.document()->find(text);
    if (found.isNull())
        return {};
    QTextCursor inside(pane.document());
    inside.setPosition(found.selectionStart() + 3);
    if (centre)
        *centre = pane.cursorRect(inside).center();
    inside.movePosition(QTextCursor::NextCharacter);
    return inside.charFormat();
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
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QCOMPARE(followed.count(), 1);
    QCOMPARE(followed.at(0).at(0).toString(), QStringLiteral("Соусы/бешамель"));
    // Enter with the caret in it follows it too; elsewhere it does nothing.
    QTest::keyClick(&pane, Qt::Key_Return);
    QCOMPARE(followed.count(), 2);
    pane.moveCursor(QTextCursor::Start);
    QTest::keyClick(&pane, Qt::Key_Return);
    QCOMPARE(followed.count(), 2);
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
    QVERIFY(!pane.toPlainText().contains(QStringLiteral("масла")));

    expand->setChecked(true);
    QVERIFY2(pane.toPlainText().contains(
                 QStringLiteral("1 порция [[Бешамель]]\n    20 г масла\n    250 мл молока\n6 листов теста")),
             qPrintable(pane.toPlainText()));
    // The linked line is still a link.
    QVERIFY(FormatAt(pane, QStringLiteral("[[Бешамель]]")).isAnchor());
    servings->setValue(4);
    QVERIFY2(pane.toPlainText().contains(QStringLiteral("[[Бешамель]]\n    40 г масла\n    500 мл молока")),
             qPrintable(pane.toPlainText()));
    QCOMPARE(dish->m_strIngredients.ToString(), QStringLiteral("1 порция [[Бешамель]]\r\n6 листов теста"));
    expand->setChecked(false);
    QVERIFY(!pane.toPlainText().contains(QStringLiteral("масла")));
    doc.RemoveView(&pane);
}

QTEST_MAIN(TestRecipeLinks)
#include "tst_recipe_links.moc"
