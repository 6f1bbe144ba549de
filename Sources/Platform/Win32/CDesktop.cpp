/*
 * Reports screen rectangles by their edges in virtual-screen coordinates, which can be negative on
 * monitors left of or above the primary one.
 */
#include "Platform/CDesktop.h"

#include <windows.h>

namespace zyn {

bool CDesktop::desktopRect(CScreenRect& rect)
{
    RECT r;
    if (!GetWindowRect(GetDesktopWindow(), &r))
        return false;
    rect = {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
    return true;
}

// Picks the monitor that rect overlaps most, or the nearest one when it overlaps none. Both
// outputs stay untouched on failure.
bool CDesktop::workAreaOf(const CScreenRect& rect, CScreenRect& workArea, CScreenRect& monitor)
{
    const RECT r = {rect.left, rect.top, rect.right, rect.bottom};
    HMONITOR handle = MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
    if (!handle)
        return false;
    MONITORINFO info;
    ZeroMemory(&info, sizeof info);
    // GetMonitorInfoW fails unless cbSize holds the structure's size beforehand.
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(handle, &info))
        return false;
    workArea = {int32_t(info.rcWork.left), int32_t(info.rcWork.top), int32_t(info.rcWork.right),
                int32_t(info.rcWork.bottom)};
    monitor = {int32_t(info.rcMonitor.left), int32_t(info.rcMonitor.top), int32_t(info.rcMonitor.right),
               int32_t(info.rcMonitor.bottom)};
    return true;
}

bool CDesktop::showsWindows()
{
    return true;
}

} // namespace zyn
