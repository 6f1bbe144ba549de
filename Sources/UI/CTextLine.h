#pragma once

#include "Core/CArray.h"
#include "UI/CTextRun.h"

#include <cstdint>

namespace zyn {

// One laid-out line of a paragraph. The links join the lines of all
// paragraphs in reading order.
struct CTextLine
{
    CArray<CTextRun, 48> runs;
    // Including the line-height modifier.
    double height = 0.0;
    CTextLine* next = nullptr;
    // Index in the paragraph's display text of the line's first character.
    int32_t firstChar = 0;
    int32_t paragraphIndex = 0;
    CTextLine* prev = nullptr;
    // Left edge from the alignment, and the top, rounded, after vertical
    // centring.
    double x = 0.0;
    double y = 0.0;
    // Added to every run's baseline when drawn: a picture taller than the
    // text moves the text down.
    double baselineShift = 0.0;
    // The width that alignment and the content width use.
    double width = 0.0;
    // Extra pixels after every space of a justified line.
    double justifyGap = 0.0;
};

} // namespace zyn
