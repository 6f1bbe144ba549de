#pragma once

#include <cstdint>

namespace zyn {

class CFont;

// The line metrics of a font object's styles at a user-interface scale s:
// with R rounding half away from zero, the largest R(lineHeight x s), the
// largest R(lineGap x s) and the largest R(lineHeight x s) - R(capTop x s)
// (the ascent, the height of capitals) over the styles.
struct CFontLineMetrics
{
    int32_t lineHeight = 0;
    int32_t lineGap = 0;
    int32_t ascent = 0;

    // Over count style fonts, a null one replaced by fallback; styles that
    // are null even so are left out. False when none is left.
    static bool measure(const CFont* const* fonts, int32_t count, const CFont* fallback, double scale,
                        CFontLineMetrics& metrics);
};

} // namespace zyn
