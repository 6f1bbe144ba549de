#pragma once

#include <cstdint>

namespace zyn {

class CBitmapSurface;

// A look at windows that the caller did not make, as a test host takes it:
// the child a plug-in placed in the host's window, a window the plug-in
// opened by its title, and a picture of what a window shows; and a key typed
// and a mouse button pressed as the user does it.
class CWindowProbe
{
public:
    // The top-most child window of the window; null when it has none.
    static void* firstChild(void* window);
    // A shown top-level window of that title (the first found); null when
    // none is shown.
    static void* shownWindowTitled(const char16_t* title);
    // Whether the window is one of this program's, not of another program
    // that shows windows on the same desktop.
    static bool isOfThisProgram(void* window);
    // A key (a virtual-key code) pressed and released as the user's
    // keyboard does it, through the system's input: it reaches the thread's
    // keyboard hooks and the window with the keyboard focus.
    static void typeKey(uint32_t virtualKey);
    // The left button pressed or released where the pointer is, as the
    // user's mouse does it, through the system's input: the window under the
    // pointer (or the one holding the capture) hears it.
    static void pressLeftButton(bool down);
    // The window's client area as it is on the screen, into a surface of its
    // size; false when the window does not exist or shows nothing.
    static bool capture(void* window, CBitmapSurface& out);
};

} // namespace zyn
