/*
 * Checks a font read from a hand-built stream, its lookup by character code, and the line metrics
 * taken over several styles. The stream nests a glyph set inside the font, each with its own
 * version, and the metrics come after the set. A glyph's index is its character code, so lookups
 * and the image count both depend on the codes read.
 */
#include "Other/CFont.h"
#include "Other/CFontLineMetrics.h"

#include "Tests/Other/CGfxTestSupport.h"
#include "Tests/Other/CImageTestFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

void addGlyph(CByteBuilder& b, uint32_t code, double advance)
{
    SVariantRecord glyph = opaqueVariant(1.0, 3, 4, 1);
    glyph.advance = advance;
    glyph.offsetY = -4;
    b.u32(code).u32(1);
    addLayerRecord(b, 0, 1, {glyph});
}

// Glyphs for 31 (below the first code), 65 and 8710, then the metrics.
Bytes fixtureFont(uint32_t innerVersion)
{
    CByteBuilder b;
    b.u32(1).u32(innerVersion);
    // An inner version other than 1 leaves out the count and the glyphs, so the metrics follow the
    // version directly.
    if (innerVersion == 1) {
        b.u32(0).u32(3);
        addGlyph(b, 31, 2.0);
        addGlyph(b, 65, 9.0);
        addGlyph(b, 8710, 11.0);
    }
    b.u32(14).u32(3).u32(uint32_t(-1));
    return b.bytes;
}

TEST(CFontTest, GlyphsAreImagesAtTheirCodesFromThirtyTwoOn)
{
    const Bytes bytes = fixtureFont(1);
    CFont font;
    font.setScale(1.0);
    ASSERT_EQ(readInto(font, bytes, true), "");
    // Highest code plus one; codes without a glyph still take up an index.
    EXPECT_EQ(font.imageCount(), 8711);
    EXPECT_EQ(font.lineHeight(), 14);
    EXPECT_EQ(font.lineGap(), 3);
    EXPECT_EQ(font.capTop(), -1);

    struct Case
    {
        uint32_t code;
        bool hasGlyph;
        double advance;
    };
    // Code 31 gives no glyph, yet the stream written back below still matches, so its image has to
    // stay in the set. 0xFFFFFFFF would be -1 as a signed index and must give null as well.
    const Case cases[] = {{31, false, 0.0}, {32, false, 0.0}, {65, true, 9.0}, {127, false, 0.0},
                          {8710, true, 11.0}, {8711, false, 0.0}, {0xFFFFFFFF, false, 0.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(font.glyph(c.code) != nullptr, c.hasGlyph);
        EXPECT_EQ(font.advance(c.code), c.advance);
    }
    EXPECT_EQ(font.glyph(65)->offsetY(), -4);
    // Written back, the font is the same stream.
    EXPECT_EQ(writtenBytes(font), bytes);
}

TEST(CFontTest, VersionsOtherThanOne)
{
    CByteBuilder outer;
    // A complete version 1 font follows the outer version 2, yet none of it may be taken.
    outer.u32(2).raw(fixtureFont(1));
    CFont font;
    EXPECT_EQ(readInto(font, outer.bytes, true), "");
    EXPECT_EQ(font.fontReadVersion(), 2u);
    EXPECT_EQ(font.imageCount(), 0);
    EXPECT_EQ(font.lineHeight(), 0);

    // An inner set of another version holds no glyphs; the metrics follow.
    const Bytes innerBytes = fixtureFont(2);
    CFont inner;
    EXPECT_EQ(readInto(inner, innerBytes, true), "");
    EXPECT_EQ(inner.imageCount(), 0);
    EXPECT_EQ(inner.lineHeight(), 14);
    EXPECT_EQ(inner.lineGap(), 3);
    EXPECT_EQ(inner.capTop(), -1);
}

TEST(CFontTest, LineMetricsTakeTheLargestRoundedValuesOverTheStyles)
{
    CFont base, title, titleBold;
    base.setMetrics(14, 3, 3);
    title.setMetrics(16, 5, 4);
    titleBold.setMetrics(17, 5, 5);
    const CFont* baseStyles[5] = {&base, nullptr, nullptr, &base, nullptr};
    const CFont* titleStyles[5] = {&titleBold, nullptr, nullptr, &title, nullptr};

    struct Case
    {
        const char* label;
        const CFont* const* fonts;
        double scale;
        int32_t lineHeight, lineGap, ascent;
    };
    // The ascent is the rounded line height less the rounded third metric: at 1.25 the bold title
    // gives 21 - 6 = 15 and the regular one 20 - 5 = 15.
    const Case cases[] = {
        {"base 1.0", baseStyles, 1.0, 14, 3, 11},
        {"base 1.25", baseStyles, 1.25, 18, 4, 14}, // R(17.5) = 18, R(3.75) = 4
        {"base 0.8", baseStyles, 0.8, 11, 2, 9},   // R(11.2), R(2.4)
        {"title 1.0", titleStyles, 1.0, 17, 5, 12},
        {"title 1.25", titleStyles, 1.25, 21, 6, 15}, // bold R(21.25) - R(6.25), regular 20 - R(5)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CFontLineMetrics m;
        ASSERT_TRUE(CFontLineMetrics::measure(c.fonts, 5, c.fonts[3], c.scale, m));
        EXPECT_EQ(m.lineHeight, c.lineHeight);
        EXPECT_EQ(m.lineGap, c.lineGap);
        EXPECT_EQ(m.ascent, c.ascent);
    }
    // With no font at all there is nothing to measure, and the result must be false.
    const CFont* none[5] = {};
    CFontLineMetrics m;
    EXPECT_FALSE(CFontLineMetrics::measure(none, 5, nullptr, 1.0, m));
}

} // namespace
} // namespace zyn
