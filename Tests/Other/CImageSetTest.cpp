/*
 * Checks how an image set is read from a byte stream and written back. The tests lay out streams
 * by hand, read them through readInto, lent or copied, and then look at slots, ranges and error
 * text. Where images are read, the scale is set first, since it decides which of a layer's
 * variants is kept. Widths tell images apart and row counts tell variants apart.
 */
#include "Other/CImageSet.h"

#include "Tests/Core/CObjectTestSupport.h"
#include "Tests/Other/CGfxTestSupport.h"
#include "Tests/Other/CImageTestFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

// Both variants share the width, but the one for 0.8 has 1 row and the one for 1.0 has 2, so
// storedHeight tells which was kept.
void addImageRecord(CByteBuilder& b, uint32_t index, int32_t width)
{
    b.u32(index).u32(1);
    addLayerRecord(b, 0, 2, {opaqueVariant(0.8, width, 1, 2), opaqueVariant(1.0, width, 2, 2)});
}

// Ranges "" 1-2 and "Pushed" 40-40 (given twice, the later wins); images 1,
// 2 and 40, told apart by their widths.
Bytes imageSetFixture()
{
    CByteBuilder b;
    b.u32(1).u32(3).str("Pushed").u32(5).u32(6).str("").u32(1).u32(2).str("Pushed").u32(40).u32(40);
    b.u32(3);
    // Image 40 comes before 1 and 2, so lower indexes must land below a slot already taken.
    addImageRecord(b, 40, 3);
    addImageRecord(b, 1, 1);
    addImageRecord(b, 2, 2);
    return b.bytes;
}

TEST(CImageSetTest, ImagesLandAtTheirIndexesWithHolesBetween)
{
    const Bytes bytes = imageSetFixture();
    CImageSet set;
    set.setScale(1.0);
    ASSERT_EQ(readInto(set, bytes, true), "");
    // The count is the highest index plus one, 40 + 1, not the three images stored.
    EXPECT_EQ(set.imageCount(), 41);
    for (int32_t i : {-1, 0, 3, 39, 41, 1000})
        EXPECT_EQ(set.image(i), nullptr) << i;
    for (int32_t i : {1, 2}) {
        ASSERT_NE(set.image(i), nullptr);
        ASSERT_EQ(set.image(i)->layerCount(), 1);
        EXPECT_EQ(set.image(i)->layer(0)->width(), i);
        EXPECT_EQ(set.image(i)->layer(0)->storedHeight(), 2);
    }
    ASSERT_EQ(set.ranges().count(), 2);
    ASSERT_NE(set.findRange("Pushed"), nullptr);
    EXPECT_EQ(set.findRange("Pushed")->first, 40u);
    EXPECT_EQ(set.findRange("")->last, 2u);
    EXPECT_EQ(set.findRange("pushed"), nullptr);
}

TEST(CImageSetTest, WriteGivesRangesInNameOrderAndImagesInIndexOrder)
{
    const Bytes bytes = imageSetFixture();
    CImageSet set;
    set.setScale(0.8);
    ASSERT_EQ(readInto(set, bytes, false), "");

    CByteBuilder expected;
    // The three range records have become two, and the empty name sorts before "Pushed".
    expected.u32(1).u32(2).str("").u32(1).u32(2).str("Pushed").u32(40).u32(40).u32(3);
    for (uint32_t index : {1u, 2u, 40u}) {
        expected.u32(index).u32(1);
        addLayerRecord(expected, 0, 2, {opaqueVariant(0.8, int32_t(index == 40 ? 3 : index), 1, 2)});
    }
    EXPECT_EQ(writtenBytes(set), expected.bytes);
}

