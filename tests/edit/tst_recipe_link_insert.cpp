/*
 * Checks the menu command that puts a link to another recipe into a recipe field. The field gets a
 * source of recipe names, its context menu is created without being shown, and the link action is
 * found by its command id. Triggering the action opens a modal dialog, which a callback registered
 * beforehand with WhenModal operates.
 */
#include "ModalDriver.h"
#include "Typing.h"

#include "edit/RecipeEdit.h"
#include "edit/RecipeLinkDlg.h"
#include "res/CommandIds.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>

#include <memory>

// "Вставить ссылку на рецепт..." in a recipe field's menu.
class TestRecipeLinkInsert : public QObject
{
    Q_OBJECT
private slots:
    void insertsTheRecipeOffered();
    void onlyWithASourceInSeveralLines();
};

namespace {

// Returns null when the menu has no such entry, which onlyWithASourceInSeveralLines expects.
QAction* LinkAction(QMenu& menu)
{
    for (QAction* action : menu.actions())
        if (action->data().toInt() == ID_INSERT_RECIPE_LINK)
            return action;
    return nullptr;
}

} // namespace

void TestRecipeLinkInsert::insertsTheRecipeOffered()
{
    const QStringList recipes{"Соус бешамель", "Бешеный огурец", "Томатный соус"};
    CRecipeEdit edit;
    edit.SetText(QStringLiteral("1 порция \r\nмука"));
    edit.SetLinkCandidates([&](const QString& typed, int max) {
        QStringList names;
        for (const QString& name : recipes)
            if (name.contains(typed, Qt::CaseInsensitive) && names.size() < max)
                names << name;
        return names;
    });
    edit.show();
    // Position 9 is the end of the first line, after the blank that follows "порция".
    edit.SetSel(9, 9);
    QStringList offered;
    WhenModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<CRecipeLinkDlg*>(modal);
        QVERIFY(dlg);
        Type(dlg->Field(), QStringLiteral("беш"));
        for (int i = 0; i < dlg->Offered()->count(); ++i)
            offered << dlg->Offered()->item(i)->text();
        // "беш" matches two names whatever the case. Down moves from the first to the second, so
        // Enter takes "Бешеный огурец".
        QTest::keyClick(dlg->Field(), Qt::Key_Down);
        QTest::keyClick(dlg->Field(), Qt::Key_Return);
    });
    std::unique_ptr<QMenu> menu(edit.CreateContextMenu());
    QAction* link = LinkAction(*menu);
    QVERIFY(link);
    QVERIFY(link->isEnabled());
    link->trigger();
    QCOMPARE(offered, (QStringList{"Соус бешамель", "Бешеный огурец"}));
    QCOMPARE(edit.GetText(), QStringLiteral("1 порция [[Бешеный огурец]]\r\nмука"));
}

void TestRecipeLinkInsert::onlyWithASourceInSeveralLines()
{
    CRecipeEdit edit;
    std::unique_ptr<QMenu> without(edit.CreateContextMenu());
    QVERIFY(!LinkAction(*without));
    edit.SetLinkCandidates([](const QString&, int) { return QStringList(); });
    // The source is still set, so the missing entry is due to the single line.
    edit.SetOneLine(true);
    std::unique_ptr<QMenu> name(edit.CreateContextMenu());
    QVERIFY(!LinkAction(*name));
}

QTEST_MAIN(TestRecipeLinkInsert)
#include "tst_recipe_link_insert.moc"
