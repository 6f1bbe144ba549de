#pragma once

#include <cstdint>

namespace zyn {

// What CSysWindow::create makes: a child window inside a parent, or a popup
// (a top-level window, optionally owned by another window). The window is
// created hidden; CWindowGeometry::show shows it.
struct CWindowSpec
{
    enum class Kind : int32_t { kChild = 0, kPopup = 1 };

    const char16_t* className = nullptr;
    const char16_t* title = nullptr;
    Kind kind = Kind::kPopup;
    // The parent of a child window (required), the owner of a popup (may be
    // null). An owned popup stays above its owner and goes with it.
    void* parent = nullptr;
    // Screen pixels for a popup, pixels of the parent's client area for a
    // child.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    // A tool window has no taskbar button; a topmost one stays above every
    // window that is not.
    bool tool = false;
    bool topmost = false;
};

} // namespace zyn
