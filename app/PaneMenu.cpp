/*
 * Shows a pane's context menu and runs what the user picks. A route built by PaneRoute, from the
 * pane through its document and the windows around it, decides which items are enabled and who
 * handles the choice.
 */
#include "app/PaneMenu.h"

#include "app/CommandRouter.h"
#include "app/CommandTarget.h"
#include "app/TarvelDoc.h"
#include "app/View.h"
#include "res/MenuTables.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

static CommandRouter::Route PaneRoute(QWidget* pane)
{
    CommandRouter::Route route;
    if (auto* target = dynamic_cast<CommandTarget*>(pane))
        route.push_back(target);
    if (auto* view = dynamic_cast<CView*>(pane))
        route.push_back(view->GetDocument());
    for (QWidget* w = pane->parentWidget(); w; w = w->parentWidget())
        if (auto* target = dynamic_cast<const CommandTarget*>(w))
            route.push_back(target);
    return route;
}

void ShowPaneMenu(QWidget* pane, int menuId, const QPoint& globalPos)
{
    // exec runs events, which may delete the pane; the guarded pointer then turns null and the
    // choice is dropped. The route is built afresh afterwards, not reused from before.
    QPointer<QWidget> self(pane);
    QMenu menu(pane);
    const CommandRouter::Route before = PaneRoute(pane);
    for (const MenuItem& item : ContextMenu(menuId).items) {
        if (item.IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(item.Text());
        action->setData(item.id);
        action->setEnabled(CommandRouter::QueryState(item.id, before).m_bEnabled);
    }
    QAction* chosen = menu.exec(globalPos);
    if (chosen && self)
        CommandRouter::Execute(chosen->data().toInt(), PaneRoute(self));
}
