#pragma once

#include "Core/CMemoryBlock.h"

#include <cstdint>

namespace zyn {

// One scale rendering of an image layer: its nominal size, advance (font
// glyphs), the place of the stored rectangle relative to the drawing position,
// the stored rectangle's size and its run-length pixel block.
struct CImageVariant
{
    int32_t width = 0;
    int32_t height = 0;
    double advance = 0.0;
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t storedWidth = 0;
    int32_t storedHeight = 0;
    CMemoryBlock block;
};

} // namespace zyn
