/*
 * Reads the embedded brush set through CBrushSetFile and compares it with a table of widths, stamp
 * sizes and hot spots at three scales. It then checks the amount of stamp data and how strong its
 * pixels are.
 */
#include "Tests/GraphicsData/CEmbeddedResource.h"
#include "Tools/gfxcommon/CBrushSetFile.h"
#include "Tools/gfxcommon/CGfxReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zyn {
namespace {

TEST(AuthoredBrushSetTest, FourBrushesOfTheGivenWidthsStampSizesAndHotSpotsInAFileOfTheFormatsSize)
{
    const std::string name = "../../../Gfx/Brushes/brushes.bs";
    std::string_view payload;
    ASSERT_TRUE(CEmbeddedResource::find(name, payload));
    EXPECT_EQ(payload.size(), 73576u);
    CGfxReader in(name, payload);
    const CBrushSetFile set = CBrushSetFile::read(in);

    // The rows follow from width * key: the hot spot is half of it plus 0.5, and the stamp size is
    // it rounded up plus 2. Width 2.5 at key 1.25 gives 3.125, so hot spot 2.0625 and size 6.
    const struct
    {
        double width;
        uint32_t sizes[3];
        double hotSpots[3];
    } brushes[] = {
        {0, {2, 2, 2}, {0.5, 0.5, 0.5}},
        {1.48, {4, 4, 4}, {1.092, 1.24, 1.425}},
        {2.5, {4, 5, 6}, {1.5, 1.75, 2.0625}},
        {4.5, {6, 7, 8}, {2.3, 2.75, 3.3125}},
    };
    const double keys[3] = {0.8, 1.0, 1.25};
    // Stops the test on a wrong count, since the loop below indexes the brushes directly.
    ASSERT_EQ(set.brushes.size(), 4u);
    for (size_t b = 0; b < 4; ++b)
    {
        SCOPED_TRACE("brush " + std::to_string(b));
        const CBrushSetFile::Brush& brush = set.brushes[b];
        EXPECT_EQ(brush.width, brushes[b].width);
        EXPECT_EQ(brush.subpixelBits, 4u);
        ASSERT_EQ(brush.variants.size(), 3u);
        for (size_t v = 0; v < 3; ++v)
        {
            const CBrushSetFile::Variant& variant = brush.variants[v];
            EXPECT_EQ(variant.key, keys[v]);
            EXPECT_EQ(variant.stampSize, brushes[b].sizes[v]);
            EXPECT_EQ(variant.hotSpot, brushes[b].hotSpots[v]);
            // Four subpixel bits give 16 positions on each axis, so 256 stamps of one byte a
            // pixel. Over all variants that is 256 * 286 = 73216 of the file's 73576 bytes.
            EXPECT_EQ(variant.stamps.size(), 256u * variant.stampSize * variant.stampSize);
            if (brush.width == 0)
                EXPECT_EQ(variant.stamps.find_first_not_of('\0'), std::string::npos);
            else
            {
                // Every disc is wider than a pixel: some pixel is nearly or fully covered.
                unsigned char strongest = 0;
                // Plain char may be signed, and a full 255 would then compare as -1; the cast
                // prevents that.
                for (const char c : variant.stamps)
                    strongest = std::max(strongest, static_cast<unsigned char>(c));
                EXPECT_GT(strongest, 200);
            }
        }
    }
}

} // namespace
} // namespace zyn
