#pragma once

// The Caps Lock, Num Lock and Scroll Lock lights, as the window system tells
// them. known is false where it cannot be asked (no X11 display).
struct LockKeyState {
    bool caps = false;
    bool num = false;
    bool scroll = false;
    bool known = false;

    static LockKeyState Query();
};
