#pragma once

#include <cstdint>

namespace zyn {

// An integer rectangle in the pixels of the bitmap drawn into.
struct CPixelRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

} // namespace zyn
