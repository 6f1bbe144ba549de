/*
 * Checks the drawing operations of the bitmap in memory, byte by byte: fill, cross-fade, xor,
 * clear, copy and resize. Most tests start from a uniform bitmap, run one operation on a rectangle
 * and look at pixels inside and outside it. Pixels are blue, green, red and a fourth byte, which
 * filling and clearing leave alone while cross-fade, xor and copy treat it like the others. Fills
 * drop fractions and cross-fades round to the nearest value, so their expected bytes can't be
 * exchanged.
 */
#include "UI/CLinearBitmap.h"

#include "Other/CImageLayer.h"
#include "Tests/Other/CGfxTestSupport.h"
#include "Tests/UI/CBitmapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zyn {
namespace {

TEST(CLinearBitmapTest, FillBlendsWithWeightAlphaOver256)
{
    struct Case
    {
        const char* label;
        uint8_t d;
        uint8_t s;
        double opacity;
        double colorOpacity;
        uint8_t expected;
    };
    // The opacities give an alpha from 0 to 255, rounded, which then weighs the colour over 256.
    // Opacity 0.5 gives 127.5, so alpha 128, and 255 * 128 / 256 = 127.5 is cut to 127. Colour
    // opacity 0.25 gives alpha 64: 200 - 190 * 64 / 256 = 152.5, cut to 152. Alpha 255 has to be
    // written directly, as 255 * 255 / 256 would only reach 254.
    const Case cases[] = {
        {"opacity 0.5: alpha 128", 0, 255, 0.5, 1.0, 127},
        {"alpha 255 writes", 0, 255, 1.0, 1.0, 255},
        {"alpha 254, white over white stays", 255, 255, 254.0 / 255.0, 1.0, 255},
        {"alpha 254 over black", 0, 255, 254.0 / 255.0, 1.0, 253},
        {"colour opacity: alpha 64", 200, 10, 1.0, 0.25, 152},
        {"alpha 1", 100, 0, 0.003, 1.0, 99},
        {"alpha rounds to 0: nothing", 10, 200, 0.001, 1.0, 10},
        {"colour opacity NaN: nothing", 10, 200, 1.0, std::nan(""), 10},
        {"opacity above 1 counts as 1", 10, 200, 1.5, 1.0, 200},
    };
    // Seven pixels: a group of four and three more, each filled the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Pixel before{c.d, c.d, c.d, 0x5A};
        CLinearBitmap bitmap;
        // The fill covers columns 1 to 7 of the first row, which leaves columns 0 and 8 and the
        // second row as borders.
        makeBitmap(bitmap, 9, 2, before);
        bitmap.fillRect(CPixelRect{1, 0, 7, 1}, solidColor(c.s, c.s, c.s, c.colorOpacity), 77, c.opacity);
        for (int32_t x = 1; x < 8; ++x)
            EXPECT_EQ(pixelAt(bitmap, x, 0), (Pixel{c.expected, c.expected, c.expected, 0x5A})) << x;
        EXPECT_EQ(pixelAt(bitmap, 0, 0), before);
        EXPECT_EQ(pixelAt(bitmap, 8, 0), before);
        EXPECT_EQ(pixelAt(bitmap, 1, 1), before);
    }
}

TEST(CLinearBitmapTest, FillTakesTheRampEntryOfItsPosition)
{
    CLinearBitmap bitmap;
    makeBitmap(bitmap, 5, 1, Pixel{1, 2, 3, 4});
    bitmap.fillRect(CPixelRect{0, 0, 5, 1}, rampColor(1.0), 100, 1.0);
    // Ramp position 100 is (red 200, green 155, blue 100), seen here in blue, green, red order.
    EXPECT_EQ(pixelAt(bitmap, 0, 0), (Pixel{100, 155, 200, 4}));
    bitmap.fillRect(CPixelRect{0, 0, 5, 1}, rampColor(1.0), 0, 0.5);
    // Blue 100 -> 50, green 155 -> 205, red 200 -> 100 at weight 128/256.
    EXPECT_EQ(pixelAt(bitmap, 0, 0), (Pixel{50, 205, 100, 4}));
    EXPECT_EQ(pixelAt(bitmap, 4, 0), (Pixel{50, 205, 100, 4}));
    // Positions outside the ramp take its nearest end.
    bitmap.fillRect(CPixelRect{0, 0, 5, 1}, rampColor(1.0), 300, 1.0);
    EXPECT_EQ(pixelAt(bitmap, 0, 0), (Pixel{255, 0, 254, 4}));
    bitmap.fillRect(CPixelRect{0, 0, 5, 1}, rampColor(1.0), -5, 1.0);
    EXPECT_EQ(pixelAt(bitmap, 0, 0), (Pixel{0, 255, 0, 4}));
}

