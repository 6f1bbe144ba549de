/*
 * Checks how one of several scale variants is picked by key, and how a brush set reads, keeps and
 * writes stamps through that choice. Records are built byte by byte, so the expected layout does
 * not depend on the writer under test. The scale is set before the read, because the read keeps
 * one variant per brush. Lent bytes that a brush points into have to outlive the set.
 */
#include "Other/CBrushSet.h"
#include "Other/CScaleChoice.h"

#include "Tests/Other/CGfxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace zyn {
namespace {

TEST(CScaleChoiceTest, TheNearestKeyWinsAndTheFirstOfEquallyNearOnes)
{
    const std::vector<double> embedded{0.8, 1.0, 1.25};
    struct Case
    {
        std::vector<double> keys;
        double scale;
        int32_t index;
    };
    // Index -1 means that no key was taken. A key 100000 away from the scale is not taken while
    // one 99998.5 away is, and NaN neither wins nor blocks the key after it. 1.125 lies exactly
    // 0.125 from both 1.0 and 1.25, so the earlier index 1 must stay.
    const Case cases[] = {
        {embedded, 1.0, 1},   {embedded, 1.1, 1},   {embedded, 1.5, 2},    {embedded, 0.5, 0},
        {embedded, 0.9, 0},   {embedded, 1.125, 1}, {embedded, 2.0, 2},    {{}, 1.0, -1},
        {{100001.0}, 1.0, -1}, {{99999.5}, 1.0, 0}, {{std::nan(""), 1.25}, 1.0, 1},
        {{1.25, 0.75}, 1.0, 0}, // equally near: the first in file order
    };
    for (const Case& c : cases) {
        CScaleChoice choice(c.scale);
        for (size_t i = 0; i < c.keys.size(); ++i)
            choice.offer(int32_t(i), c.keys[i]);
        EXPECT_EQ(choice.index(), c.index) << "scale " << c.scale;
    }
}

struct SBrushVariant
{
    double key;
    uint32_t stampSize;
    double hotSpot;
    // Written as given, not derived from stampSize and the subpixel bits, so that a test can state
    // a length that contradicts them.
    uint32_t length;
    uint8_t fill;
};

void addBrushRecord(CByteBuilder& b, double width, uint32_t bits, const std::vector<SBrushVariant>& variants)
{
    // The keys stand together ahead of the variant bodies, and the bodies follow in the same
    // order, so a reader can choose before it meets any stamp bytes.
    b.f64(width).u32(bits).u32(uint32_t(variants.size()));
    for (const SBrushVariant& v : variants)
        b.f64(v.key);
    for (const SBrushVariant& v : variants)
        b.u32(v.stampSize).f64(v.hotSpot).u32(v.length).fill(v.length, v.fill);
}

// Widths 0 and 2.5 at subpixel bits 1 (four stamps), three scales each.
Bytes brushSetFixture()
{
    CByteBuilder b;
    b.u32(1).u32(2);
    addBrushRecord(b, 0.0, 1, {{0.8, 2, 0.5, 16, 0}, {1.0, 2, 0.5, 16, 0}, {1.25, 2, 0.5, 16, 0}});
    // Four stamps of size 5 take 4 * 25 = 100 bytes. The fill is twice the stamp size (8, 10, 12),
    // so a single stamp byte tells which variant was kept.
    addBrushRecord(b, 2.5, 1, {{0.8, 4, 1.5, 64, 8}, {1.0, 5, 1.75, 100, 10}, {1.25, 6, 2.0625, 144, 12}});
    return b.bytes;
}

TEST(CBrushSetTest, BrushesKeepTheNearestVariantLentOrCopied)
{
    const Bytes bytes = brushSetFixture();
    struct Case
    {
        double scale;
        uint32_t stampSize;
        double hotSpot;
    };
    const Case cases[] = {
        {1.0, 5, 1.75}, {1.1, 5, 1.75}, {1.5, 6, 2.0625}, {0.5, 4, 1.5}, {0.9, 4, 1.5}, {1.125, 5, 1.75},
    };
    for (const Case& c : cases) {
        for (bool lend : {true, false}) {
            SCOPED_TRACE(std::to_string(c.scale) + (lend ? " lent" : " copied"));
            CBrushSet set;
            set.setScale(c.scale);
            ASSERT_EQ(readInto(set, bytes, lend), "");
            ASSERT_EQ(set.brushCount(), 2);
            const CBrush* brush = set.brush(1);
            EXPECT_EQ(brush->width(), 2.5);
            EXPECT_EQ(brush->subpixelBits(), 1u);
            EXPECT_EQ(brush->stampSize(), c.stampSize);
            EXPECT_EQ(brush->hotSpot(), c.hotSpot);
            EXPECT_EQ(brush->stampsSize(), int32_t(4 * c.stampSize * c.stampSize));
            EXPECT_EQ(brush->stamps()[0], uint8_t(2 * c.stampSize));
            // Lent stamps stay in the caller's buffer and are not the brush's to free; copied ones
            // lie outside that buffer and belong to the brush.
            EXPECT_EQ(brush->isLent(), lend);
            EXPECT_EQ(brush->ownsStamps(), !lend);
            EXPECT_EQ(pointsInto(brush->stamps(), bytes), lend);
        }
    }
}

// Writing what was read used to give records without variants, losing the
// stamps; the kept variant is written under its key instead.
TEST(CBrushSetTest, WritingWhatWasReadKeepsTheKeptVariants)
{
    const Bytes bytes = brushSetFixture(); // lent to the set: it must outlive it
    CBrushSet set;
    set.setScale(1.25);
    ASSERT_EQ(readInto(set, bytes, true), "");
    CByteBuilder expected;
    expected.u32(1).u32(2);
    addBrushRecord(expected, 0.0, 1, {{1.25, 2, 0.5, 16, 0}});
    addBrushRecord(expected, 2.5, 1, {{1.25, 6, 2.0625, 144, 12}});
    EXPECT_EQ(writtenBytes(set), expected.bytes);
}

TEST(CBrushSetTest, WriterEmitsTheVariantTableInKeyOrder)
{
    const std::vector<uint8_t> small(4, 3), large(16, 5);
    auto* brush = new CBrush();
    brush->setShape(1.48, 0);
    // The larger key goes in first, so the expected order cannot come from insertion. Subpixel
    // bits 0 mean one stamp, hence 4 * 4 = 16 and 2 * 2 = 4 bytes.
    brush->setVariant(1.25, 4, 1.425, large.data(), 16);
    brush->setVariant(0.8, 2, 1.092, small.data(), 4);
    CBrushSet set;
    set.addBrush(brush);

    CByteBuilder expected;
    expected.u32(1).u32(1);
    addBrushRecord(expected, 1.48, 0, {{0.8, 2, 1.092, 4, 3}, {1.25, 4, 1.425, 16, 5}});
    EXPECT_EQ(writtenBytes(set), expected.bytes);
}

TEST(CBrushSetTest, EmptyAndOtherVersionSetsReadAsSuccess)
{
    CByteBuilder noVariants;
    noVariants.u32(1).u32(1);
    addBrushRecord(noVariants, 1.0, 4, {});
    CBrushSet set;
    ASSERT_EQ(readInto(set, noVariants.bytes, true), "");
    ASSERT_EQ(set.brushCount(), 1);
    EXPECT_EQ(set.brush(0)->stampSize(), 0u);
    EXPECT_EQ(set.brush(0)->stamps(), nullptr);

    // The stream claims five brushes but holds none, and still reads as success. The set holds a
    // brush from the read above, so a count of 0 also shows that a new read drops the old brushes.
    CByteBuilder version0;
    version0.u32(0).u32(5);
    EXPECT_EQ(readInto(set, version0.bytes, true), "");
    EXPECT_EQ(set.brushCount(), 0);
    EXPECT_EQ(set.readVersion(), 0u);
}

TEST(CBrushSetTest, BrushFieldsAndCountsAreChecked)
{
    auto oneBrush = [](uint32_t bits, SBrushVariant v) {
        CByteBuilder b;
        b.u32(1).u32(2);
        addBrushRecord(b, 1.0, 0, {{1.0, 1, 0.5, 1, 255}});
        addBrushRecord(b, 1.0, bits, {v});
        return b.bytes;
    };
    CByteBuilder hugeBrushes;
    // A brush record takes at least 16 bytes, and 0x10000000 * 16 is 2^32, which wraps to 0 in 32
    // bits; the count must be refused all the same.
    hugeBrushes.u32(1).u32(0x10000000);
    CByteBuilder hugeVariants;
    hugeVariants.u32(1).u32(1).f64(1.0).u32(4).u32(0x08000000);

    struct Case
    {
        const char* label;
        Bytes bytes;
        const char* message; // "" for success, which keeps `stamps` bytes for the second brush
        int32_t stamps = 0;
    };
    // The expected length is stampSize squared times 4 to the power of the subpixel bits: size 2
    // at 4 bits gives 4 * 256 = 1024. The 9-bit case carries the matching 1 << 18 bytes, so it is
    // the bits that are refused, not the length.
    const std::vector<Case> cases = {
        {"subpixel bits 8", oneBrush(8, {1.0, 1, 0.5, 1u << 16, 0}), "", 1 << 16},
        {"stamps of the exact size", oneBrush(4, {1.0, 2, 0.5, 1024, 0}), "", 1024},
        {"subpixel bits 9", oneBrush(9, {1.0, 1, 0.5, 1u << 18, 0}), "Invalid brush subpixel bits 9 (at most 8)."},
        {"stamps one byte short", oneBrush(4, {1.0, 2, 0.5, 1023, 0}),
         "Brush stamps of 1023 bytes, expected 1024 for stamp size 2 and 4 subpixel bits."},
        {"stamps one byte long", oneBrush(0, {1.0, 3, 0.5, 10, 0}),
         "Brush stamps of 10 bytes, expected 9 for stamp size 3 and 0 subpixel bits."},
        {"stamp size beyond 32 bits", oneBrush(8, {1.0, 65535, 0.5, 4, 0}), "Invalid brush stamp size 65535."},
        {"brush count", hugeBrushes.bytes, "Invalid brush count 268435456"},
        {"variant count", hugeVariants.bytes, "Invalid variant count 134217728"},
    };
    for (const Case& c : cases) {
        for (bool lend : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (lend ? " lent" : " copied"));
            CBrushSet set;
            set.setScale(1.0);
            expectMessageLine(readInto(set, c.bytes, lend), c.message);
            if (*c.message) {
                // The brush before the failing one stays.
                EXPECT_LE(set.brushCount(), 1);
            } else {
                ASSERT_EQ(set.brushCount(), 2);
                EXPECT_EQ(set.brush(1)->stampsSize(), c.stamps);
            }
        }
    }
}

} // namespace
} // namespace zyn
