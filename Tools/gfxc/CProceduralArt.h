#pragma once

#include "CRgbaImage.h"

#include <cstdint>
#include <string>

namespace zyn {

// Pictures computed rather than drawn, at any scale. Both are grey layers:
// b0 is the ramp position, alpha the strength.
class CProceduralArt
{
public:
    // "texture": fine tileable grain for panels; "globallight": a soft round
    // light, brightest in the middle. False for an unknown kind.
    static bool isKnown(const std::string& kind);
    static CRgbaImage make(const std::string& kind, uint32_t width, uint32_t height, double scale);

private:
    static CRgbaImage texture(uint32_t width, uint32_t height, double scale);
    static CRgbaImage globalLight(uint32_t width, uint32_t height);
};

} // namespace zyn