TEST(CImageSetTest, OtherVersionGivesAnEmptySet)
{
    CByteBuilder b;
    // After the version comes a range record in the version 1 layout; a reader that went on would
    // report "x" as a range.
    b.u32(2).u32(1).str("x").u32(0).u32(0);
    CImageSet set;
    EXPECT_EQ(readInto(set, b.bytes, true), "");
    EXPECT_EQ(set.readVersion(), 2u);
    EXPECT_EQ(set.imageCount(), 0);
    EXPECT_EQ(set.ranges().count(), 0);
}

TEST(CImageSetTest, IndexesAndCountsAreCheckedBeforeAnythingIsAllocated)
{
    auto oneImageAt = [](uint32_t index) {
        CByteBuilder b;
        b.u32(1).u32(0).u32(1);
        addImageRecord(b, index, 1);
        return b.bytes;
    };
    CByteBuilder hugeImages;
    // 0x20000000 is 536870912 images, with data for just one.
    hugeImages.u32(1).u32(0).u32(0x20000000);
    addImageRecord(hugeImages, 1, 1);
    CByteBuilder hugeLayers;
    hugeLayers.u32(1).u32(0).u32(1).u32(1).u32(0x10000000).fill(40, 0);
    CByteBuilder hugeRanges;
    hugeRanges.u32(1).u32(0x7FFFFFFF).str("a").u32(0).u32(0);

    struct Case
    {
        const char* label;
        Bytes bytes;
        const char* message; // "" for success, which stores the image at `index`
        int32_t index = -1;
    };
    const std::vector<Case> cases = {
        {"index 65535", oneImageAt(65535), "", 65535},
        {"index 65536", oneImageAt(65536), "Image index 65536 is beyond the limit 65535."},
        {"index near 2^32", oneImageAt(0xFFFFFFFE), "Image index 4294967294 is beyond the limit 65535."},
        {"image count", hugeImages.bytes, "Invalid image count 536870912"},
        {"layer count", hugeLayers.bytes, "Invalid layer count 268435456"},
        {"range count", hugeRanges.bytes, "Invalid range count 2147483647"},
    };
    for (const Case& c : cases) {
        for (bool lend : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (lend ? " lent" : " copied"));
            CImageSet set;
            set.setScale(1.0);
            expectMessageLine(readInto(set, c.bytes, lend), c.message);
            // A refused count or index must not have sized the storage, so at most one slot may
            // exist.
            if (*c.message) {
                EXPECT_LE(set.imageCount(), 1);
            } else {
                // Index 65535 is the highest allowed and gives 65536 slots.
                EXPECT_EQ(set.imageCount(), c.index + 1);
                ASSERT_NE(set.image(c.index), nullptr);
                ASSERT_EQ(set.image(c.index)->layerCount(), 1);
                EXPECT_EQ(set.image(c.index)->layer(0)->width(), 1);
            }
        }
    }
}

// The sanitizer build sees the image that failed: it is freed, not stored.
TEST(CImageSetTest, AFailingImageEndsTheReadAndIsNotKept)
{
    CByteBuilder b;
    b.u32(1).u32(0).u32(3);
    addImageRecord(b, 1, 1);
    // Image 5 promises two layers: the first is good, so a partly built image exists when the
    // second fails.
    b.u32(5).u32(2);
    addLayerRecord(b, 0, 2, {opaqueVariant(1.0, 2, 1, 2)});
    SVariantRecord shortRows = opaqueVariant(1.0, 2, 2, 2);
    // The block still holds 2 rows, which no longer matches the record.
    shortRows.storedHeight = 3;
    addLayerRecord(b, 0, 2, {shortRows});
    addImageRecord(b, 7, 1);

    CImageSet set;
    set.setScale(1.0);
    EXPECT_EQ(readInto(set, b.bytes, true), "Pixel block has 2 rows, the layer 3.");
    // Image 1 makes two slots; keeping image 5 would give 6, and reading on to image 7 would give
    // 8.
    EXPECT_EQ(set.imageCount(), 2);
    EXPECT_NE(set.image(1), nullptr);
}

} // namespace
} // namespace zyn
