#pragma once

#include "Other/CColor.h"

#include <cstdint>
#include <vector>

namespace zyn {

// A solid colour: every shade the same red, green and blue.
inline CColor solidColor(uint8_t red, uint8_t green, uint8_t blue, double opacity = 1.0)
{
    std::vector<uint8_t> ramp(CColor::kRampBytes);
    for (int i = 0; i < 256; ++i) {
        ramp[size_t(i)] = red;
        ramp[size_t(256 + i)] = green;
        ramp[size_t(512 + i)] = blue;
    }
    CColor color;
    color.setOpacity(opacity);
    color.setRamp(ramp.data());
    return color;
}

} // namespace zyn
