/*
 * Resolves a command along an ordered route of targets, skipping null entries. State and action
 * are looked up separately, so the target whose update rule decides the state need not be the one
 * whose handler runs.
 */
#include "app/CommandRouter.h"

CCmdUI CommandRouter::QueryState(int id, const Route& route)
{
    CCmdUI ui(id);
    for (const CommandTarget* target : route) {
        if (target && target->HasUpdateRule(id)) {
            target->RunUpdateRule(id, ui);
            return ui;
        }
    }
    bool handled = false;
    for (const CommandTarget* target : route)
        handled = handled || (target && target->HasHandler(id));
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
    if (!QueryState(id, route).m_bEnabled)
        return false;
    const CommandTarget* target = Handler(id, route);
    // An update rule can enable a command that nobody on the route handles.
    if (!target)
        return false;
    target->RunHandler(id);
    return true;
}
