#include "Core/Rounding.h"

#include <cmath>

namespace zyn {

namespace {

// floor(x + 0.5) for x >= 0, without its two slips: 0.49999999999999994 + 0.5
// rounds up to 1, and above 2^52 the addition itself rounds odd values to even.
double roundHalfUpNonNegative(double x)
{
    if (!(x < 4503599627370496.0)) // 2^52 and above are whole already; also NaN
        return x;
    double r = std::floor(x);
    if (x - r >= 0.5)
        r += 1.0;
    return r + 0.0; // -0 becomes +0, as floor(-0 + 0.5) gives
}

} // namespace

double roundHalfAway(double x) noexcept
{
    return x < 0 ? -roundHalfUpNonNegative(-x) : roundHalfUpNonNegative(x);
}

} // namespace zyn
