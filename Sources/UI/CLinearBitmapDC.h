#pragma once

#include "Core/MustCheck.h"
#include "Platform/CBitmapSurface.h"
#include "UI/CLinearBitmap.h"

namespace zyn {

// A linear bitmap whose pixels are a platform surface (a DIB section in a
// memory device context on Windows), so that it can be copied to a window.
// Every size change releases the surface and makes a new one.
class CLinearBitmapDC : public CLinearBitmap
{
public:
    CLinearBitmapDC() = default;
    ~CLinearBitmapDC() override;

    // The same size keeps the pixels; otherwise the old surface goes, and a
    // width or height of 0 leaves the bitmap empty. A failing system call is
    // reported with its error code and leaves the bitmap empty.
    ZYN_MUST_CHECK CError* resize(int32_t width, int32_t height) override;

    // Copies the whole bitmap to the target device context at x, y; nothing
    // while empty.
    void blit(void* targetContext, int32_t x, int32_t y) const;
    // The device context, null while empty.
    void* deviceContext() const { return m_surface.context(); }

private:
    CBitmapSurface m_surface;
};

} // namespace zyn
