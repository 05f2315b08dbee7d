#include "commands/CommandRouter.h"

CCmdUI CommandRouter::QueryState(int id, const Route& route)
{
    CCmdUI ui(id);
    // A rule may enable a command only when somebody on the route can run it:
    // a rule kept for a command whose handler is missing must not offer it.
    const bool handled = Handler(id, route) != nullptr;
    for (const CommandTarget* target : route) {
        if (target && target->HasUpdateRule(id)) {
            target->RunUpdateRule(id, ui);
            if (!handled)
                ui.Enable(false);
            return ui;
        }
    }
    ui.Enable(handled);
    return ui;
}

const CommandTarget* CommandRouter::Handler(int id, const Route& route)
{
    for (const CommandTarget* target : route)
        if (target && target->HasHandler(id))
            return target;
    return nullptr;
}

bool CommandRouter::Execute(int id, const Route& route)
{
    const CommandTarget* target = Handler(id, route);
    if (!target || !QueryState(id, route).m_bEnabled)
        return false;
    target->RunHandler(id);
    return true;
}
