/*
 * Passes cursor queries and changes straight to the system.
 */
#include "Platform/CCursor.h"

#include <windows.h>

namespace zyn {

bool CCursor::getPosition(int32_t& x, int32_t& y)
{
    POINT point;
    if (!GetCursorPos(&point))
        return false;
    x = int32_t(point.x);
    y = int32_t(point.y);
    return true;
}

bool CCursor::setPosition(int32_t x, int32_t y)
{
    return SetCursorPos(x, y);
}

int32_t CCursor::show(bool visible)
{
    // The result is the new display counter, not a flag: the pointer is visible while it is at
    // least 0.
    return ShowCursor(visible ? TRUE : FALSE);
}

} // namespace zyn
