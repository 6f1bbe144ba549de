/*
 * Moves, sizes, shows and activates the windows of the headless desktop and walks their z-order,
 * whose front is the top. Changes to the records and the desktop state are made under the lock.
 * Calls that may change the activation gather the resulting messages in a list and run it only
 * after the lock is released, because a window procedure may call back into these functions.
 */
#include "Platform/CWindowGeometry.h"

#include "Platform/Posix/CHeadlessWindows.h"

#include <algorithm>

namespace zyn {

namespace {

// Popups are all on one level, whoever owns them; other windows share a level only with those of
// the same parent.
bool headlessSameLevel(const CHeadlessWindow& a, const CHeadlessWindow& b)
{
    if (a.kind != b.kind)
        return false;
    return a.kind == CWindowSpec::Kind::kPopup || a.parent == b.parent;
}

} // namespace

bool CWindowGeometry::getScreenRect(void* window, CScreenRect& rect)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    const CHeadlessWindow* record = CHeadlessWindows::find(window);
    if (!record)
        return false;
    // A message-only window exists but has no place on the screen, so the call succeeds with a
    // default rectangle.
    rect = record->messageOnly ? CScreenRect{} : CHeadlessWindows::screenRectOf(*record);
    return true;
}

// Each flag leaves one part of the work out. Activation also needs a popup that is already
// visible; a hidden one is placed without it.
bool CWindowGeometry::setBounds(void* window, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags)
{
    std::vector<CHeadlessSend> sends;
    {
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(window);
        if (!record)
            return false;
        CScreenRect rect = record->rect;
        // A move keeps the size: a window from 10 to 110 moved to x 50 then runs from 50 to 150.
        if (!(flags & kNoMove))
            rect = {x, y, x + rect.width(), y + rect.height()};
        // This starts from the corner the move has just set, so both can happen in one call. A
        // negative size counts as 0.
        if (!(flags & kNoSize))
            rect = {rect.left, rect.top, rect.left + std::max(width, 0), rect.top + std::max(height, 0)};
        // The comparison needs the old rectangle, so it comes before the record is overwritten. A
        // plain move keeps the surface and any pending update.
        const bool resized = rect.width() != record->rect.width() || rect.height() != record->rect.height();
        record->rect = rect;
        if (resized) {
            CHeadlessWindows::resizeSurface(*record);
            // An update still pending was measured against the old size, so it is dropped before
            // the window is invalidated again.
            record->hasUpdate = false;
            CHeadlessWindows::invalidate(*record, nullptr);
        }
        if (!(flags & kNoZOrder))
            CHeadlessWindows::raise(window);
        if (!(flags & kNoActivate) && record->kind == CWindowSpec::Kind::kPopup && record->visible)
            CHeadlessWindows::activateLocked(window, sends);
    }
    runHeadlessSends(sends);
    return true;
}

void* CWindowGeometry::nextBelow(void* window)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    const CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(window);
    if (!record)
        return nullptr;
    const auto& order = CHeadlessWindows::desktop().zOrder;
    auto it = std::find(order.begin(), order.end(), window);
    for (++it; it < order.end(); ++it) {
        const CHeadlessWindow* other = CHeadlessWindows::findDesktopWindow(*it);
        // Handles on other levels are passed over, so the result may lie several places further
        // down the order.
        if (other && headlessSameLevel(*other, *record))
            return *it;
    }
    return nullptr;
}

void* CWindowGeometry::firstOf(void* window)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    const CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(window);
    if (!record)
        return nullptr;
    for (void* handle : CHeadlessWindows::desktop().zOrder) {
        const CHeadlessWindow* other = CHeadlessWindows::findDesktopWindow(handle);
        if (other && headlessSameLevel(*other, *record))
            return handle;
    }
    return nullptr;
}

void CWindowGeometry::show(void* window, Show how)
{
    std::vector<CHeadlessSend> sends;
    {
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(window);
        if (!record)
            return;
        CHeadlessDesktopState& desktop = CHeadlessWindows::desktop();
        if (how == Show::kHide) {
            record->visible = false;
            // The capture is dropped even if a window below this one holds it, or the mouse would
            // stay bound to something hidden.
            if (desktop.capture && CHeadlessWindows::isSameOrBelow(desktop.capture, window))
                desktop.capture = nullptr;
            // Null asks for no active window; no successor is chosen here.
            if (desktop.active == window)
                CHeadlessWindows::activateLocked(nullptr, sends);
        } else {
            const bool wasVisible = record->visible;
            record->visible = true;
            CHeadlessWindows::raise(window);
            // Showing a window that is already visible raises it but asks for no new painting.
            if (!wasVisible)
                CHeadlessWindows::invalidate(*record, nullptr);
            // Other ways of showing leave the activation as it was, and a child is not activated
            // here at all.
            if (how == Show::kShow && record->kind == CWindowSpec::Kind::kPopup)
                CHeadlessWindows::activateLocked(window, sends);
        }
    }
    runHeadlessSends(sends);
}

bool CWindowGeometry::isVisible(void* window)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return CHeadlessWindows::isShown(window);
}

bool CWindowGeometry::activate(void* window)
{
    std::vector<CHeadlessSend> sends;
    {
        std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
        if (!CHeadlessWindows::findDesktopWindow(window))
            return false;
        CHeadlessWindows::activateLocked(window, sends);
    }
    runHeadlessSends(sends);
    return true;
}

void* CWindowGeometry::getActive()
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    return CHeadlessWindows::desktop().active;
}

} // namespace zyn
