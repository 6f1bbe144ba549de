#pragma once

#include "Core/CMemoryBlock.h"

#include <cstdint>

namespace zyn {

// One scale rendering of a brush: stamp size, hot spot and the stamps.
struct CBrushVariant
{
    uint32_t stampSize = 0;
    double hotSpot = 0.0;
    CMemoryBlock stamps;
};

} // namespace zyn
