/*
 * Draws all glyphs of the regular and the bold base font side by side into a bitmap and checks
 * that no coloured pixel falls outside the box given by the measured line metrics. For each of
 * three scales it loads the fonts, measures them together, compares the metrics with fixed values,
 * and then draws and scans one line per font. The resource map has to be filled before the first
 * font is loaded.
 */
#include "Tests/GraphicsData/CEmbeddedGraphics.h"
#include "Tests/Core/CStreamTestSupport.h"

#include "Core/CResourceMap.h"
#include "Core/ResourceDirectory.h"
#include "Other/CColor.h"
#include "Other/CFont.h"
#include "Other/CFontLineMetrics.h"
#include "Other/CImageLayer.h"
#include "UI/CLinearBitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

CColor white()
{
    // Static storage keeps the pointer passed to setRamp valid after this function returns.
    static uint8_t ramp[CColor::kRampBytes];
    for (uint8_t& entry : ramp)
        entry = 255;
    CColor color;
    color.setRamp(ramp);
    return color;
}

// Every character of the fonts in one line.
std::vector<uint32_t> line(const CFont& font)
{
    // Codes without a glyph are left out, which is what lets the drawing loop dereference
    // glyph(code) without a check.
    std::vector<uint32_t> codes;
    for (uint32_t code = 0; code < uint32_t(font.imageCount()); ++code)
        if (font.glyph(code))
            codes.push_back(code);
    return codes;
}

TEST(BaseFontLineTest, ALineDrawnWithTheBaseFontHasInkOnlyInsideItsMeasuredBox)
{
    ASSERT_EQ(takeMessage(CResourceMap::fill(g_resourceDirectory)), "");
    const CColor ink = white();
    const struct
    {
        double scale;
        int32_t lineHeight, lineGap, ascent;
    } cases[] = {{0.8, 11, 2, 9}, {1.0, 14, 3, 11}, {1.25, 18, 4, 14}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        // The base font object: regular, bold and the small font as superscript.
        CFont regular, bold, superscript;
        // Runs parallel to files: bold loads base_b, regular loads base and superscript loads
        // small.
        CFont* styles[] = {&bold, &regular, &superscript};
        const char* files[] = {"base_b", "base", "small"};
        for (int i = 0; i < 3; ++i)
        {
            styles[i]->setScale(c.scale);
            ASSERT_EQ(takeMessage(styles[i]->loadResource(
                          CString(CEmbeddedGraphics::fontResource(files[i]).c_str()))),
                      "");
        }
        // Two of the five style slots stay null, and measure must still succeed with them.
        const CFont* const objectStyles[5] = {&bold, nullptr, nullptr, &regular, &superscript};
        CFontLineMetrics metrics;
        ASSERT_TRUE(CFontLineMetrics::measure(objectStyles, 5, &regular, c.scale, metrics));
        EXPECT_EQ(metrics.lineHeight, c.lineHeight);
        EXPECT_EQ(metrics.lineGap, c.lineGap);
        EXPECT_EQ(metrics.ascent, c.ascent);

        for (const CFont* font : {&regular, &bold})
        {
            // The line box: from the pen's start to its end, from the line's
            // top (lineHeight above the baseline) to the next line's top.
            const std::vector<uint32_t> codes = line(*font);
            int32_t width = 0;
            for (const uint32_t code : codes)
                width += int32_t(font->advance(code));
            // The margin gives stray ink room to land where the scan can see it. At scale 1 the
            // baseline is 20 + 14 = 34, the box covers rows 20 to 36, and the bitmap is 14 + 3 +
            // 40 = 57 rows high.
            const int32_t margin = 20, left = margin, baseline = margin + metrics.lineHeight;
            CLinearBitmap bitmap;
            ASSERT_EQ(takeMessage(bitmap.resize(width + 2 * margin, metrics.lineHeight + metrics.lineGap + 2 * margin)),
                      "");
            // Everything is set to zero first, so any nonzero colour byte found later was drawn.
            for (int32_t y = 0; y < bitmap.height(); ++y)
                for (int32_t x = 0; x < bitmap.width(); ++x)
                    for (int i = 0; i < 4; ++i)
                        bitmap.pixel(x, y)[i] = 0;
            const CPixelRect all{0, 0, bitmap.width(), bitmap.height()};
            int32_t pen = left;
            for (const uint32_t code : codes)
            {
                // The clip rectangle is the whole bitmap, margins included; clipping to the line
                // box would hide the very overflow this test looks for.
                bitmap.drawImageLayer(*font->glyph(code), pen, baseline, all, ink, 1.0, false);
                pen += int32_t(font->advance(code));
            }
            int32_t inked = 0, outside = 0;
            for (int32_t y = 0; y < bitmap.height(); ++y)
                for (int32_t x = 0; x < bitmap.width(); ++x)
                    if (bitmap.pixel(x, y)[0] || bitmap.pixel(x, y)[1] || bitmap.pixel(x, y)[2])
                    {
                        ++inked;
                        const bool inside = x >= left && x < left + width && y >= baseline - metrics.lineHeight &&
                                            y < baseline + metrics.lineGap;
                        if (!inside)
                            ADD_FAILURE() << "ink at " << x << ", " << y << " outside the line box" << (++outside > 5
                                                                                                           ? ""
                                                                                                           : "");
                        if (outside > 5)
                            break;
                    }
            // Without this a line that drew nothing would pass. It asks for more than one inked
            // pixel per column on average.
            EXPECT_GT(inked, width) << "the line shows";
        }
    }
}

} // namespace
} // namespace zyn
