/*
 * Builds a pane's context menu from a menu table and runs the entry the user picks. The route is
 * collected by walking up from the pane, first to ask each entry's state and once more after the
 * menu has closed, just before the command runs. The pane is watched meanwhile, since it may be
 * gone when exec returns.
 */
#include "commands/PaneMenu.h"

#include "commands/CommandHost.h"
#include "commands/CommandRouter.h"
#include "commands/CommandTarget.h"
#include "res/MenuTables.h"
#include "res/MnemonicPicker.h"
#include "res/StringTable.h"
#include "ui/View.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <vector>

static CommandHost* HostOf(QWidget* pane)
{
    for (QWidget* w = pane; w; w = w->parentWidget())
        if (auto* host = dynamic_cast<CommandHost*>(w))
            return host;
    return nullptr;
}

// The order decides who answers first: the pane, its document, the targets among its parents from
// the inside out, then the host's tail. The pointers are borrowed, so a route is not to be used
// again once events have been handled.
static CommandRouter::Route PaneRoute(QWidget* pane)
{
    CommandRouter::Route route;
    if (auto* target = dynamic_cast<CommandTarget*>(pane))
        route.push_back(target);
    if (auto* view = dynamic_cast<CView*>(pane))
        route.push_back(view->GetDocumentTarget());
    for (QWidget* w = pane->parentWidget(); w; w = w->parentWidget())
        if (auto* target = dynamic_cast<const CommandTarget*>(w))
            route.push_back(target);
    if (CommandHost* host = HostOf(pane)) {
        const CommandRouter::Route tail = host->RouteTail();
        route.insert(route.end(), tail.begin(), tail.end());
    }
    return route;
}

void ShowPaneMenu(QWidget* pane, int menuId, const QPoint& globalPos)
{
    QPointer<QWidget> self(pane);
    QMenu menu(pane);
    const CommandRouter::Route before = PaneRoute(pane);
    MnemonicPicker letters;
    // The entries belong to the pane, not to the menu: the prompt of a
    // hovered entry then travels from the pane up to the main window's status
    // bar, as a menu bar entry's does, and is taken away when the menu goes.
    std::vector<QPointer<QAction>> entries;
    for (const MenuItem& item : ContextMenu(menuId).items) {
        if (item.IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        auto* action = new QAction(letters.Mark(item.Text()), pane);
        action->setData(item.id);
        action->setStatusTip(CommandPrompt(item.id));
        action->setEnabled(CommandRouter::QueryState(item.id, before).m_bEnabled);
        menu.addAction(action);
        entries.emplace_back(action);
    }
    QAction* chosen = menu.exec(globalPos);
    // The pane is tested before chosen is read, because the entries are its children and go with
    // it; 0 stands for nothing to run.
    const int id = chosen && self ? chosen->data().toInt() : 0;
    for (const QPointer<QAction>& action : entries)
        delete action.data();
    if (!self || id == 0)
        return;
    const CommandRouter::Route route = PaneRoute(self);
    if (CommandHost* host = HostOf(self))
        host->ExecuteCommand(id, route);
    else
        CommandRouter::Execute(id, route);
}
