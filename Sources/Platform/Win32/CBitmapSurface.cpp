/*
 * Holds a 32-bit bitmap selected into a memory context, so that GDI and direct writes reach the
 * same pixels. create builds everything in locals and fills the fields only when each step has
 * worked; release takes it apart in reverse. GDI may batch its drawing, so flush belongs between
 * GDI output and direct access.
 */
#include "Platform/CBitmapSurface.h"

#include "Platform/CSystemError.h"

#include <windows.h>

namespace zyn {

CBitmapSurface::~CBitmapSurface()
{
    release();
}

CBitmapSurface::Step CBitmapSurface::create(int32_t width, int32_t height, uint32_t& errorCode)
{
    // The old surface goes first, so a failed create leaves an empty one, not the former picture.
    release();
    errorCode = CSystemError::kSuccess;
    if (width <= 0 || height <= 0) {
        errorCode = CSystemError::kInvalidParameter;
        return Step::kCreateSection;
    }
    // Computed in 64 bits: 40000 by 40000 needs 6.4 billion bytes, more than 32 bits hold.
    if (int64_t(width) * 4 * int64_t(height) > kMaxBytes) {
        errorCode = CSystemError::kNotEnoughMemory;
        return Step::kCreateSection;
    }

    BITMAPINFO info;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // rows from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) {
        errorCode = GetLastError();
        return Step::kCreateContext;
    }
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section || !bits) {
        // The code is read before the clean-up calls, which could change it. Where GDI gave no
        // reason, a memory error stands in, so a failure does not report 0.
        errorCode = GetLastError();
        if (errorCode == 0)
            errorCode = CSystemError::kNotEnoughMemory;
        if (section)
            DeleteObject(section);
        DeleteDC(dc);
        return Step::kCreateSection;
    }
    HGDIOBJ previous = SelectObject(dc, section);
    if (!previous || previous == HGDI_ERROR) {
        errorCode = GetLastError();
        DeleteDC(dc);
        DeleteObject(section);
        return Step::kSelect;
    }
    GdiFlush();
    m_context = dc;
    m_section = section;
    m_previous = previous;
    // The pixels belong to the section and vanish when it is deleted.
    m_pixels = static_cast<uint8_t*>(bits);
    m_width = width;
    m_height = height;
    return Step::kNone;
}

void CBitmapSurface::release()
{
    m_pixels = nullptr;
    m_width = 0;
    m_height = 0;
    GdiFlush();
    if (m_context) {
        // A bitmap cannot be deleted while it is selected into a context, so the previous one is
        // put back first.
        SelectObject(static_cast<HDC>(m_context), static_cast<HGDIOBJ>(m_previous));
        DeleteDC(static_cast<HDC>(m_context));
        m_context = nullptr;
        m_previous = nullptr;
    }
    if (m_section) {
        DeleteObject(static_cast<HBITMAP>(m_section));
        m_section = nullptr;
    }
}

void CBitmapSurface::flush()
{
    GdiFlush();
}

// Copies the whole surface without scaling, and does nothing if there is no surface or no target.
void CBitmapSurface::blit(void* targetContext, int32_t x, int32_t y) const
{
    if (!m_context || !targetContext)
        return;
    BitBlt(static_cast<HDC>(targetContext), x, y, m_width, m_height, static_cast<HDC>(m_context), 0, 0, SRCCOPY);
}

} // namespace zyn
