/*
 * Checks a pixel surface that can be drawn on through its context and read directly as bytes. The
 * tests paint a pattern that encodes each pixel's own position, so a shifted, flipped or clipped
 * copy shows in the values read back. Access to the pixels after drawing goes through a flush
 * first.
 */
#include "Platform/CBitmapSurface.h"
#include "Platform/CSystemError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace zyn {
namespace {

using Step = CBitmapSurface::Step;

void create(CBitmapSurface& surface, int32_t width, int32_t height)
{
    // Starts at a value other than success, so the check below proves that create wrote it. A
    // failed ASSERT leaves only this helper, and the calling test goes on.
    uint32_t code = 1;
    ASSERT_EQ(surface.create(width, height, code), Step::kNone);
    EXPECT_EQ(code, CSystemError::kSuccess);
}

// Blue = column, green = row, red = tag.
void paint(CBitmapSurface& surface, uint8_t tag)
{
    // A target may have been drawn on by an earlier blit; that drawing has to be finished before
    // the bytes are written directly.
    surface.flush();
    for (int32_t y = 0; y < surface.height(); ++y) {
        for (int32_t x = 0; x < surface.width(); ++x) {
            // Four bytes per pixel and no padding between rows: in a surface 3 wide, pixel (2, 1)
            // starts at byte (1 * 3 + 2) * 4 = 20.
            uint8_t* p = surface.pixels() + (y * surface.width() + x) * 4;
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = tag;
            p[3] = 0;
        }
    }
}

// The colour bytes of a pixel as a text, for readable failures.
std::string at(const CBitmapSurface& surface, int32_t x, int32_t y)
{
    const uint8_t* p = surface.pixels() + (y * surface.width() + x) * 4;
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

TEST(CBitmapSurfaceTest, CreatesTopDownRowsWithoutGaps)
{
    CBitmapSurface surface;
    EXPECT_TRUE(surface.isEmpty());
    EXPECT_EQ(surface.context(), nullptr);
    create(surface, 3, 2);
    ASSERT_FALSE(surface.isEmpty());
    EXPECT_NE(surface.context(), nullptr);
    EXPECT_EQ(surface.width(), 3);
    EXPECT_EQ(surface.height(), 2);
    paint(surface, 9);
    EXPECT_EQ(at(surface, 2, 1), "2,1,9");
    surface.release();
    EXPECT_TRUE(surface.isEmpty());
    EXPECT_EQ(surface.context(), nullptr);
    EXPECT_EQ(surface.width(), 0);
}

TEST(CBitmapSurfaceTest, BlitCopiesTheWholeSurfaceToTheTargetPosition)
{
    CBitmapSurface source, target;
    create(source, 3, 2);
    create(target, 5, 4);
    paint(source, 200);
    struct Case
    {
        int32_t x, y;
    };
    // In turn: fully inside; cut at the right edge, with only source columns 0 and 1 visible; cut
    // at the top left, where source pixel (1, 1) lands on (0, 0); and wholly outside, which must
    // change nothing.
    const Case cases[] = {{1, 1}, {3, 2}, {-1, -1}, {5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // Repainted for each case so that no pixels of the previous blit remain. Red 7 marks the
        // target and 200 the source.
        paint(target, 7);
        source.blit(target.context(), c.x, c.y);
        target.flush();
        for (int32_t y = 0; y < 4; ++y) {
            for (int32_t x = 0; x < 5; ++x) {
                const bool inside = x >= c.x && x < c.x + 3 && y >= c.y && y < c.y + 2;
                const std::string expected = inside ? std::to_string(x - c.x) + "," + std::to_string(y - c.y) + ",200"
                                                    : std::to_string(x) + "," + std::to_string(y) + ",7";
                EXPECT_EQ(at(target, x, y), expected) << "at " << x << ", " << y;
            }
        }
    }
}

TEST(CBitmapSurfaceTest, RefusedSizesLeaveTheSurfaceEmpty)
{
    struct Case
    {
        int32_t width, height;
        uint32_t code;
    };
    // The last two sizes are positive but too large: at 4 bytes per pixel, 70000 x 70000 takes
    // 19,600,000,000 bytes, more than 32 bits can count.
    const Case cases[] = {
        {0, 4, CSystemError::kInvalidParameter},
        {4, -1, CSystemError::kInvalidParameter},
        {70000, 70000, CSystemError::kNotEnoughMemory},
        {0x7FFFFFFF, 1, CSystemError::kNotEnoughMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        CBitmapSurface surface;
        // Starts from a working surface, so the checks below show that a refused create also drops
        // the old one.
        create(surface, 2, 2);
        uint32_t code = 0;
        EXPECT_EQ(surface.create(c.width, c.height, code), Step::kCreateSection);
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(surface.isEmpty());
        EXPECT_EQ(surface.context(), nullptr);
    }
}

} // namespace
} // namespace zyn
