#pragma once

#include "commands/CommandRouter.h"

// The window every command goes through, whatever started it: it runs the
// command and then refreshes the states its menus and toolbar show. A pane's
// own menu gives a route that starts at that pane.
class CommandHost
{
public:
    virtual ~CommandHost() = default;

    virtual bool ExecuteCommand(int id, const CommandRouter::Route& route) = 0;
    // What follows the window itself on every route: the application.
    virtual CommandRouter::Route RouteTail() const = 0;
};
