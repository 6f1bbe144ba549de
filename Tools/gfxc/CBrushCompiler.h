#pragma once

#include "../gfxcommon/CBrushSetFile.h"

#include <string>

namespace zyn {

// Builds a brush set from its readable list: per brush the stroke width, the
// sub-pixel bits and, per scale, the stamp size and hot spot. Every stamp is
// an anti-aliased disc of the width at that scale, centred on the hot spot
// moved by the stamp's sub-pixel phase.
class CBrushCompiler
{
public:
    static CBrushSetFile compile(const std::string& path);

    // Coverage 0..255 of one stamp: the disc of the diameter around (cx, cy),
    // in pixels from the stamp's top-left corner, sampled 16 x 16 per pixel.
    static std::string disc(uint32_t size, double diameter, double cx, double cy);
};

} // namespace zyn
