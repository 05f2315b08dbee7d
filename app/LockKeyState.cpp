#include "app/LockKeyState.h"

#ifdef TARVEL_HAVE_X11
#include <QGuiApplication>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

static bool NamedIndicator(Display* display, const char* name)
{
    const Atom atom = XInternAtom(display, name, True);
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
    state.caps = NamedIndicator(display, "Caps Lock");
    state.num = NamedIndicator(display, "Num Lock");
    state.scroll = NamedIndicator(display, "Scroll Lock");
    state.known = true;
#endif
    return state;
}
