#pragma once

#include <cstdint>

namespace zyn {

// A place in a text engine's text: the line it lies on (by that line's top),
// the character index in the line's paragraph, and where it is drawn.
struct CTextPosition
{
    // -1 when the position lies on no line.
    double y = -1.0;
    int32_t index = 0;
    double x = 0.0;
    // The x that Up, Down, Page Up and Page Down keep.
    double preferredX = 0.0;
};

} // namespace zyn
