#pragma once

#include <cstdint>

namespace zyn {

class CBitmapSurface;

// A look at windows that the caller did not make, as a test host takes it:
// the child a plug-in placed in the host's window, and a picture of what a
// window shows.
class CWindowProbe
{
public:
    // The top-most child window of the window; null when it has none.
    static void* firstChild(void* window);
    // The window's client area as it is on the screen, into a surface of its
    // size; false when the window does not exist or shows nothing.
    static bool capture(void* window, CBitmapSurface& out);
};

} // namespace zyn
