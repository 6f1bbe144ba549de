#pragma once

#include <cstdint>

namespace zyn {

// Where a ruler draws one hairline tick, in window pixels.
struct CRulerPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

} // namespace zyn