TEST(CLinearBitmapTest, CrossFadeRoundsHalvesUpOnAllFourBytes)
{
    struct Case
    {
        uint8_t d;
        uint8_t s;
        double amount;
        uint8_t expected;
    };
    // Halfway between 0 and 255 is 127.5, which gives 128 in both directions, and between 0 and 1
    // it is 0.5, which gives 1. From 0 to 3 by 0.1 is 0.3, which gives 0. Amounts above 1 count as
    // 1, and NaN leaves the target as it is.
    const Case cases[] = {
        {0, 255, 0.5, 128}, {255, 0, 0.5, 128}, {0, 1, 0.5, 1},     {1, 0, 0.5, 1},   {100, 200, 0.25, 125},
        {10, 20, 0.0, 10},  {10, 20, 1.0, 20},  {10, 20, std::nan(""), 10}, {10, 20, 2.0, 20}, {0, 3, 0.1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.d) + " to " + std::to_string(c.s) + " by " + std::to_string(c.amount));
        CLinearBitmap target, source;
        makeBitmap(target, 2, 1, Pixel{c.d, c.d, c.d, c.d});
        makeBitmap(source, 2, 1, Pixel{c.s, c.s, c.s, c.s});
        target.blendFrom(source, c.amount, CPixelRect{1, 0, 1, 1});
        EXPECT_EQ(pixelAt(target, 1, 0), (Pixel{c.expected, c.expected, c.expected, c.expected}));
        EXPECT_EQ(pixelAt(target, 0, 0), (Pixel{c.d, c.d, c.d, c.d}));
    }
    // The two bitmaps have the same number of pixels but different sizes, 2 x 1 and 1 x 2.
    // Blending then does nothing, even at the full amount.
    CLinearBitmap target, other;
    makeBitmap(target, 2, 1, Pixel{9, 9, 9, 9});
    makeBitmap(other, 1, 2, Pixel{0, 0, 0, 0});
    target.blendFrom(other, 1.0, CPixelRect{0, 0, 1, 1});
    EXPECT_EQ(pixelAt(target, 0, 0), (Pixel{9, 9, 9, 9}));
}

TEST(CLinearBitmapTest, XorFlipsTheGivenBitsAndTwiceRestores)
{
    CLinearBitmap bitmap;
    makeBitmap(bitmap, 4, 3, Pixel{0x10, 0x20, 0x30, 0x40});
    // The four bytes are different multiples of the pixel's index, so an exchanged byte or a wrong
    // pixel is noticed. The largest value is 11 * 11 = 121, which fits a byte.
    for (int32_t i = 0; i < 12; ++i)
        setPixel(bitmap, i % 4, i / 4, Pixel{uint8_t(i), uint8_t(3 * i), uint8_t(7 * i), uint8_t(11 * i)});
    const std::vector<Pixel> before = pixelsOf(bitmap);
    const CPixelRect rect{1, 1, 2, 2};
    bitmap.xorRect(rect, 255, 255, 255, 64);
    // Pixel (1, 1) has index 5 and so holds 5, 15, 35 and 55. The last argument, 64, flips the
    // blue byte, which comes first in memory.
    EXPECT_EQ(pixelAt(bitmap, 1, 1), (Pixel{uint8_t(5 ^ 64), uint8_t(15 ^ 255), uint8_t(35 ^ 255), uint8_t(55 ^ 255)}));
    EXPECT_EQ(pixelAt(bitmap, 0, 1), before[4]);
    bitmap.xorRect(rect, 255, 255, 255, 64);
    EXPECT_EQ(pixelsOf(bitmap), before);
}

