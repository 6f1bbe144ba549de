/*
 * Marks window areas for repainting and runs the paint cycle on them. beginPaint and endPaint must
 * be paired with the same session, which carries the system's paint record and the device context
 * between them.
 */
#include "Platform/CWindowPaint.h"

#include <windows.h>

namespace zyn {

static_assert(sizeof(PAINTSTRUCT) <= 80, "the paint session holds the system's paint record");

bool CWindowPaint::invalidate(void* window, const CScreenRect* rect)
{
    // A null window would invalidate every window of the desktop.
    if (!window)
        return false;
    if (!rect)
        return InvalidateRect(static_cast<HWND>(window), nullptr, FALSE);
    // The final FALSE leaves the background unerased when the area is painted.
    const RECT r = {rect->left, rect->top, rect->right, rect->bottom};
    return InvalidateRect(static_cast<HWND>(window), &r, FALSE);
}

bool CWindowPaint::getUpdateRect(void* window, CScreenRect& rect)
{
    // Zeroed first, so a null window yields an empty rectangle.
    RECT r = {};
    const BOOL any = window && GetUpdateRect(static_cast<HWND>(window), &r, FALSE);
    rect = {int32_t(r.left), int32_t(r.top), int32_t(r.right), int32_t(r.bottom)};
    return any;
}

void* CWindowPaint::beginPaint(void* window, CPaintSession& session)
{
    auto* paint = reinterpret_cast<PAINTSTRUCT*>(session.m_storage);
    session.m_context = window ? BeginPaint(static_cast<HWND>(window), paint) : nullptr;
    return session.m_context;
}

void CWindowPaint::endPaint(void* window, CPaintSession& session)
{
    if (session.m_context)
        EndPaint(static_cast<HWND>(window), reinterpret_cast<PAINTSTRUCT*>(session.m_storage));
    // Clearing the context makes a second endPaint on the same session do nothing.
    session.m_context = nullptr;
}

bool CWindowPaint::setOrigin(void* context, int32_t x, int32_t y)
{
    // The point (x, y) now maps to the context's corner: after an origin of (10, 20), drawing at
    // (10, 20) lands at (0, 0).
    return context && SetWindowOrgEx(static_cast<HDC>(context), x, y, nullptr);
}

bool CWindowPaint::intersectClip(void* context, const CScreenRect& rect)
{
    // The clip can only shrink, and its coordinates are shifted by setOrigin. An empty result
    // still counts as success.
    return context &&
           IntersectClipRect(static_cast<HDC>(context), rect.left, rect.top, rect.right, rect.bottom) != ERROR;
}

} // namespace zyn
