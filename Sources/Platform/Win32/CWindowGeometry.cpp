/*
 * Queries and changes a window's place, stacking order, visibility and activation, with a null
 * check before each call that takes a window.
 */
#include "Platform/CWindowGeometry.h"

#include <windows.h>

namespace zyn {

bool CWindowGeometry::getScreenRect(void* window, CScreenRect& rect)
{
    RECT r;
    if (!window || !GetWindowRect(static_cast<HWND>(window), &r))
        return false;
    // Written only on success, so a caller's rectangle keeps its old content when false is
    // returned.
    rect = {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
    return true;
}

bool CWindowGeometry::setBounds(void* window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags)
{
    // HWND_TOP also raises the window among its siblings unless the flags contain SWP_NOZORDER.
    return window && SetWindowPos(static_cast<HWND>(window), HWND_TOP, x, y, width, height, UINT(flags));
}

void* CWindowGeometry::nextBelow(void* window)
{
    return window ? GetWindow(static_cast<HWND>(window), GW_HWNDNEXT) : nullptr;
}

void* CWindowGeometry::firstOf(void* window)
{
    return window ? GetWindow(static_cast<HWND>(window), GW_HWNDFIRST) : nullptr;
}

void CWindowGeometry::show(void* window, Show how)
{
    if (window)
        ShowWindow(static_cast<HWND>(window), int(how));
}

bool CWindowGeometry::isVisible(void* window)
{
    // This is false as well when the window itself is shown but one of its parents is hidden.
    return window && IsWindowVisible(static_cast<HWND>(window));
}

bool CWindowGeometry::activate(void* window)
{
    return window && SetActiveWindow(static_cast<HWND>(window)) != nullptr;
}

void* CWindowGeometry::getActive()
{
    return GetActiveWindow();
}

} // namespace zyn
