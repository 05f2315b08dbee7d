/*
 * Takes a snapshot of the lock lights from the X server; built without X11, or run without an X11
 * display, it returns the default state with known false.
 */
#include "app/LockKeyState.h"

#ifdef TARVEL_HAVE_X11
#include <QGuiApplication>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

// The lights are asked for several times a second: their atoms are looked up
// once per display, not on every call.
static bool NamedIndicator(Display* display, Atom atom)
{
    Bool on = False;
    if (atom == None || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
        return false;
    return on;
}
#endif

LockKeyState LockKeyState::Query()
{
    LockKeyState state;
#ifdef TARVEL_HAVE_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return state;
    static Display* atomsDisplay = nullptr;
    static Atom atoms[3] = {None, None, None};
    if (atomsDisplay != display) {
        // The atoms are valid only for the display they came from, so another display means a new
        // lookup.
        atomsDisplay = display;
        const char* names[3] = {"Caps Lock", "Num Lock", "Scroll Lock"};
        for (int i = 0; i < 3; ++i)
            atoms[i] = XInternAtom(display, names[i], True);
    }
    state.caps = NamedIndicator(display, atoms[0]);
    state.num = NamedIndicator(display, atoms[1]);
    state.scroll = NamedIndicator(display, atoms[2]);
    state.known = true;
#endif
    return state;
}
