#pragma once

#include "Platform/CScreenRect.h"

#include <cstdint>

namespace zyn {

class CBitmapSurface;

// The headless device context: a surface seen through an origin and a clip
// rectangle (both in the surface's pixels). Every surface has one of its
// own; painting a window hands out another one on the window's surface.
struct CHeadlessDC
{
    CBitmapSurface* surface = nullptr;
    int32_t originX = 0;
    int32_t originY = 0;
    bool clipped = false;
    CScreenRect clip;
};

} // namespace zyn
