#pragma once

#include "Platform/CScreenRect.h"
#include "Platform/CWindowSpec.h"

#include <cstdint>
#include <string>

namespace zyn {

class CBitmapSurface;

// The test control of the headless desktop: monitors, input as the system
// would deliver it (with the system's message encodings, through the windows'
// own procedures), and what a test reads back. Headless builds only.
class CHeadlessDesktop
{
public:
    // What a window record holds.
    struct CWindowInfo
    {
        std::u16string className;
        std::u16string title;
        CWindowSpec::Kind kind = CWindowSpec::Kind::kPopup;
        void* parent = nullptr;
        CScreenRect screenRect;
        bool visible = false;
        bool tool = false;
        bool topmost = false;
        bool trackingLeave = false;
    };

    // One primary monitor (1920 x 1080, work area without a 40-pixel task bar
    // at the bottom), all keys up, the pointer at 0, 0 and shown, no capture,
    // focus or active window, no dead keys.
    static void reset();
    // A further monitor, for example left of the primary one (negative x) or
    // above it (negative y).
    static void addMonitor(const CScreenRect& rect, const CScreenRect& workArea);

    // A mouse message at a screen point: to the capturing window, else to the
    // window under the point (false when there is none). Button messages set
    // the button's key state first; wparam carries the button and modifier
    // flags, and high (the wheel distance, or 1 or 2 for the extended
    // buttons) in its high word; lparam carries client coordinates, screen
    // coordinates for the wheel. A press activates the window's top-level
    // window. Moving off a window that tracks leaving sends it WM_MOUSELEAVE.
    static bool mouse(uint32_t message, int32_t x, int32_t y, int32_t high = 0);
    // A key going down (again, for a repeat) or up: the key state changes,
    // the thread's keyboard hooks see it (HC_ACTION, keystroke flags with the
    // repeat count 1, the scan code, previous state and transition), and
    // unless one of them swallows it, WM_KEYDOWN or WM_KEYUP goes to the
    // focus window.
    static void key(uint32_t virtualKey, bool down);
    // Sets a key's state without any message (bit 0x80 down, bit 1 toggled).
    static void setKeyState(uint32_t virtualKey, bool down, bool toggled = false);
    // Another application takes (false) or gives back (true) the activation:
    // WM_ACTIVATEAPP to every top-level window, and on losing it the active
    // window is deactivated and the focus lost.
    static void activateApp(bool active);
    // The US-International dead keys (' " ` ~ ^) instead of the plain US keys.
    static void setDeadKeys(bool enabled);

    static int32_t cursorShowCount();
    // Window messages the thread has posted so far (to a window or to a
    // thread, taken or refused), by the poster's thread id.
    static uint64_t postsBy(uint32_t threadId);
    static bool info(void* window, CWindowInfo& info);
    // The window's offscreen surface of its client size (null for none).
    static const CBitmapSurface* surface(void* window);
    static void* windowAt(int32_t x, int32_t y);
};

} // namespace zyn
