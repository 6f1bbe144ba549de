/*
 * Inspects and drives the headless desktop from outside: it finds windows, plays key and mouse
 * input and copies what a window has drawn. The searches walk the z-order under the desktop lock
 * and return the first match, which is the topmost. Input and pixels go through CHeadlessDesktop,
 * with no lock taken here.
 */
#include "Platform/CWindowProbe.h"

#include "Platform/CBitmapSurface.h"
#include "Platform/CCursor.h"
#include "Platform/CWindowMessageId.h"
#include "Platform/Posix/CHeadlessDesktop.h"
#include "Platform/Posix/CHeadlessWindows.h"

#include <cstring>
#include <mutex>

namespace zyn {

// Only direct children count, hidden ones included.
void* CWindowProbe::firstChild(void* window)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    if (!window || !CHeadlessWindows::findDesktopWindow(window))
        return nullptr;
    for (void* handle : CHeadlessWindows::desktop().zOrder) {
        const CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(handle);
        if (record && record->kind == CWindowSpec::Kind::kChild && record->parent == window)
            return handle;
    }
    return nullptr;
}

void* CWindowProbe::shownWindowTitled(const char16_t* title)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    for (void* handle : CHeadlessWindows::desktop().zOrder) {
        const CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(handle);
        // The title must match exactly, and a null title matches nothing. Only the window's own
        // visible flag is checked.
        if (title && record && record->kind != CWindowSpec::Kind::kChild && record->visible && record->title == title)
            return handle;
    }
    return nullptr;
}

bool CWindowProbe::isOfThisProgram(void* window)
{
    // The headless desktop is the process's own.
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return window && CHeadlessWindows::findDesktopWindow(window);
}

void CWindowProbe::typeKey(uint32_t virtualKey)
{
    CHeadlessDesktop::key(virtualKey, true);
    CHeadlessDesktop::key(virtualKey, false);
}

// The button acts wherever the cursor is now, so the cursor has to be placed before the call.
void CWindowProbe::pressLeftButton(bool down)
{
    int32_t x = 0;
    int32_t y = 0;
    CCursor::getPosition(x, y);
    CHeadlessDesktop::mouse(down ? CWindowMessageId::kLButtonDown : CWindowMessageId::kLButtonUp, x, y);
}

bool CWindowProbe::capture(void* window, CBitmapSurface& out)
{
    // The headless desktop keeps what each window drew in its surface.
    const CBitmapSurface* shown = CHeadlessDesktop::surface(window);
    if (!shown || shown->isEmpty())
        return false;
    uint32_t code = 0;
    // The copy needs its own surface of the same size before any pixel is written; the error code
    // is reduced to false.
    if (out.create(shown->width(), shown->height(), code) != CBitmapSurface::Step::kNone)
        return false;
    // Four bytes a pixel with no gap between rows: 100 by 50 is 20000 bytes. The widening comes
    // before the product, so it is not computed in 32 bits.
    std::memcpy(out.pixels(), shown->pixels(), size_t(shown->width()) * size_t(shown->height()) * 4);
    return true;
}

} // namespace zyn
