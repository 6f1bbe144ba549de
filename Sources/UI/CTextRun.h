#pragma once

#include <cstdint>

namespace zyn {

class CImage;

// One glyph or one picture of a laid-out line, in reading order.
struct CTextRun
{
    // 0 the text colour, 1 colour 1 ("[C1]"), 2 colour 2 ("[C2]").
    int32_t colorIndex = 0;
    // The font's glyph or the picture; owned by its font or image set.
    const CImage* image = nullptr;
    // Index into the paragraph's slot names, -1 for none.
    int32_t slotIndex = -1;
    double advance = 0.0;
    uint8_t isGlyph = 0;
    uint8_t isSpace = 0;
    // Index in the display text of the character, or of the "[" that opens
    // the picture's tag.
    int32_t charIndex = 0;
    // y of the image origin below the line top, before the line's shift.
    double baseline = 0.0;
};

} // namespace zyn
