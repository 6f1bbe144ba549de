#pragma once

namespace zyn {

// cos(k pi / 16) for k = 0 .. 8, each the double nearest the exact value;
// sin(k pi / 16) is entry 8 - k. Every other sine or cosine of a multiple of
// pi / 16 is one of these with a sign.
constexpr double kCosPi16[9] = {
    1.0,
    0.9807852804032304,  // cos(pi/16)
    0.9238795325112867,  // cos(pi/8)
    0.8314696123025452,  // cos(3pi/16)
    0.7071067811865476,  // sqrt(2)/2
    0.5555702330196022,  // sin(3pi/16)
    0.3826834323650898,  // sin(pi/8)
    0.19509032201612825, // sin(pi/16)
    0.0,
};

constexpr double kSqrtHalf = 0.7071067811865476;
constexpr double kSqrt2 = 1.4142135623730951;

} // namespace zyn
