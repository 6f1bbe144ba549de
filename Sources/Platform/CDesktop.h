#pragma once

#include "Platform/CScreenRect.h"

namespace zyn {

// The desktop and its monitors. Monitors left of or above the primary one
// have negative coordinates.
class CDesktop
{
public:
    // The rectangle of the desktop window: the primary monitor, from 0, 0.
    static bool desktopRect(CScreenRect& rect);
    // The work area (the monitor less task bars) and the whole rectangle of
    // the monitor that a rectangle overlaps most, or the nearest one when it
    // overlaps none; false when the system cannot tell.
    static bool workAreaOf(const CScreenRect& rect, CScreenRect& workArea, CScreenRect& monitor);
    // Whether the system shows windows to a user: true on Windows; false in
    // the headless backend, whose windows live in memory only.
    static bool showsWindows();
};

} // namespace zyn
