#pragma once

#include "CRgbaImage.h"

#include <string>

namespace zyn {

// Renders an SVG drawing with librsvg. The drawing's user units are pixels
// at scale 1; at scale s the picture is s times as large, round(width x s)
// by round(height x s) pixels.
class CSvgRenderer
{
public:
    // A drawing that cannot be read or rendered is a CToolError naming it.
    static CRgbaImage render(const std::string& path, double scale);
};

} // namespace zyn
