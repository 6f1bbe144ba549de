/*
 * Checks the bitmap whose pixels lie in a system surface, so that both software drawing and system
 * blits can use them. The device context exists just as long as the surface: it is null before the
 * first resize, after a resize to zero and after a failed one. A resize to the same size keeps the
 * surface and its pixels.
 */
#include "UI/CLinearBitmapDC.h"

#include "Tests/UI/CBitmapTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

TEST(CLinearBitmapDCTest, DrawsIntoItsSurfaceAndBlitsIt)
{
    CLinearBitmapDC tile;
    EXPECT_EQ(tile.deviceContext(), nullptr);
    makeBitmap(tile, 4, 3, Pixel{0, 0, 0, 0});
    ASSERT_NE(tile.deviceContext(), nullptr);
    // Four pixels of 4 bytes each.
    EXPECT_EQ(tile.stride(), 16);
    tile.fillRect(CPixelRect{1, 1, 2, 1}, solidColor(10, 20, 30, 1.0), 0, 1.0);

    CLinearBitmapDC screen;
    makeBitmap(screen, 6, 5, Pixel{1, 1, 1, 0});
    tile.blit(screen.deviceContext(), 2, 1);
    // Software drawing into the target after the system's copy.
    screen.fillRect(CPixelRect{0, 0, 1, 1}, solidColor(5, 5, 5, 1.0), 0, 1.0);
    // The tile lands at (2, 1), so its filled pixel (1, 1) shows up at (3, 2). Bytes are in blue,
    // green, red order, which puts red 10 at index 2 and blue 30 at index 0.
    EXPECT_EQ(pixelAt(screen, 3, 2)[2], 10);
    EXPECT_EQ(pixelAt(screen, 3, 2)[0], 30);
    EXPECT_EQ(pixelAt(screen, 2, 1)[0], 0);
    EXPECT_EQ(pixelAt(screen, 1, 1)[0], 1);
    EXPECT_EQ(pixelAt(screen, 0, 0)[0], 5);
}

TEST(CLinearBitmapDCTest, ResizeKeepsTheSameSizeAndReleasesOnEveryChange)
{
    CLinearBitmapDC tile;
    makeBitmap(tile, 8, 8, Pixel{3, 3, 3, 3});
    const uint8_t* pixels = tile.pixels();
    ASSERT_EQ(takeMessage(tile.resize(8, 8)), "");
    EXPECT_EQ(tile.pixels(), pixels);
    EXPECT_EQ(pixelAt(tile, 7, 7), (Pixel{3, 3, 3, 3}));

    // A size of zero is a valid way to empty the bitmap and gives no error.
    ASSERT_EQ(takeMessage(tile.resize(0, 8)), "");
    EXPECT_TRUE(tile.isEmpty());
    EXPECT_EQ(tile.deviceContext(), nullptr);
    EXPECT_EQ(tile.width(), 0);

    CLinearBitmap source;
    makeBitmap(source, 5, 2, Pixel{4, 5, 6, 7});
    ASSERT_EQ(takeMessage(tile.copyAllFrom(source)), "");
    EXPECT_EQ(tile.width(), 5);
    EXPECT_NE(tile.deviceContext(), nullptr);
    EXPECT_EQ(pixelsOf(tile), pixelsOf(source));
}

TEST(CLinearBitmapDCTest, AFailedSurfaceLeavesTheBitmapEmptyAndNamesTheSize)
{
    CLinearBitmapDC tile;
    makeBitmap(tile, 8, 8, Pixel{3, 3, 3, 3});
    // 70000 x 70000 pixels of 4 bytes are 19.6 billion bytes, more than 32 bits can count.
    const std::vector<std::string> lines = takeLines(tile.resize(70000, 70000));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "CreateDIBSection() error 8 (width=70000, height=70000).");
    // Only the start of the second line is compared, so the test doesn't depend on the place in
    // the source that follows it.
    EXPECT_EQ(lines[1].rfind("Sources/UI/CLinearBitmapDC(", 0), 0u);
    EXPECT_TRUE(tile.isEmpty());
    EXPECT_EQ(tile.deviceContext(), nullptr);
    EXPECT_EQ(tile.width(), 0);
    EXPECT_EQ(tile.height(), 0);

    CLinearBitmapDC negative;
    EXPECT_EQ(takeMessage(negative.resize(-1, 4)), "CreateDIBSection() error 87 (width=-1, height=4).");
    EXPECT_TRUE(negative.isEmpty());
}

} // namespace
} // namespace zyn
