/*
 * Combines the scaled line metrics of several fonts into one set. Each metric takes its own
 * maximum, so the three results may come from different fonts.
 */
#include "Other/CFontLineMetrics.h"

#include "Core/CString.h"
#include "Core/Rounding.h"
#include "Other/CFont.h"

#include <algorithm>
#include <cstdint>

namespace zyn {

namespace {

// Saturates: metrics come from files.
int32_t scaled(int32_t value, double scale)
{
    // Casting a double outside the int32_t range is undefined, so it is clamped first. The negated
    // test also catches NaN.
    const double v = roundHalfAway(double(value) * scale);
    if (!(v >= double(INT32_MIN)))
        return INT32_MIN;
    return v > double(INT32_MAX) ? INT32_MAX : int32_t(v);
}

} // namespace

bool CFontLineMetrics::measure(const CFont* const* fonts, int32_t count, const CFont* fallback, double scale,
                               CFontLineMetrics& metrics)
{
    metrics = CFontLineMetrics();
    bool any = false;
    for (int32_t i = 0; i < count; ++i) {
        const CFont* font = fonts[i] ? fonts[i] : fallback;
        if (!font)
            continue;
        const int32_t height = scaled(font->lineHeight(), scale);
        const int32_t gap = scaled(font->lineGap(), scale);
        // Both terms are rounded before subtracting: height 13 and cap top 3 at scale 1.25 give 16
        // - 4 = 12, not 13.
        const int32_t ascent = height - scaled(font->capTop(), scale);
        // The first font sets the values outright, so negative metrics are not raised to 0.
        if (!any) {
            metrics.lineHeight = height;
            metrics.lineGap = gap;
            metrics.ascent = ascent;
            any = true;
            continue;
        }
        metrics.lineHeight = std::max(metrics.lineHeight, height);
        metrics.lineGap = std::max(metrics.lineGap, gap);
        metrics.ascent = std::max(metrics.ascent, ascent);
    }
    return any;
}

} // namespace zyn
