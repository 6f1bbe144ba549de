/*
 * Parses the image sets embedded in the test program and compares them with expectations written
 * out by hand. The table from cases() drives the first test, which turns each row into a resource
 * name, reads that set through readEmbeddedImageSet and checks range names, image indexes, layers,
 * scale keys and pixel sizes. Two smaller tests read single sets again to check the drawing
 * offsets, which the table does not hold. A change to the artwork may need matching edits in the
 * table, in expectedColors and in the branches the first test takes by set name.
 */
#include "Tests/GraphicsData/CEmbeddedResource.h"
#include "Tools/gfxcommon/CGfxReader.h"
#include "Tools/gfxcommon/CImageSetFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zyn {
namespace {

using Ranges = std::map<std::string, std::pair<uint32_t, uint32_t>>;
using Size = std::pair<uint32_t, uint32_t>;

// One row of the expectation table. The size callback may return no value for an index, and the
// size check is then skipped for that image while all the other checks still apply.
struct SetCase
{
    // Becomes the file name of the set and also selects the special cases for screenshots,
    // buttonab, palicon and button.
    const char* name;
    Ranges ranges;
    std::vector<std::pair<uint32_t, uint32_t>> indexes; // first-last spans
    // Compared with every layer of every image in the set, so a set cannot mix pixel formats.
    uint32_t bytesPerPixel;
    // The first layer's nominal size at scale 1 where it is given.
    std::function<std::optional<Size>(uint32_t index)> size;
};

std::optional<Size> none(uint32_t)
{
    return std::nullopt;
}

// The same size for every index. The lambda captures w and h by value because it outlives this
// call.
std::function<std::optional<Size>(uint32_t)> all(uint32_t w, uint32_t h)
{
    return [w, h](uint32_t) { return std::optional<Size>(Size{w, h}); };
}

// Frame pieces of a range starting at first: bottom, left, right and top
// edge, then the four corners.
std::optional<Size> framePiece(uint32_t index, uint32_t first)
{
    // The subtraction is unsigned, so an index below first would wrap to a huge number and come
    // out as a 20 by 20 corner. Callers must pass the start of the frame that the index belongs
    // to.
    const uint32_t piece = index - first;
    if (piece == 0 || piece == 3)
        return Size{60, 20};
    if (piece == 1 || piece == 2)
        return Size{20, 60};
    return Size{20, 20};
}

Ranges frameRanges()
{
    return {{"", {1, 8}}};
}

// A range may cover indexes that have no image: groupcaption names 1 to 8 but holds only images 4,
// 7 and 8. Two names may also share one range, as Active and Pushed do in buttonab.
std::vector<SetCase> cases()
{
    // For sets with a single frame starting at 1. The rows of button and buttonreal have frames
    // starting at 1, 11 and 21 and derive the start as index / 10 * 10 + 1: index 23 gives 21, so
    // piece 2, which is 20 by 60. Images of button above 28 have no expected size.
    const auto frames = [](uint32_t index) { return framePiece(index, 1); };
    return {
        {"autoscroll", {{"Left", {1, 1}}, {"Right", {2, 2}}}, {{1, 2}}, 2, all(11, 13)},
        {"button",
         {{"", {1, 8}},           {"Pushed", {11, 18}},     {"Active", {21, 28}},       {"Lamp", {30, 30}},
          {"LampOff", {31, 31}},  {"Arrow", {32, 32}},      {"ArrowSm", {33, 33}},      {"ArrowUp", {34, 34}},
          {"ArrowUpDn", {35, 35}}, {"ArrowRight", {36, 36}}, {"ArrowLeft", {37, 37}},   {"IconLMB", {40, 40}},
          {"IconLMBD", {41, 41}}, {"IconRMB", {42, 42}},    {"IconRMBD", {43, 43}},     {"IconWheel", {44, 44}},
          {"IconCTRL", {50, 50}}, {"IconCMD", {51, 51}},    {"HR", {60, 60}},           {"DynListArrow", {70, 70}},
          {"DynListCircle", {71, 71}}, {"Color", {80, 80}}},
         {{1, 8}, {11, 18}, {21, 28}, {30, 37}, {40, 44}, {50, 51}, {60, 60}, {70, 71}, {80, 80}},
         2,
         [](uint32_t index) { return index <= 28 ? framePiece(index, index / 10 * 10 + 1) : std::nullopt; }},
        {"buttonab", {{"", {1, 1}}, {"B", {2, 2}}, {"Active", {3, 3}}, {"Pushed", {3, 3}}}, {{1, 3}}, 2, all(46, 24)},
        {"buttonreal", {{"", {1, 8}}, {"Pushed", {11, 18}}, {"Active", {21, 28}}}, {{1, 8}, {11, 18}, {21, 28}}, 2,
         [](uint32_t index) { return framePiece(index, index / 10 * 10 + 1); }},
        {"checkbox", {{"", {1, 1}}, {"Active", {1, 1}}, {"Tick", {2, 2}}, {"Pushed", {3, 3}}}, {{1, 3}}, 2, all(24, 24)},
        {"close", {{"", {1, 1}}, {"Pushed", {2, 2}}}, {{1, 2}}, 2, all(24, 24)},
        {"csurface", {}, {{0, 3}, {10, 13}, {20, 23}, {30, 33}, {40, 43}, {50, 53}, {60, 63}, {70, 73}, {100, 105},
                          {200, 205}},
         2,
         [](uint32_t index) -> std::optional<Size> {
             // Markers: one pixel wider for +1 and +3, taller for +2 and +3.
             const uint32_t v = index % 10, dx = v & 1, dy = v >> 1;
             // The last digit carries the two enlargements as bits: index 3 has dx 1 and dy 1 and
             // is 21 by 21, while index 32 has dx 0 and dy 1 and is 30 by 31.
             if (index <= 3)
                 return Size{20 + dx, 20 + dy};
             if (index >= 30 && index <= 33)
                 return Size{30 + dx, 30 + dy};
             if (index == 50)
                 return Size{53, 2};
             if (index == 60)
                 return Size{2, 53};
             if (index == 100)
                 return Size{25, 40};
             if (index == 200)
                 return Size{40, 25};
             return std::nullopt;
         }},
        {"editbox", frameRanges(), {{1, 8}}, 2, frames},
        {"frame", frameRanges(), {{1, 8}}, 2, frames},
        {"globallight", {{"", {1, 1}}}, {{1, 1}}, 2, all(600, 600)},
        {"groupcaption", {{"", {1, 8}}, {"Pushed", {1, 8}}}, {{4, 4}, {7, 8}}, 2, none},
        {"history", {{"", {1, 3}}, {"Active", {4, 6}}, {"Pushed", {4, 6}}}, {{1, 6}}, 2, all(24, 24)},
        {"instancename", frameRanges(), {{1, 8}}, 2, frames},
        {"listoutline", {{"Arrow", {10, 10}}}, {{10, 10}}, 2, all(11, 14)},
        {"palicon", {{"", {0, 0}}, {"Active", {1, 1}}, {"Pushed", {1, 1}}}, {{0, 1}}, 2, all(40, 40)},
        {"popup", frameRanges(), {{1, 8}}, 2, frames},
        {"popup2", frameRanges(), {{1, 8}}, 2, frames},
        {"ruler", {{"", {0, 23}}}, {{0, 23}}, 2, all(40, 40)},
        {"screenshots", {}, {{1, 10}}, 4, all(180, 120)},
        {"scroller",
         {{"VBase", {0, 0}}, {"VBar", {1, 5}}, {"VButtonNext", {6, 6}}, {"VButtonPrev", {7, 7}},
          {"VButtonNextPushed", {8, 8}}, {"VButtonPrevPushed", {9, 9}}, {"HBase", {10, 10}}, {"HBar", {11, 15}},
          {"HButtonNext", {16, 16}}, {"HButtonPrev", {17, 17}}, {"HButtonNextPushed", {18, 18}},
          {"HButtonPrevPushed", {19, 19}}, {"Pan", {20, 20}}, {"PanPushed", {21, 21}}},
         {{0, 21}},
         2,
         none},
        {"shadow", frameRanges(), {{1, 8}}, 2, frames},
        {"shadowhard", frameRanges(), {{1, 8}}, 2, frames},
        {"statusbar", frameRanges(), {{1, 8}}, 2, frames},
        {"texture", {}, {{0, 0}}, 2, all(256, 256)},
        {"zynthar", {{"", {0, 0}}, {"Small", {1, 1}}}, {{0, 1}}, 4,
         [](uint32_t index) { return std::optional<Size>(index == 0 ? Size{270, 90} : Size{24, 24}); }},
    };
}

// Colour indexes of an image's layers.
std::vector<uint32_t> expectedColors(const std::string& set, uint32_t index)
{
    // The result is compared as a sequence, so the order of the layers counts as well as their
    // colours.
    if (set == "palicon")
        return {0, 1, 2, 3};
    if (set == "button" && index >= 40 && index <= 44)
        return {0, 2};
    if (set == "button" && (index == 30 || index == 31))
        return {1};
    return {0};
}

CImageSetFile readEmbeddedImageSet(const std::string& set)
{
    const std::string name = "../../../Gfx/Imagesets/" + set + ".is";
    std::string_view payload;
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one. After a failed lookup the function therefore carries on and
    // parses whatever payload holds.
    EXPECT_TRUE(CEmbeddedResource::find(name, payload)) << name;
    CGfxReader in(name, payload);
    CImageSetFile file = CImageSetFile::read(in);
    // Only meaningful after the read: it catches data left over behind the last image, which the
    // parsed result would not show.
    EXPECT_TRUE(in.atEnd()) << name << " has bytes after its last image";
    return file;
}

TEST(AuthoredImageSetTest, EverySetHasItsRangesImagesLayersColoursKeysAndSizes)
{
    const std::vector<SetCase> sets = cases();
    // Keeps a row from being dropped unnoticed. Adding a set means raising this number too.
    ASSERT_EQ(sets.size(), 25u);
    for (const SetCase& c : sets)
    {
        SCOPED_TRACE(c.name);
        const CImageSetFile file = readEmbeddedImageSet(c.name);
        if (std::string(c.name) == "screenshots")
        {
            // The range names of this set are not fixed here, so its row leaves ranges empty. Ten
            // ranges of one image each that together cover 1 to 10 must match the images one to
            // one.
            EXPECT_EQ(file.ranges.size(), 10u);
            std::set<uint32_t> covered;
            for (const auto& [name, range] : file.ranges)
            {
                EXPECT_EQ(range.first, range.last) << name;
                covered.insert(range.first);
            }
            EXPECT_EQ(covered, (std::set<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        }
        else
        {
            Ranges ranges;
            for (const auto& [name, range] : file.ranges)
                ranges[name] = {range.first, range.last};
            EXPECT_EQ(ranges, c.ranges);
        }
        // The spans are expanded to single indexes, so a missing image and a surplus one both show
        // up in the comparison.
        std::set<uint32_t> expectedIndexes, indexes;
        for (const auto& [first, last] : c.indexes)
            for (uint32_t i = first; i <= last; ++i)
                expectedIndexes.insert(i);
        for (const auto& [index, layers] : file.images)
            indexes.insert(index);
        EXPECT_EQ(indexes, expectedIndexes);

        // The plug-in pictures are drawn for scale 1 only: the settings
        // window shows them at their own size at every scale.
        const std::vector<double> keys =
            std::string(c.name) == "screenshots" ? std::vector<double>{1.0} : std::vector<double>{0.8, 1.0, 1.25};
        for (const auto& [index, layers] : file.images)
        {
            SCOPED_TRACE("image " + std::to_string(index));
            std::vector<uint32_t> colors;
            for (const CImageSetFile::Layer& layer : layers)
            {
                colors.push_back(layer.colorIndex);
                EXPECT_EQ(layer.bytesPerPixel, c.bytesPerPixel);
                // The variants must come in ascending key order, and the keys are compared
                // exactly, without a tolerance.
                std::vector<double> layerKeys;
                for (const CImageSetFile::Variant& variant : layer.variants)
                    layerKeys.push_back(variant.key);
                EXPECT_EQ(layerKeys, keys);
            }
            // Images of this set may have one layer or two, so only the number is checked and not
            // the colour indexes.
            if (std::string(c.name) == "buttonab")
            {
                EXPECT_TRUE(colors.size() == 1 || colors.size() == 2);
            }
            else
                EXPECT_EQ(colors, expectedColors(c.name, index));
            // Needed before layers[0] is touched below. A failed ASSERT leaves the whole test, so
            // the sets after this one go unchecked in that run.
            ASSERT_FALSE(layers.empty());
            // Points into file, which lives until the end of this pass of the outer loop.
            const CImageSetFile::Variant* atOne = nullptr;
            for (const CImageSetFile::Variant& variant : layers[0].variants)
                if (variant.key == 1.0)
                    atOne = &variant;
            ASSERT_TRUE(atOne);
            if (const std::optional<Size> size = c.size(index))
            {
                EXPECT_EQ(Size(atOne->width, atOne->height), *size);
            }
        }
    }
}

TEST(AuthoredImageSetTest, RulerTicksAreSquaresAnchoredAtTheirCentreAtEveryScale)
{
    const CImageSetFile file = readEmbeddedImageSet("ruler");
    // The side is 40 times the scale, and all three sides are even, so halving them loses nothing:
    // 50 gives an offset of -25. A variant with any other key makes at() throw, which fails the
    // test.
    const std::map<double, int32_t> sides = {{0.8, 32}, {1.0, 40}, {1.25, 50}};
    for (const auto& [index, layers] : file.images)
        for (const CImageSetFile::Variant& variant : layers.at(0).variants)
        {
            SCOPED_TRACE("image " + std::to_string(index) + " at " + std::to_string(variant.key));
            const int32_t side = sides.at(variant.key);
            EXPECT_EQ(variant.width, static_cast<uint32_t>(side));
            EXPECT_EQ(variant.height, static_cast<uint32_t>(side));
            EXPECT_EQ(variant.offsetX, -side / 2);
            EXPECT_EQ(variant.offsetY, -side / 2);
        }
}

TEST(AuthoredImageSetTest, SliderTracksAre480PixelsLongAndHangFromTheirStart)
{
    const CImageSetFile file = readEmbeddedImageSet("csurface");
    // The flag tells which axis is the long one: image 103 is measured by height and offsetY,
    // image 203 by width and offsetX. Other scales are passed over.
    for (const auto& [index, along] : std::vector<std::pair<uint32_t, bool>>{{103, true}, {203, false}})
        for (const CImageSetFile::Variant& variant : file.images.at(index).at(0).variants)
            if (variant.key == 1.0)
            {
                EXPECT_EQ(along ? variant.height : variant.width, 480u) << index;
                EXPECT_EQ(along ? variant.offsetY : variant.offsetX, 0) << index;
            }
}

} // namespace
} // namespace zyn
