#pragma once

namespace zyn {

// The mouse capture, the keyboard focus and leave tracking of the calling
// thread's windows.
class CWindowInput
{
public:
    // Every mouse message goes to the window until the capture is released.
    static void* setCapture(void* window);
    static bool releaseCapture();
    static void* getCapture();

    // Gives the window the keyboard focus: WM_KILLFOCUS (wparam the new window)
    // goes to the old one, WM_SETFOCUS to the new one. Returns the window
    // that had the focus. A null window takes the focus from every window.
    static void* setFocus(void* window);
    static void* getFocus();

    // Asks for one WM_MOUSELEAVE when the pointer next leaves the window.
    static bool trackMouseLeave(void* window);
};

} // namespace zyn
