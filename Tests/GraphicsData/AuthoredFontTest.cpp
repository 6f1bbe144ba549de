#include "Tests/GraphicsData/CEmbeddedResource.h"
#include "Tools/gfxcommon/CFontFile.h"
#include "Tools/gfxcommon/CGfxReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace zyn {
namespace {

std::vector<uint32_t> expectedCodes()
{
    std::vector<uint32_t> codes;
    for (uint32_t c = 32; c <= 126; ++c)
        codes.push_back(c);
    for (const uint32_t c : {161u, 170u, 181u, 183u, 186u, 191u})
        codes.push_back(c);
    for (uint32_t c = 192; c <= 255; ++c)
        if (c != 215 && c != 247)
            codes.push_back(c);
    for (const uint32_t c : {305u, 321u, 322u, 338u, 339u, 352u, 353u, 376u, 381u, 382u, 402u, 731u, 915u, 920u, 931u,
                             934u, 937u, 945u, 948u, 949u, 956u, 960u, 963u, 964u, 966u, 8710u})
        codes.push_back(c);
    return codes;
}

struct Metrics
{
    int32_t lineHeight, lineGap, capTop;
};

const std::map<std::string, Metrics> kFonts = {
    {"base", {14, 3, 3}},     {"base_b", {14, 3, 3}},     {"micro", {14, 3, 2}},  {"micro_b", {14, 3, 2}},
    {"micro-sm", {11, 3, 2}}, {"micro-sm_b", {11, 3, 2}}, {"small", {10, 3, 3}},  {"small_b", {10, 3, 3}},
    {"title", {16, 5, 4}},    {"title_b", {17, 5, 5}},
};

CFontFile readEmbeddedFont(const std::string& font)
{
    const std::string name = "../../../Gfx/Fonts/" + font + ".fnt";
    std::string_view payload;
    EXPECT_TRUE(CEmbeddedResource::find(name, payload)) << name;
    CGfxReader in(name, payload);
    return CFontFile::read(in);
}

long roundHalfAway(double value)
{
    return std::lround(value);
}

TEST(AuthoredFontTest, EveryFontHoldsTheGlyphsWithWholeAdvancesAndItsMetricsAndKeepsInkInsideTheLine)
{
    const std::vector<uint32_t> codes = expectedCodes();
    ASSERT_EQ(codes.size(), 189u);
    for (const auto& [font, metrics] : kFonts)
    {
        SCOPED_TRACE(font);
        const CFontFile file = readEmbeddedFont(font);
        EXPECT_EQ(file.lineHeight, metrics.lineHeight);
        EXPECT_EQ(file.lineGap, metrics.lineGap);
        EXPECT_EQ(file.capTop, metrics.capTop);
        EXPECT_TRUE(file.glyphs.ranges.empty());
        std::vector<uint32_t> stored;
        for (const auto& [code, layers] : file.glyphs.images)
        {
            stored.push_back(code);
            SCOPED_TRACE("code " + std::to_string(code));
            ASSERT_EQ(layers.size(), 1u);
            EXPECT_EQ(layers[0].colorIndex, 0u);
            EXPECT_EQ(layers[0].bytesPerPixel, 1u);
            std::vector<double> keys;
            for (const CImageSetFile::Variant& v : layers[0].variants)
            {
                keys.push_back(v.key);
                EXPECT_EQ(v.advance, std::floor(v.advance));
                EXPECT_GT(v.advance, 0.0);
                if (v.storedWidth == 0)
                    continue;
                const long above = roundHalfAway(metrics.lineHeight * v.key), below = roundHalfAway(metrics.lineGap * v.key);
                EXPECT_GE(v.offsetX, 0);
                EXPECT_LE(v.offsetX + static_cast<double>(v.storedWidth), v.advance);
                EXPECT_GE(v.offsetY, -above);
                EXPECT_LE(v.offsetY + static_cast<long>(v.storedHeight), below);
            }
            EXPECT_EQ(keys, (std::vector<double>{0.8, 1.0, 1.25}));
        }
        EXPECT_EQ(stored, codes);
    }
}

TEST(AuthoredFontTest, ACharacterInkedAtOneScaleIsInkedAtEvery)
{
    // A glyph the line has no room for must not lose its ink at one scale:
    // the underscore below the rows of a small scale once vanished there.
    for (const auto& [font, metrics] : kFonts)
    {
        const CFontFile file = readEmbeddedFont(font);
        for (const auto& [code, layers] : file.glyphs.images)
        {
            size_t inked = 0;
            for (const CImageSetFile::Variant& v : layers.at(0).variants)
                inked += v.storedWidth > 0 && v.storedHeight > 0;
            EXPECT_TRUE(inked == 0 || inked == layers.at(0).variants.size())
                << font << ": code " << code << " has ink at " << inked << " of its scales";
        }
    }
}

TEST(AuthoredFontTest, CapitalsStandOnTheBaselineAboutLineHeightMinusCapTopTall)
{
    for (const auto& [font, metrics] : kFonts)
    {
        const CFontFile file = readEmbeddedFont(font);
        for (const uint32_t code : {uint32_t{'H'}, uint32_t{'E'}})
            for (const CImageSetFile::Variant& v : file.glyphs.images.at(code).at(0).variants)
                if (v.key == 1.0)
                {
                    EXPECT_EQ(v.offsetY + static_cast<int32_t>(v.storedHeight), 0) << font;
                    EXPECT_NEAR(-v.offsetY, metrics.lineHeight - metrics.capTop, 1) << font;
                }
    }
}

TEST(AuthoredFontTest, LineMetricsOfTheFontObjectsAtEachScale)
{
    // Per font object its styles (missing ones take the regular font); the
    // text line takes the largest rounded lineHeight and lineGap and the
    // largest rounded lineHeight minus rounded capTop over them.
    const std::map<std::string, std::vector<std::string>> objects = {
        {"base", {"base", "base_b", "small"}}, {"micro", {"micro", "micro_b"}}, {"micro-sm", {"micro-sm", "micro-sm_b"}},
        {"small", {"small", "small_b"}},       {"title", {"title", "title_b"}},
    };
    const struct
    {
        const char* object;
        double scale;
        long lineHeight, lineGap, ascent;
    } cases[] = {
        {"base", 0.8, 11, 2, 9},      {"base", 1.0, 14, 3, 11},      {"base", 1.25, 18, 4, 14},
        {"micro", 0.8, 11, 2, 9},     {"micro", 1.0, 14, 3, 12},     {"micro", 1.25, 18, 4, 15},
        {"micro-sm", 0.8, 9, 2, 7},   {"micro-sm", 1.0, 11, 3, 9},   {"micro-sm", 1.25, 14, 4, 11},
        {"small", 0.8, 8, 2, 6},      {"small", 1.0, 10, 3, 7},      {"small", 1.25, 13, 4, 9},
        {"title", 0.8, 14, 4, 10},    {"title", 1.0, 17, 5, 12},     {"title", 1.25, 21, 6, 15},
    };
    std::map<std::string, CFontFile> files;
    for (const auto& [font, metrics] : kFonts)
        files.emplace(font, readEmbeddedFont(font));
    for (const auto& c : cases)
    {
        long lineHeight = 0, lineGap = 0, ascent = 0;
        for (const std::string& style : objects.at(c.object))
        {
            const CFontFile& f = files.at(style);
            lineHeight = std::max(lineHeight, roundHalfAway(f.lineHeight * c.scale));
            lineGap = std::max(lineGap, roundHalfAway(f.lineGap * c.scale));
            ascent = std::max(ascent, roundHalfAway(f.lineHeight * c.scale) - roundHalfAway(f.capTop * c.scale));
        }
        EXPECT_EQ(lineHeight, c.lineHeight) << c.object << " at " << c.scale;
        EXPECT_EQ(lineGap, c.lineGap) << c.object << " at " << c.scale;
        EXPECT_EQ(ascent, c.ascent) << c.object << " at " << c.scale;
    }
}

} // namespace
} // namespace zyn
