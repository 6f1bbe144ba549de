/*
 * Tracks which part of a window needs painting and hands out the context to paint it with.
 * invalidate marks an area, getUpdateRect reads it without clearing it, and beginPaint turns it
 * into the context's clip and clears the mark. The context is built inside the caller's session,
 * so it must not be used after that session is gone.
 */
#include "Platform/CWindowPaint.h"

#include "Platform/Posix/CHeadlessDC.h"
#include "Platform/Posix/CHeadlessWindows.h"

#include <algorithm>
#include <new>

namespace zyn {

bool CWindowPaint::invalidate(void* window, const CScreenRect* rect)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(window);
    if (!record)
        return false;
    CHeadlessWindows::invalidate(*record, rect);
    return true;
}

bool CWindowPaint::getUpdateRect(void* window, CScreenRect& rect)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(window);
    if (!record || !record->hasUpdate) {
        rect = CScreenRect{};
        return false;
    }
    rect = record->update;
    return true;
}

void* CWindowPaint::beginPaint(void* window, CPaintSession& session)
{
    std::lock_guard<std::mutex> hold(CHeadlessWindows::lock());
    CHeadlessWindow* record = CHeadlessWindows::findDesktopWindow(window);
    // A window without pixels gives no context, and its pending update stays marked.
    if (!record || !record->surface || record->surface->isEmpty())
        return nullptr;
    static_assert(sizeof(CHeadlessDC) <= sizeof(session.m_storage), "the paint session holds the context");
    // Built in place in the session's storage, so there is nothing to free; endPaint only forgets
    // the pointer.
    auto* dc = new (session.m_storage) CHeadlessDC{record->surface.get(), 0, 0, false, {}};
    dc->clipped = true;
    // With no update pending the clip is empty, not absent, so there is no area to draw in.
    dc->clip = record->hasUpdate ? record->update : CScreenRect{};
    // Cleared at the start, so an area invalidated during the painting stays marked for another
    // round.
    record->hasUpdate = false;
    session.m_context = dc;
    return dc;
}

void CWindowPaint::endPaint(void*, CPaintSession& session)
{
    session.m_context = nullptr;
}

bool CWindowPaint::setOrigin(void* context, int32_t x, int32_t y)
{
    auto* dc = static_cast<CHeadlessDC*>(context);
    if (!dc)
        return false;
    // The clip stays where it is on the surface.
    dc->originX = x;
    dc->originY = y;
    return true;
}

bool CWindowPaint::intersectClip(void* context, const CScreenRect& rect)
{
    auto* dc = static_cast<CHeadlessDC*>(context);
    if (!dc)
        return false;
    // The clip is kept in surface coordinates: with origin 10, a left edge of 30 becomes 20.
    const CScreenRect device{rect.left - dc->originX, rect.top - dc->originY, rect.right - dc->originX,
                             rect.bottom - dc->originY};
    if (!dc->clipped) {
        dc->clipped = true;
        dc->clip = device;
        return true;
    }
    // Rectangles that do not meet leave crossed edges: 0 to 20 with 50 to 80 gives left 50 and
    // right 20, which a reader must take as empty.
    dc->clip.left = std::max(dc->clip.left, device.left);
    dc->clip.top = std::max(dc->clip.top, device.top);
    dc->clip.right = std::min(dc->clip.right, device.right);
    dc->clip.bottom = std::min(dc->clip.bottom, device.bottom);
    return true;
}

} // namespace zyn
