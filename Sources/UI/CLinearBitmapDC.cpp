/*
 * Keeps a linear bitmap's pixels in a platform surface, so that the inherited drawing methods
 * write straight into what blit copies to a window. The surface owns the memory and the base class
 * only borrows the pointer, so the pointer has to be dropped before each release.
 */
#include "UI/CLinearBitmapDC.h"

#include "Core/CDecimalText.h"
#include "Core/CError.h"
#include "Core/CString.h"

namespace zyn {

CLinearBitmapDC::~CLinearBitmapDC()
{
    // The base destructor runs after this one and must find no pointer into the released surface.
    setForeignPixels(nullptr, 0, 0);
    m_surface.release();
}

CError* CLinearBitmapDC::resize(int32_t width, int32_t height)
{
    if (width == this->width() && height == this->height())
        return nullptr;
    // Sets the base sizes to 0, so after a failure below another call with the same size tries
    // again.
    setForeignPixels(nullptr, 0, 0);
    m_surface.release();
    if (width == 0 || height == 0)
        return nullptr;

    uint32_t code = 0;
    switch (m_surface.create(width, height, code)) {
    case CBitmapSurface::Step::kNone:
        break;
    case CBitmapSurface::Step::kCreateContext:
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CLinearBitmapDC_resize_CreateCompatibleDC CreateCompatibleDC() execution error %1.",
                           CDecimalText::fromUnsigned(code));
    case CBitmapSurface::Step::kCreateSection:
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CLinearBitmapDC_resize_CreateDIBSection CreateDIBSection() error %1 (width=%2, height=%3).",
                           CDecimalText::fromUnsigned(code), CString::fromInt(width), CString::fromInt(height));
    case CBitmapSurface::Step::kSelect:
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CLinearBitmapDC_initBitmapDC_SelectObject SelectObject() error %1.",
                           CDecimalText::fromUnsigned(code));
    }
    // Reached only when every step of the creation succeeded.
    setForeignPixels(m_surface.pixels(), width, height);
    return nullptr;
}

void CLinearBitmapDC::blit(void* targetContext, int32_t x, int32_t y) const
{
    m_surface.blit(targetContext, x, y);
}

} // namespace zyn
