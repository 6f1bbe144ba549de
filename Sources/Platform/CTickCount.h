#pragma once

#include <cstdint>

namespace zyn {

class CTickCount
{
public:
    // Milliseconds of a steady system clock, wrapping at 2^32 (about 49.7
    // days): compare ticks by their unsigned difference.
    static uint32_t now();
    // The same clock without the wrap.
    static uint64_t now64();
};

} // namespace zyn
