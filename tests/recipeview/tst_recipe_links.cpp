#include "document/TarvelDoc.h"
#include "recipeview/RecipeView.h"
#include "settings/AppSettings.h"

#include <QSignalSpy>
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

QTEST_MAIN(TestRecipeLinks)
#include "tst_recipe_links.moc"
