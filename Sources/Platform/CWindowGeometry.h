#pragma once

#include "Platform/CScreenRect.h"

#include <cstdint>

namespace zyn {

// Where windows are, in which order, and whether they show: screen
// rectangles, moving and sizing, the Z order, visibility and activation.
class CWindowGeometry
{
public:
    // Flags of setBounds, in the system's numbering.
    static constexpr uint32_t kNoSize = 0x0001;
    static constexpr uint32_t kNoMove = 0x0002;
    static constexpr uint32_t kNoZOrder = 0x0004;
    static constexpr uint32_t kNoActivate = 0x0010;
    static constexpr uint32_t kNoCopyBits = 0x0100;
    static constexpr uint32_t kNoOwnerZOrder = 0x0200;
    static constexpr uint32_t kNoSendChanging = 0x0400;

    enum class Show : int32_t { kHide = 0, kShow = 5, kShowNoActivate = 4 };

    // The window's rectangle in screen pixels; false for a window that does
    // not exist (the rectangle is left as it was).
    static bool getScreenRect(void* window, CScreenRect& rect);
    // Moves and sizes the window: x, y in screen pixels for a popup, in its
    // parent's client pixels for a child. Without kNoZOrder the window goes to
    // the top of its siblings.
    static bool setBounds(void* window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);

    // The window below this one in the Z order (siblings for a child window,
    // top-level windows for a popup); null at the bottom.
    static void* nextBelow(void* window);
    // The top-most window of the Z order that this window's siblings share.
    static void* firstOf(void* window);

    static void show(void* window, Show how);
    static bool isVisible(void* window);
    // Makes the window the active window of its thread (activation messages
    // go to the old and the new window); false when it cannot be activated.
    static bool activate(void* window);
    static void* getActive();
};

} // namespace zyn
