#pragma once

#include "Platform/CScreenRect.h"

#include <cstdint>

namespace zyn {

// One BeginPaint..EndPaint of a window.
class CPaintSession
{
public:
    CPaintSession() = default;
    CPaintSession(const CPaintSession&) = delete;
    CPaintSession& operator=(const CPaintSession&) = delete;

    void* context() const { return m_context; }

private:
    friend class CWindowPaint;
    void* m_context = nullptr;
    alignas(8) unsigned char m_storage[80] = {};
};

// Painting a window: its update region, the paint session that validates it,
// origin and clip of a device context. A CBitmapSurface blits into the
// session's context.
class CWindowPaint
{
public:
    // Adds a rectangle of the client area (null: all of it) to the update
    // region; the thread's pump sends WM_PAINT later. False for no window:
    // a null window is refused, as it would invalidate the whole desktop.
    static bool invalidate(void* window, const CScreenRect* rect);
    // The bounding rectangle of the update region in client pixels; false
    // when there is nothing to paint.
    static bool getUpdateRect(void* window, CScreenRect& rect);

    // Starts painting: the context clips to the update region, which is
    // validated. Null when the window does not exist.
    static void* beginPaint(void* window, CPaintSession& session);
    static void endPaint(void* window, CPaintSession& session);

    // Logical point (x, y) maps to the context's pixel 0, 0.
    static bool setOrigin(void* context, int32_t x, int32_t y);
    // Narrows the clip region to a rectangle in logical coordinates.
    static bool intersectClip(void* context, const CScreenRect& rect);
};

} // namespace zyn
