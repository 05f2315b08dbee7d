/*
 * Judges where the main window may open and how it is shown, from a stored rectangle, the screen
 * and the start-up request. The functions keep no state and work on their arguments alone.
 */
#include "settings/FramePlacement.h"

#include <algorithm>

bool PtInRect(const RECT& rect, qint64 x, qint64 y)
{
    return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

bool UseStoredFrameRect(const RECT& stored, const RECT& screen)
{
    // 64-bit sizes: a damaged rectangle may span the whole 32-bit range.
    if (qint64(stored.right) - stored.left <= 0 || qint64(stored.bottom) - stored.top <= 0)
        return false;
    return PtInRect(screen, stored.left, stored.top) && PtInRect(screen, stored.right, stored.bottom);
}

RECT ClampStoredFrameRect(const RECT& stored, const RECT& screen)
{
    // Width of the overlap, negative when the two lie apart: stored 1915 to 2500 on a screen from
    // 0 to 1920 gives 1920 - 1915 = 5, so it is dropped.
    const qint64 width = qint64(std::min(stored.right, screen.right)) - std::max(stored.left, screen.left);
    const qint64 height = qint64(std::min(stored.bottom, screen.bottom)) - std::max(stored.top, screen.top);
    if (width < 10 || height < 10)
        return RECT{};
    return stored;
}

int StartupShowCommand(int requested, bool embedding, bool maximizedAtExit)
{
    if (embedding)
        return SW_SHOWNORMAL;
    // Tested before the maximized state, so a hidden start gives SW_SHOW even after a maximized
    // exit.
    if (requested == SW_HIDE)
        return SW_SHOW;
    if (!maximizedAtExit)
        return requested;
    switch (requested) {
    case SW_SHOWNORMAL:
    case SW_SHOWMAXIMIZED:
    case SW_SHOWNOACTIVATE:
    case SW_SHOW:
    case SW_SHOWNA:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        return SW_SHOWMAXIMIZED;
    default:
        // Minimized starts and unknown commands are left as asked.
        return requested;
    }
}
