/*
 * Reads and writes a pointer position and a show count kept in the headless desktop, each call
 * under the desktop's lock so that x and y stay a pair.
 */
#include "Platform/CCursor.h"

#include "Platform/Posix/CHeadlessWindows.h"

namespace zyn {

bool CCursor::getPosition(int32_t& x, int32_t& y)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    x = CHeadlessWindows::desktop().cursorX;
    y = CHeadlessWindows::desktop().cursorY;
    return true;
}

bool CCursor::setPosition(int32_t x, int32_t y)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindows::desktop().cursorX = x;
    CHeadlessWindows::desktop().cursorY = y;
    return true;
}

int32_t CCursor::show(bool visible)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    int32_t& count = CHeadlessWindows::desktop().cursorCount;
    // Calls add up: from 0, two hides give -2, and it takes two shows to return to 0.
    count += visible ? 1 : -1;
    return count;
}

} // namespace zyn
