#pragma once

#include <string>
#include <vector>

namespace zyn {

// The resource names of the authored graphics, as the shared definition
// loads them.
class CEmbeddedGraphics
{
public:
    static const std::vector<std::string>& palettes();  // "Military", ...
    static const std::vector<std::string>& imageSets(); // "autoscroll", ...
    static const std::vector<std::string>& fonts();     // "base", ...
    static std::string paletteResource(const std::string& name) { return "../../../Gfx/Palettes/" + name + ".pal"; }
    static std::string imageSetResource(const std::string& name) { return "../../../Gfx/Imagesets/" + name + ".is"; }
    static std::string fontResource(const std::string& name) { return "../../../Gfx/Fonts/" + name + ".fnt"; }
    static std::string brushSetResource() { return "../../../Gfx/Brushes/brushes.bs"; }
};

} // namespace zyn