// Clearing zeroes the colour bytes of the part of the rectangle inside the
// bitmap and nothing else, wherever the rectangle lies.
TEST(CLinearBitmapTest, ClearZeroesOnlyTheRectangleInsideTheBitmap)
{
    struct Case
    {
        const char* label;
        CPixelRect rect;
        int32_t x0, y0, x1, y1; // the cleared pixels, x0..x1-1, y0..y1-1
    };
    // The corner case covers x from -2 to 0 and y from -5 to 0, so only pixel (0, 0) is left. With
    // INT32_MAX as the size, the clipping has to work without overflow. For the cases that clear
    // nothing, the expected range is empty.
    const Case cases[] = {
        {"inside", {1, 1, 2, 1}, 1, 1, 3, 2},
        {"over the top-left corner", {-2, -5, 3, 6}, 0, 0, 1, 1},
        {"past the bottom-right corner", {3, 2, 100, 100}, 3, 2, 4, 3},
        {"all of it and more", {-1, -1, INT32_MAX, INT32_MAX}, 0, 0, 4, 3},
        {"outside", {4, 0, 2, 2}, 0, 0, 0, 0},
        {"empty", {1, 1, 0, 2}, 0, 0, 0, 0},
        {"negative size", {2, 2, -3, -3}, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CLinearBitmap bitmap;
        makeBitmap(bitmap, 4, 3, Pixel{0x10, 0x20, 0x30, 0x40});
        bitmap.clearRect(c.rect);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                const bool cleared = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                EXPECT_EQ(pixelAt(bitmap, x, y), cleared ? (Pixel{0, 0, 0, 0x40}) : (Pixel{0x10, 0x20, 0x30, 0x40}))
                    << x << "," << y;
            }
    }
}

// Gives its own resize an error, like a bitmap whose pixels cannot be had.
class CFailingBitmap : public CLinearBitmap
{
public:
    CError* resize(int32_t, int32_t) override
    {
        return CError::add(nullptr, ZYN_HERE, CString(), "@zynstr_Test_resize No pixels.");
    }
};

TEST(CLinearBitmapTest, CopiesTakeTheSourceSizeAndReportAFailedResize)
{
    CLinearBitmap source;
    makeBitmap(source, 3, 2, Pixel{1, 2, 3, 4});
    setPixel(source, 2, 1, Pixel{9, 8, 7, 6});

    CLinearBitmap all;
    ASSERT_EQ(takeMessage(all.copyAllFrom(source)), "");
    EXPECT_EQ(pixelsOf(all), pixelsOf(source));

    CLinearBitmap part;
    // It already has the size of the source, so the resize inside copyFrom keeps its pixels, and
    // those outside the copied rectangle stay 0.
    makeBitmap(part, 3, 2, Pixel{0, 0, 0, 0});
    ASSERT_EQ(takeMessage(part.copyFrom(source, CPixelRect{1, 1, 2, 1})), "");
    EXPECT_EQ(pixelAt(part, 2, 1), (Pixel{9, 8, 7, 6}));
    EXPECT_EQ(pixelAt(part, 1, 1), (Pixel{1, 2, 3, 4}));
    EXPECT_EQ(pixelAt(part, 1, 0), (Pixel{0, 0, 0, 0}));

    CFailingBitmap failing;
    // The resize error has to stay the first line, with at least one more line after it, and no
    // pixels may be touched after the failure.
    const std::vector<std::string> lines = takeLines(failing.copyAllFrom(source));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "No pixels.");
    EXPECT_EQ(failing.pixels(), nullptr);
    EXPECT_EQ(takeMessage(failing.copyFrom(source, CPixelRect{0, 0, 1, 1})), "No pixels.");
}

TEST(CLinearBitmapTest, ResizeKeepsTheSameSizeEmptiesAtZeroAndReportsWhatItCannotAllocate)
{
    CLinearBitmap bitmap;
    makeBitmap(bitmap, 4, 4, Pixel{7, 7, 7, 7});
    const uint8_t* pixels = bitmap.pixels();
    ASSERT_EQ(takeMessage(bitmap.resize(4, 4)), "");
    // The same address shows that nothing was allocated again, so pointers to the pixels stay
    // valid across such a call.
    EXPECT_EQ(bitmap.pixels(), pixels);
    EXPECT_EQ(pixelAt(bitmap, 3, 3), (Pixel{7, 7, 7, 7}));

    struct Case
    {
        int32_t width, height;
        const char* message;
    };
    // A zero in either direction empties the bitmap without an error. 70000 x 70000 pixels need
    // 19.6 billion bytes, more than 32 bits can count, so a product cut to 32 bits would look like
    // a possible size.
    const Case cases[] = {
        {0, 5, ""},
        {5, 0, ""},
        {70000, 70000, "Unable to allocate a bitmap of 70000 x 70000 pixels."},
        {-3, 2, "Unable to allocate a bitmap of -3 x 2 pixels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // Filled again for each case, so that the empty state below comes from this resize and not
        // from the one before.
        makeBitmap(bitmap, 4, 4, Pixel{7, 7, 7, 7});
        EXPECT_EQ(takeMessage(bitmap.resize(c.width, c.height)), c.message);
        EXPECT_TRUE(bitmap.isEmpty());
        EXPECT_EQ(bitmap.width(), 0);
        EXPECT_EQ(bitmap.height(), 0);
        EXPECT_EQ(bitmap.stride(), 0);
    }
}

} // namespace
} // namespace zyn
