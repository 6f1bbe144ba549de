#pragma once

#include "../common/CByteBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zyn {

class CGfxReader;

// A brush set as the ".bs" format stores it: brushes of one stroke width
// each, every brush stored at several scales as 2^(2b) coverage stamps.
class CBrushSetFile
{
public:
    struct Variant
    {
        double key = 1.0;
        uint32_t stampSize = 0;
        double hotSpot = 0.0;
        std::string stamps; // 2^(2b) stamps of stampSize x stampSize bytes
    };

    struct Brush
    {
        double width = 0.0;
        uint32_t subpixelBits = 0;
        std::vector<Variant> variants; // ascending keys
    };

    std::vector<Brush> brushes;

    void write(CByteBuffer& out) const;
    // Reads a version-1 set to its last byte and checks every stamp length;
    // anything else is a CToolError.
    static CBrushSetFile read(CGfxReader& in);
};

} // namespace zyn
