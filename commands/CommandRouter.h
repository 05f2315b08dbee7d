#pragma once

#include "commands/CommandTarget.h"

#include <vector>

// Offers a command to the targets of a route in order: the active pane, its
// document, the child frame, the main frame, the application.
class CommandRouter
{
public:
    using Route = std::vector<const CommandTarget*>;

    // The state from the first update rule on the route; without one, enabled
    // exactly when some target handles the command. A command that nobody on
    // the route handles is disabled whatever a rule says.
    static CCmdUI QueryState(int id, const Route& route);
    // Runs the first handler when the command is enabled; false when it is
    // disabled or nobody handles it.
    static bool Execute(int id, const Route& route);
    // The target whose handler the command would run, or null.
    static const CommandTarget* Handler(int id, const Route& route);
};
