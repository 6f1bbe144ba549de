#pragma once

#include "Core/Rounding.h"

#include <cstdint>

namespace zyn {

// Doubles become integers the one way of the whole program: rounded halves
// away from zero, saturated at the 32-bit limits, NaN giving 0.
class CAudioRound
{
public:
    static int32_t toInt32(double value) noexcept
    {
        if (value != value)
            return 0;
        const double r = roundHalfAway(value);
        if (r >= 2147483647.0)
            return INT32_MAX;
        if (r <= -2147483648.0)
            return INT32_MIN;
        return int32_t(r);
    }
};

} // namespace zyn
