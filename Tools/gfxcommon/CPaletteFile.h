#pragma once

#include "../common/CByteBuffer.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

namespace zyn {

class CGfxReader;

// A palette as the ".pal" format stores it: named colours, each an opacity
// and a 256-step ramp, and named series of colours "<name>|<index>".
class CPaletteFile
{
public:
    static constexpr size_t kRampBytes = 768;

    struct Color
    {
        double opacity = 1.0;
        // 256 red, then 256 green, then 256 blue.
        std::array<uint8_t, kRampBytes> ramp{};
    };

    // Byte order, which the format's writer uses (code-unit order for ASCII).
    std::map<std::string, Color> colors;
    std::map<std::string, uint32_t> series;

    void write(CByteBuffer& out) const;
    // Reads a version-1 palette to its last byte; anything else, repeated
    // names included, is a CToolError.
    static CPaletteFile read(CGfxReader& in);
};

} // namespace zyn
