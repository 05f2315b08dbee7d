#pragma once

#include "settings/AppSettings.h"

// How the main window was asked to show itself at start-up.
enum ShowCommand : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
    SW_SHOWDEFAULT = 10,
};

// Right and bottom edges are outside the rectangle.
bool PtInRect(const RECT& rect, qint64 x, qint64 y);

// Whether the main window may open at the stored rectangle: it must have a
// size and both its corners must lie on the screen.
bool UseStoredFrameRect(const RECT& stored, const RECT& screen);

// The stored rectangle as kept at start-up: dropped (all 0) when less than
// 10 pixels of it, across or down, are on the screen; otherwise unchanged.
RECT ClampStoredFrameRect(const RECT& stored, const RECT& screen);

// The show command the main window starts with. An embedded start shows
// normally; a hidden start is shown anyway; a window maximized at the last
// exit opens maximized unless the start asked for a minimized window.
int StartupShowCommand(int requested, bool embedding, bool maximizedAtExit);
