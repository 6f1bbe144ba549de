#pragma once

#include "../gfxcommon/CPaletteFile.h"

#include <string>

namespace zyn {

// Builds a palette from the list of colour names (every name once, with its
// role and opacity) and one palette's theme (the colours of the roles, how
// states change them, and the palette's own opacities).
class CPaletteCompiler
{
public:
    static CPaletteFile compile(const std::string& namesPath, const std::string& themePath);
};

} // namespace zyn
