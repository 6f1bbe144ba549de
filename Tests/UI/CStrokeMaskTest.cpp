/*
 * Checks how a polyline is turned into brush stamps, how the stamps merge into a coverage mask and
 * how that mask is blended into a bitmap. Brushes are built as bytes and read through a brush set,
 * then used in two ways: by rasterize() on a bare mask, or by drawPolyline() on a bitmap, whose
 * mask can be read afterwards. Mask coordinates lie 8 above bitmap coordinates, so bitmap row 10
 * is mask row 18. A white stroke at full opacity on black gives 255 * coverage / 256 rounded down,
 * so coverage 200 shows as 199.
 */
#include "UI/CStrokeMask.h"

#include "Other/CBrushSet.h"
#include "UI/CLinearBitmap.h"

#include "Tests/Other/CGfxTestSupport.h"
#include "Tests/UI/CBitmapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace zyn {
namespace {

// A brush of one variant, read the way the library reads brush sets.
class CTestBrush
{
public:
    // The stamp bytes must number stampSize squared for each phase, with 2^bits phases per axis:
    // bits 0 and size 3 take 9 bytes, bits 4 and size 1 take 16 * 16 = 256.
    CTestBrush(double width, uint32_t bits, uint32_t stampSize, double hotSpot, const std::vector<uint8_t>& stamps)
    {
        CByteBuilder b;
        b.u32(1).u32(1).f64(width).u32(bits).u32(1).f64(1.0).u32(stampSize).f64(hotSpot);
        b.u32(uint32_t(stamps.size())).raw(Bytes(stamps.begin(), stamps.end()));
        m_bytes = b.bytes;
        m_set.setScale(1.0);
        // A constructor cannot hold ASSERT_EQ, which returns from its function, so a failed read
        // is recorded and the test goes on.
        EXPECT_EQ(readInto(m_set, m_bytes, true), "");
    }
    const CBrush& brush() const { return *m_set.brush(0); }

private:
    // Declared before the set, so the bytes are destroyed after it.
    Bytes m_bytes;
    CBrushSet m_set;
};

// Width 4 (a stamp every pixel), one 1 x 1 stamp of coverage 200, hot spot 0:
// stamps land on the pixel of their point.
CTestBrush dotBrush(double width = 4.0)
{
    return CTestBrush(width, 0, 1, 0.0, {200});
}

struct SStroke
{
    std::vector<double> points;
    int32_t dx = 0;
    int32_t dy = 0;
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(CStrokeMaskTest, SegmentsGetOneStampPerStepStartingAtTheirFirstPoint)
{
    struct Case
    {
        const char* label;
        double width;
        std::vector<double> points;
        int64_t stamps;
    };
    // A segment gets its length divided by the step, rounded down, and the step is a quarter of
    // the brush width. At width 1.48 the step is 0.37: 1 px gives 2.7, so 2 stamps, and 0.3 px
    // gives 0.81, so none. Leaving out a bad point joins its neighbours, which is why 10 to 20
    // still counts 10.
    const Case cases[] = {
        {"no point", 4.0, {}, 0},
        {"one point", 4.0, {10, 10}, 0},
        {"identical points", 4.0, {10, 10, 10, 10, 10, 10}, 0},
        {"0.3 px with the 1.48 brush", 1.48, {10, 10, 10.3, 10}, 0},
        {"1 px with the 1.48 brush", 1.48, {10, 10, 11, 10}, 2},
        {"length 10 at step 1", 4.0, {10, 10, 20, 10}, 10},
        {"diagonal 5 at step 1", 4.0, {10, 10, 13, 14}, 5},
        {"two segments", 4.0, {10, 10, 20, 10, 20, 20}, 20},
        {"width 0", 0.0, {10, 10, 20, 10}, 0},
        {"point not a number is left out", 4.0, {10, 10, kNaN, 3, 20, 10}, 10},
        {"infinite point is left out", 4.0, {10, 10, 15, kInf, 20, 10, kNaN, kNaN}, 10},
        {"wholly left of the box", 4.0, {-60, 10, -30, 20}, 0},
        {"wholly below the box", 4.0, {10, 80, 20, 90}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CTestBrush brush = c.width == 1.48 ? CTestBrush(1.48, 0, 1, 0.0, {200}) : dotBrush(c.width);
        CStrokeMask mask(6, 6);
        const CPixelRect clip{0, 0, 64, 64};
        // Points are x, y pairs, so the count is half the vector's size; the empty case passes a
        // count of 0.
        mask.rasterize(c.points.data(), int32_t(c.points.size() / 2), 0.0, 0.0, brush.brush(), clip);
        EXPECT_EQ(mask.stampCount(), c.stamps);
    }
}

// Stamp value 1 + phaseX shows where in its pixel each stamp landed.
TEST(CStrokeMaskTest, StampsFallAFractionOfTheSegmentApartAtTheirSubpixelPhase)
{
    // 16 x 16 phases of one byte each; the low four bits of the index are the horizontal phase.
    std::vector<uint8_t> stamps(256);
    for (int32_t phase = 0; phase < 256; ++phase)
        stamps[size_t(phase)] = uint8_t(1 + (phase & 15));
    const CTestBrush brush(4.0, 4, 1, 0.0, stamps);
    CStrokeMask mask(6, 6);
    const double points[] = {20, 30, 30, 30};
    mask.rasterize(points, 2, 0.0, 0.0, brush.brush(), CPixelRect{0, 0, 64, 64});
    ASSERT_EQ(mask.stampCount(), 10);

    // Stamps at 10k/11 px from x = 20 (mask column 28): 20, 20.909, 21.818 ...
    // 28.182; the larger phase wins where two share a column.
    int32_t start = 0, end = 0;
    // y = 30 is mask row 38. A 1 x 1 stamp touches one row, so rows 37 and 39 must stay empty.
    ASSERT_TRUE(mask.span(38, start, end));
    EXPECT_EQ(start, 28);
    EXPECT_EQ(end, 37);
    // Phases are sixteenths of a pixel, rounded down. 20.909 has phase 14 and so value 15, which
    // beats the value 1 of the stamp at 20.0 in the same column. 28.182 has phase 2, hence the
    // final 3.
    const std::vector<int> expected{15, 14, 12, 11, 9, 8, 6, 5, 3};
    std::vector<int> found;
    for (int32_t column = start; column < end; ++column)
        found.push_back(mask.coverage(38, column));
    EXPECT_EQ(found, expected);
    EXPECT_FALSE(mask.span(37, start, end));
    EXPECT_FALSE(mask.span(39, start, end));
}

// One stamp per segment: points 1 px apart with step 1. The stamp row
// (10, 200, 30) stepping right or left overlaps the span's end or start.
TEST(CStrokeMaskTest, OverlappingStampsKeepTheLargerCoverage)
{
    const std::vector<uint8_t> row{10, 200, 30};
    // Three equal rows with hot spot 0: the stamp's top left corner lies on the point, so y = 10
    // fills mask rows 18 to 20.
    const CTestBrush brush(4.0, 0, 3, 0.0, {10, 200, 30, 10, 200, 30, 10, 200, 30});
    struct Case
    {
        const char* label;
        std::vector<double> points;
        int32_t start;
        std::vector<int> coverage;
    };
    // The last point gets no stamp. Going rightwards, stamps start at mask columns 28, 29 and 30,
    // so column 30 sees 30, 200 and 10 and keeps 200. "back inside" lays two stamps on its 2 px
    // segment, at 20 and 20.67, then one at 22 and one at 21, which falls inside the span already
    // there.
    const Case cases[] = {
        {"rightwards", {20, 10, 21, 10, 22, 10, 23, 10}, 28, {10, 200, 200, 200, 30}},
        {"leftwards", {20, 10, 19, 10, 18, 10, 17, 10}, 26, {10, 200, 200, 200, 30}},
        {"back inside", {20, 10, 22, 10, 21, 10, 20, 10}, 28, {10, 200, 200, 200, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CStrokeMask mask(6, 6);
        const CPixelRect clip{0, 0, 64, 64};
        mask.rasterize(c.points.data(), int32_t(c.points.size() / 2), 0.0, 0.0, brush.brush(), clip);
        for (int32_t maskRow : {18, 19, 20}) {
            int32_t start = 0, end = 0;
            ASSERT_TRUE(mask.span(maskRow, start, end));
            EXPECT_EQ(start, c.start);
            std::vector<int> found;
            for (int32_t column = start; column < end; ++column)
                found.push_back(mask.coverage(maskRow, column));
            EXPECT_EQ(found, c.coverage);
        }
    }
}

// A stroke that leaves a row and comes back further along leaves a gap in
// the row's span: the gap must read as no coverage, whatever an earlier
// stroke left in the mask.
TEST(CStrokeMaskTest, GapsInsideASpanAreClearedOfEarlierStrokes)
{
    const CTestBrush brush = dotBrush();
    CLinearBitmap bitmap;
    makeBitmap(bitmap, 64, 64, Pixel{0, 0, 0, 0});
    const CPixelRect clip{0, 0, 64, 64};
    const CColor white = solidColor(255, 255, 255, 1.0);
    // Puts coverage 200 along mask row 18, the row both later strokes touch at two separate
    // places.
    const double fill[] = {0, 10, 60, 10};
    bitmap.drawPolyline(fill, 2, 0, 0, brush.brush(), clip, white, 0, 1.0);

    struct Case
    {
        const char* label;
        std::vector<double> points;
    };
    // Both strokes travel between their two visits to row 10 along row 0. The first comes back at
    // a higher column, so its span grows at the end; the second comes back at a lower one, so its
    // span grows at the start.
    const Case cases[] = {
        {"gap after the span", {10, 10, 15, 10, 15, 0, 40, 0, 40, 20}},
        {"gap before the span", {40, 10, 35, 10, 35, 0, 10, 0, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Resets the pixels while the same bitmap object keeps its mask. A new bitmap would have
        // no earlier coverage to show up in the gap.
        makeBitmap(bitmap, 64, 64, Pixel{0, 0, 0, 0});
        bitmap.drawPolyline(c.points.data(), int32_t(c.points.size() / 2), 0, 0, brush.brush(), clip, white, 0, 1.0);
        const CStrokeMask* mask = bitmap.strokeMask();
        ASSERT_NE(mask, nullptr);
        int32_t start = 0, end = 0;
        ASSERT_TRUE(mask->span(18, start, end));
        EXPECT_LE(start, 18 + 1);
        EXPECT_GE(end, 48);
        // Mask column 30 is bitmap column 22, which lies in the gap of both strokes.
        EXPECT_EQ(mask->coverage(18, 30), 0);
        EXPECT_EQ(pixelAt(bitmap, 25, 10), (Pixel{0, 0, 0, 0}));
        EXPECT_EQ(pixelAt(bitmap, 10, 10), (Pixel{199, 199, 199, 0}));
        EXPECT_EQ(pixelAt(bitmap, 40, 10), (Pixel{199, 199, 199, 0}));
    }
}

TEST(CStrokeMaskTest, CompositeWeighsCoverageByOpacity)
{
    const CTestBrush brush(4.0, 0, 1, 0.0, {255});
    struct Case
    {
        const char* label;
        double opacity;
        double colorOpacity;
        uint8_t expected;
    };
    // The two opacities multiply into a weight in which 32768 stands for 1. Full coverage gives
    // 255 * 255 / 256 = 254.004, half of that is 127.002 and a quarter 63.501, each rounded down.
    // A NaN opacity draws nothing.
    const Case cases[] = {
        {"full coverage at opacity 1 gives 254", 1.0, 1.0, 254},
        {"opacity 0.5: weight 16384", 0.5, 1.0, 127},
        {"colour opacity 0.25", 1.0, 0.25, 63},
        {"opacity 0", 0.0, 1.0, 0},
        {"colour opacity NaN", 1.0, kNaN, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CLinearBitmap bitmap;
        // The fourth byte starts at 0x77 so that a blend writing to it would show.
        makeBitmap(bitmap, 16, 16, Pixel{0, 0, 0, 0x77});
        const double points[] = {4, 4, 6, 4};
        const CColor white = solidColor(255, 255, 255, c.colorOpacity);
        bitmap.drawPolyline(points, 2, 0, 0, brush.brush(), CPixelRect{0, 0, 16, 16}, white, 3, c.opacity);
        EXPECT_EQ(pixelAt(bitmap, 4, 4), (Pixel{c.expected, c.expected, c.expected, 0x77}));
        EXPECT_EQ(pixelAt(bitmap, 3, 4), (Pixel{0, 0, 0, 0x77}));
    }
}

TEST(CStrokeMaskTest, CrossingStrokesTakeTheLargerCoverageNotTheSum)
{
    // Hot spot 1 centres the 3 x 3 stamp on its point.
    const CTestBrush brush(4.0, 0, 3, 1.0, std::vector<uint8_t>(9, 100));
    CLinearBitmap bitmap;
    makeBitmap(bitmap, 32, 32, Pixel{0, 0, 0, 0});
    // Two diagonals that cross at (15, 15), joined by a vertical at x = 25.
    const double cross[] = {5, 5, 25, 25, 25, 5, 5, 25};
    bitmap.drawPolyline(cross, 4, 0, 0, brush.brush(), CPixelRect{0, 0, 32, 32}, solidColor(255, 255, 255, 1.0), 0,
                        1.0);
    // A sum would give 200 or more where stamps overlap. Neighbouring stamps also overlap along
    // one diagonal, so (10, 10) checks the same rule away from the crossing.
    EXPECT_EQ(pixelAt(bitmap, 15, 15), (Pixel{99, 99, 99, 0}));
    EXPECT_EQ(pixelAt(bitmap, 10, 10), (Pixel{99, 99, 99, 0}));
    // In row 10 the diagonals pass x = 10 and x = 20, so x = 15 is beyond the reach of either.
    EXPECT_EQ(pixelAt(bitmap, 15, 10), (Pixel{0, 0, 0, 0}));
}

TEST(CStrokeMaskTest, SegmentsAreCutWhereStampsWouldLeaveTheClipByMoreThanTheMargin)
{
    const CTestBrush brush = dotBrush();
    const CPixelRect clip{20, 20, 24, 24};
    CLinearBitmap bitmap;
    makeBitmap(bitmap, 64, 64, Pixel{0, 0, 0, 0});
    // The clip is widened by 8 px less a tiny inset, so the segment is cut at x = 12.00001 instead
    // of running 110 px from -80.
    const double points[] = {-80, 30, 30, 30};
    bitmap.drawPolyline(points, 2, 0, 0, brush.brush(), clip, solidColor(255, 255, 255, 1.0), 0, 1.0);
    int32_t start = 0, end = 0;
    ASSERT_TRUE(bitmap.strokeMask()->span(38, start, end));
    EXPECT_EQ(start, clip.x); // mask column clip.x is bitmap column clip.x - 8
    // 17 stamps over the remaining 17.99999 px, the last in mask column 36.
    EXPECT_EQ(end, 37);
    EXPECT_EQ(bitmap.strokeMask()->stampCount(), 17);
    // The mask holds a stamp for this pixel, but blending stops at the clip's edge.
    EXPECT_EQ(pixelAt(bitmap, 19, 30), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(bitmap, 20, 30), (Pixel{199, 199, 199, 0}));
}

TEST(CStrokeMaskTest, TheMaskGrowsWithTheBitLengthOfTheBitmapSize)
{
    const CTestBrush brush = dotBrush();
    const double points[] = {1, 1, 5, 1};
    CLinearBitmap bitmap;
    struct Step
    {
        int32_t size;
        int32_t maskSize;
        bool sameBuffer;
    };
    // Sizes 100 to 127 have 7 bits and share a 128 mask, while 128 has 8 bits and takes 256. The
    // order matters, as each step compares its buffer with that of the step before.
    const Step steps[] = {{100, 128, false}, {120, 128, true}, {127, 128, true}, {128, 256, false}, {130, 256, true}};
    const uint8_t* buffer = nullptr;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.size);
        makeBitmap(bitmap, s.size, s.size, Pixel{0, 0, 0, 0});
        const CPixelRect clip{0, 0, s.size, s.size};
        bitmap.drawPolyline(points, 2, 0, 0, brush.brush(), clip, solidColor(1, 1, 1, 1.0), 0, 1.0);
        EXPECT_EQ(bitmap.strokeMask()->maskWidth(), s.maskSize);
        EXPECT_EQ(bitmap.strokeMask()->maskHeight(), s.maskSize);
        if (s.sameBuffer) {
            EXPECT_EQ(bitmap.strokeMask()->buffer(), buffer);
        }
        buffer = bitmap.strokeMask()->buffer();
    }
}

// Fixed-point positions beyond 512 pixels, and brushes whose step would ask
// for billions of stamps, stay within bounds.
TEST(CStrokeMaskTest, LargeBitmapsAndDegenerateBrushesStayInRange)
{
    const CTestBrush brush = dotBrush();
    CLinearBitmap wide;
    makeBitmap(wide, 1000, 8, Pixel{0, 0, 0, 0});
    // One unit is 1/4194304 px, so 512 px is 2^31 units, just past the signed 32-bit range; x =
    // 950 lies well beyond it.
    const double points[] = {950, 4, 990, 4};
    wide.drawPolyline(points, 2, 0, 0, brush.brush(), CPixelRect{0, 0, 1000, 8}, solidColor(255, 255, 255, 1.0), 0,
                      1.0);
    EXPECT_EQ(wide.strokeMask()->stampCount(), 40);
    // The last of 40 stamps 40/41 px apart lies at 988.05.
    EXPECT_EQ(pixelAt(wide, 988, 4), (Pixel{199, 199, 199, 0}));
    EXPECT_EQ(pixelAt(wide, 989, 4), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(wide, 949, 4), (Pixel{0, 0, 0, 0}));

    // A long, nearly vertical segment along the clip's left edge: each
    // rounded step lies 0.25 units further left than the true one, which adds
    // up to more than the box's inset below y = 330. A stamp there would land
    // in mask column -1, on the header of its row, and make the row read as
    // empty: the stroke drawn at y = 380 before it would vanish.
    const CTestBrush narrow(1.48, 0, 1, 0.0, {200});
    CLinearBitmap tall;
    makeBitmap(tall, 64, 512, Pixel{0, 0, 0, 0});
    // 400 px at step 0.37 give 1081 stamps and 1082 intervals, so the drift is 0.75 units per
    // interval, rounded to 1. The segment starts about 811 + 42 units inside the margin's outer
    // edge, which some 853 rounded steps use up, near y = 325.
    const double edge = 1e-5 - 8.0;
    const double drift[] = {30, 380, 40, 380, edge + 0.75 * 1082 / 4194304.0, 10, edge, 410};
    tall.drawPolyline(drift, 4, 0, 0, narrow.brush(), CPixelRect{0, 0, 64, 512}, solidColor(255, 255, 255, 1.0), 0,
                      1.0);
    EXPECT_EQ(pixelAt(tall, 35, 380), (Pixel{199, 199, 199, 0}));
    // The margin of 8 on either side adds 16 rows and columns to the mask's nominal size, so those
    // rows are walked too.
    for (int32_t row = 0; row < tall.strokeMask()->maskHeight() + 16; ++row) {
        int32_t start = 0, end = 0;
        if (tall.strokeMask()->span(row, start, end)) {
            ASSERT_GE(start, 0) << row;
            ASSERT_LE(end, tall.strokeMask()->maskWidth() + 16) << row;
        }
    }

    // A step of 2.5e-13 over 10 px would ask for 4e13 stamps, so the count must stop exactly at
    // the cap.
    const CTestBrush thin = dotBrush(1e-12);
    CStrokeMask mask(6, 6);
    const double segment[] = {10, 10, 20, 10};
    mask.rasterize(segment, 2, 0.0, 0.0, thin.brush(), CPixelRect{0, 0, 64, 64});
    EXPECT_EQ(mask.stampCount(), CStrokeMask::kMaxStampsPerSegment);
}

} // namespace
} // namespace zyn
