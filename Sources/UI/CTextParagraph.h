#pragma once

#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "UI/CTextLine.h"

#include <cstdint>

namespace zyn {

// One paragraph of a text engine: its stored text and, once laid out, its
// lines.
struct CTextParagraph
{
    // Colour names of the paragraph's pictures, in the order their tags
    // came; runs refer to them by index.
    CPtrArray<CString> slotNames;
    // The sum of the heights of its lines.
    double height = 0.0;
    // The stored text began with "[N/A]".
    uint8_t isDisabled = 0;
    CPtrArray<CTextLine> lines;
    double y = 0.0;
    // Without the "[N/A]" marker, cut to the engine's paragraph length.
    CString text;
};

} // namespace zyn
