/*
 * Holds a picture as tightly packed rows of four bytes per pixel in plain memory and copies it
 * onto other surfaces without a display. create gives the surface a context that points back at
 * it; blit takes such a context, finds the surface behind it and copies the part that its origin
 * and clip let through. The context is freed together with the pixels, so it must not be used
 * after release, a new create or destruction.
 */
#include "Platform/CBitmapSurface.h"

#include "Platform/CSystemError.h"
#include "Platform/Posix/CHeadlessDC.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zyn {

namespace {

// Rows start on cache lines when the width allows it.
constexpr std::align_val_t kAlignment{64};

} // namespace

CBitmapSurface::~CBitmapSurface()
{
    release();
}

CBitmapSurface::Step CBitmapSurface::create(int32_t width, int32_t height, uint32_t& errorCode)
{
    release();
    errorCode = CSystemError::kSuccess;
    if (width <= 0 || height <= 0) {
        errorCode = CSystemError::kInvalidParameter;
        return Step::kCreateSection;
    }
    // Widened before multiplying, as 40000 x 40000 pixels need 6,400,000,000 bytes, beyond 32
    // bits.
    const int64_t bytes = int64_t(width) * 4 * int64_t(height);
    if (bytes > kMaxBytes) {
        errorCode = CSystemError::kNotEnoughMemory;
        return Step::kCreateSection;
    }
    auto* dc = new (std::nothrow) CHeadlessDC{this, 0, 0, false, {}};
    if (!dc) {
        errorCode = CSystemError::kNotEnoughMemory;
        return Step::kCreateContext;
    }
    auto* pixels = static_cast<uint8_t*>(::operator new(size_t(bytes), kAlignment, std::nothrow));
    if (!pixels) {
        delete dc;
        errorCode = CSystemError::kNotEnoughMemory;
        return Step::kCreateSection;
    }
    // The members are set only once both allocations have succeeded, so a failed create leaves the
    // surface empty.
    m_pixels = pixels;
    m_width = width;
    m_height = height;
    m_context = dc;
    return Step::kNone;
}

void CBitmapSurface::release()
{
    // Memory from the aligned operator new must go back through the aligned delete.
    if (m_pixels)
        ::operator delete(m_pixels, kAlignment);
    m_pixels = nullptr;
    m_width = 0;
    m_height = 0;
    delete static_cast<CHeadlessDC*>(m_context);
    m_context = nullptr;
}

void CBitmapSurface::flush()
{
}

void CBitmapSurface::blit(void* targetContext, int32_t x, int32_t y) const
{
    const auto* dc = static_cast<const CHeadlessDC*>(targetContext);
    CBitmapSurface* target = dc ? dc->surface : nullptr;
    if (!m_pixels || !target || target->isEmpty())
        return;
    // Logical x, y lands on target pixel x - origin; the clip narrows the
    // target's bounds.
    x = int32_t(int64_t(x) - dc->originX);
    y = int32_t(int64_t(y) - dc->originY);
    int64_t clipLeft = 0;
    int64_t clipTop = 0;
    int64_t clipRight = target->m_width;
    int64_t clipBottom = target->m_height;
    if (dc->clipped) {
        clipLeft = std::max<int64_t>(clipLeft, dc->clip.left);
        clipTop = std::max<int64_t>(clipTop, dc->clip.top);
        clipRight = std::min<int64_t>(clipRight, dc->clip.right);
        clipBottom = std::min<int64_t>(clipBottom, dc->clip.bottom);
    }
    // A surface 4 wide at x = -1 on an unclipped target 3 wide gives left 0 and right 3: source
    // columns 1 to 3 are copied.
    const int64_t left = std::max<int64_t>(x, clipLeft);
    const int64_t top = std::max<int64_t>(y, clipTop);
    const int64_t right = std::min<int64_t>(int64_t(x) + m_width, clipRight);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + m_height, clipBottom);
    if (left >= right || top >= bottom)
        return;
    for (int64_t row = top; row < bottom; ++row) {
        const uint8_t* from = m_pixels + ((row - y) * m_width + (left - x)) * 4;
        uint8_t* to = target->m_pixels + (row * target->m_width + left) * 4;
        std::memmove(to, from, size_t(right - left) * 4);
    }
}

} // namespace zyn
