#pragma once

#include <cstdint>

namespace zyn {

// The system pointer: its position in screen pixels (negative on monitors
// left of or above the primary one) and its display count.
class CCursor
{
public:
    static bool getPosition(int32_t& x, int32_t& y);
    static bool setPosition(int32_t x, int32_t y);
    // Raises (show) or lowers the display count and returns the new count;
    // the pointer shows while the count is 0 or more.
    static int32_t show(bool visible);
};

} // namespace zyn
