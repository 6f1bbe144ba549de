/*
 * Checks how image layers stored with 1, 2 or 4 bytes per pixel are drawn into a bitmap. Layers
 * are encoded from 32-bit source pixels, or read from a hand-made record, and then drawn at a
 * position with a clip, a colour ramp and an opacity. The expected bytes come from hand
 * calculation or from a second drawing by another route, such as unclipped or row by row. The
 * fourth byte of the bitmap is expected to stay as it was throughout.
 */
#include "UI/CLinearBitmap.h"

#include "Core/CMemoryReader.h"
#include "Other/CImageLayer.h"
#include "Tests/Other/CGfxTestSupport.h"
#include "Tests/Other/CImageTestFixtures.h"
#include "Tests/UI/CBitmapTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace zyn {
namespace {

// A layer of rows x width 32-bit source pixels (b0, b1, b2, alpha).
void encodeLayer(CImageLayer& layer, const std::vector<Pixel>& source, int32_t width, int32_t bpp, int32_t offsetX = 0,
                 int32_t offsetY = 0)
{
    // The pixels are laid out without gaps, four bytes each, as the encoder gets them with 32 bits
    // per pixel. The number of rows follows from the count, so the source has to hold whole rows.
    std::vector<uint8_t> bytes;
    for (const Pixel& p : source)
        bytes.insert(bytes.end(), p.begin(), p.end());
    const int32_t rows = int32_t(source.size()) / width;
    CError* e = layer.encode(1.0, 0, bytes.data(), width, rows, 32, offsetX, offsetY, 0, 0, 0.0, bpp, false);
    ASSERT_EQ(e, nullptr) << takeMessage(e);
}

// The two expected pixels belong to the two source pixels of checkWeights, the first partly
// transparent and the second with alpha 255. They are checked apart because full weight lets an
// opaque pixel replace the background while a blended one still mixes.
struct SWeightCase
{
    const char* label;
    double colorOpacity;
    double opacity;
    bool ignoreOpacity;
    Pixel blended; // blue, green, red, fourth
    Pixel opaque;
};

// A blended and an opaque pixel drawn over (100, 100, 100) at each weight.
void checkWeights(int32_t bpp, const std::vector<Pixel>& source, const std::vector<SWeightCase>& cases)
{
    CImageLayer layer;
    encodeLayer(layer, source, 2, bpp);
    for (const SWeightCase& c : cases) {
        SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(bpp) + " bytes per pixel");
        CLinearBitmap bitmap;
        // The layer is two pixels wide and drawn at x = 1, so columns 0 and 3 are borders that
        // must keep the background.
        makeBitmap(bitmap, 4, 1, Pixel{100, 100, 100, 0x33});
        const CPixelRect clip{0, 0, 4, 1};
        bitmap.drawImageLayer(layer, 1, 0, clip, rampColor(c.colorOpacity), c.opacity, c.ignoreOpacity);
        EXPECT_EQ(pixelAt(bitmap, 1, 0), c.blended);
        EXPECT_EQ(pixelAt(bitmap, 2, 0), c.opaque);
        EXPECT_EQ(pixelAt(bitmap, 0, 0), (Pixel{100, 100, 100, 0x33}));
        EXPECT_EQ(pixelAt(bitmap, 3, 0), (Pixel{100, 100, 100, 0x33}));
    }
}

// 32640 is 255 * 128, or 255/256 of the full weight 32768. From there up a layer is drawn as if at
// full weight; one step lower it is scaled.
constexpr double kWeight32640 = 32640.0 / 32768.0;
constexpr double kWeight32639 = 32639.0 / 32768.0;
const Pixel kUntouched{100, 100, 100, 0x33};

// Ramp position 10 is (red 20, green 245, blue 10), 20 is (40, 235, 20).
TEST(CLinearBitmapLayerTest, TwoBytePixelsTakeTheirRampEntryAtEachWeight)
{
    // Alpha 128 mixes halfway and drops the fraction: blue (10 + 100) / 2 = 55, green (245 + 100)
    // / 2 = 172.5, giving 172, red (20 + 100) / 2 = 60.
    const Pixel plainBlended{55, 172, 60, 0x33};
    const Pixel plainOpaque{20, 235, 40, 0x33};
    // Only the green byte of the opaque pixel tells weight 32640 from 32639: drawn as opaque it is
    // 235, scaled it is 100 + 135 * 255 / 256 = 234.5, giving 234. At colour opacity 0.5 the
    // blended pixel has a quarter weight, so its blue is 100 - 90 / 4 = 77.5, giving 77. The
    // ignore flag skips both opacities, even an opacity of 0, and NaN draws nothing.
    checkWeights(2, {Pixel{10, 0, 0, 128}, Pixel{20, 0, 0, 255}},
                 {
                     {"opacity 1", 1.0, 1.0, false, plainBlended, plainOpaque},
                     {"weight 32640 draws as opaque", 1.0, kWeight32640, false, plainBlended, plainOpaque},
                     {"weight 32639 scales", 1.0, kWeight32639, false, Pixel{55, 172, 60, 0x33},
                      Pixel{20, 234, 40, 0x33}},
                     {"colour opacity 0.5", 0.5, 1.0, false, Pixel{77, 136, 80, 0x33}, Pixel{60, 167, 70, 0x33}},
                     {"opacity ignored", 0.5, 0.0, true, plainBlended, plainOpaque},
                     {"opacity 0", 1.0, 0.0, false, kUntouched, kUntouched},
                     {"opacity NaN", 1.0, std::nan(""), false, kUntouched, kUntouched},
                 });
}

// Ramp entry 255 is (red 254, green 0, blue 255).
TEST(CLinearBitmapLayerTest, OneBytePixelsAreAlphaOverRampEntry255)
{
    // The source colours 10 and 20 don't matter here, only the alpha is kept. Alpha 64 is a
    // quarter: blue 100 + 155 / 4 = 138.75, giving 138, and green 100 - 100 / 4 = 75.
    checkWeights(1, {Pixel{10, 0, 0, 64}, Pixel{20, 0, 0, 255}},
                 {
                     {"opacity 1", 1.0, 1.0, false, Pixel{138, 75, 138, 0x33}, Pixel{255, 0, 254, 0x33}},
                     {"colour opacity 0.5", 0.5, 1.0, false, Pixel{119, 87, 119, 0x33}, Pixel{177, 50, 177, 0x33}},
                 });
}

TEST(CLinearBitmapLayerTest, FourBytePixelsCarryTheirColour)
{
    // No ramp is looked up: the source bytes are mixed directly, as in (10 + 100) / 2 = 55. At
    // half opacity the opaque pixel is mixed halfway too, so its blue is (200 + 100) / 2 = 150.
    checkWeights(4, {Pixel{10, 20, 30, 128}, Pixel{200, 150, 50, 255}},
                 {
                     {"opacity 1", 1.0, 1.0, false, Pixel{55, 60, 65, 0x33}, Pixel{200, 150, 50, 0x33}},
                     {"colour opacity 0.5", 0.5, 1.0, false, Pixel{77, 80, 82, 0x33}, Pixel{150, 125, 75, 0x33}},
                 });
}

// 11 x 3 pixels: rows 0 and 2 hold 2 transparent, 4 blended, 3 opaque and 2
// transparent pixels (7 drawn); row 1 is transparent, so its offset is 0.
std::vector<Pixel> clipSource()
{
    std::vector<Pixel> pixels;
    for (int32_t row = 0; row < 3; ++row) {
        for (int32_t col = 0; col < 11; ++col) {
            // The colour differs from column to column, so with 4 bytes per pixel a clip that
            // skips the wrong number of pixels shows up. The largest value is 30 + 100 + 2 = 132,
            // so nothing overflows.
            const uint8_t v = uint8_t(30 + 10 * col + row);
            // Columns 2 to 5 get alpha 120, 150, 180 and 210. They differ so that a wrong skip
            // inside the blended run is also seen with 1 byte per pixel, where the colour is the
            // same everywhere.
            uint8_t alpha = col >= 2 && col < 6 ? uint8_t(60 + 30 * col) : col >= 6 && col < 9 ? 255 : 0;
            if (row == 1)
                alpha = 0;
            pixels.push_back(Pixel{v, uint8_t(v + 1), uint8_t(v + 2), alpha});
        }
    }
    return pixels;
}

// A clipped drawing equals the unclipped one inside the clip and leaves the
// bitmap alone outside, wherever the clip cuts the runs.
TEST(CLinearBitmapLayerTest, ClippedDrawingSkipsInsideAndAcrossRuns)
{
    const Pixel background{7, 8, 9, 10};
    // Drawn at (6, 3) with offsets (-2, -1): the stored rectangle starts at (4, 2).
    const int32_t left = 4;
    const int32_t top = 2;
    struct Case
    {
        const char* label;
        CPixelRect clip;
    };
    // The first columns of the runs lie at left + 2 (blended), left + 6 (opaque) and left + 9
    // (transparent again). The cuts at left + 5 and left + 7 thus start inside a run, where the
    // drawing has to skip part of its pixels.
    const Case cases[] = {
        {"whole bitmap", {0, 0, 20, 8}},
        {"cut after the transparent run", {left + 2, 0, 20 - left - 2, 8}},
        {"cut inside the blended run", {left + 5, 0, 20 - left - 5, 8}},
        {"cut inside the opaque run", {left + 7, 0, 20 - left - 7, 8}},
        {"right edge inside the blended run", {0, 0, left + 4, 8}},
        {"one column", {left + 6, 0, 1, 8}},
        {"below the first row", {0, top + 1, 20, 8 - top - 1}},
        {"first row only", {left + 3, top, 4, 1}},
        {"beside the layer", {left + 11, 0, 5, 8}},
        {"above the layer", {0, 0, 20, top}},
        {"no width", {left + 3, 0, 0, 8}},
        {"no height", {0, top, 20, 0}},
    };
    for (int32_t bpp : {1, 2, 4}) {
        CImageLayer layer;
        encodeLayer(layer, clipSource(), 11, bpp, -2, -1);
        CLinearBitmap reference;
        makeBitmap(reference, 20, 8, background);
        reference.drawImageLayer(layer, 6, 3, CPixelRect{0, 0, 20, 8}, rampColor(1.0), 1.0, false);
        int32_t drawn = 0;
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 20; ++x)
                drawn += pixelAt(reference, x, y) != background ? 1 : 0;
        // Two drawn rows of 7 pixels each. This and the next three checks make sure that the
        // reference itself is right, since the clipped drawings are only compared with it.
        EXPECT_EQ(drawn, 14) << bpp;
        EXPECT_NE(pixelAt(reference, left + 2, top), background);
        EXPECT_EQ(pixelAt(reference, left + 1, top), background);
        EXPECT_EQ(pixelAt(reference, left + 9, top), background);

        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + ", " + std::to_string(bpp) + " bytes per pixel");
            CLinearBitmap bitmap;
            makeBitmap(bitmap, 20, 8, background);
            bitmap.drawImageLayer(layer, 6, 3, c.clip, rampColor(1.0), 1.0, false);
            for (int32_t y = 0; y < 8; ++y) {
                for (int32_t x = 0; x < 20; ++x) {
                    // The right and bottom edges are outside the clip, so a clip without width or
                    // height contains no pixel.
                    const bool inside = x >= c.clip.x && x < c.clip.x + c.clip.width && y >= c.clip.y
                                        && y < c.clip.y + c.clip.height;
                    ASSERT_EQ(pixelAt(bitmap, x, y), inside ? pixelAt(reference, x, y) : background)
                        << "at " << x << ", " << y;
                }
            }
        }
    }
}

// Large 2-byte layers are drawn from a packed ramp, four pixels at a time;
// one row at a time (below the packing threshold) they are drawn pixel by
// pixel. Both must give the same bytes at every weight, plain and scaled,
// for blended runs and for the opaque run of columns 20 to 26.
TEST(CLinearBitmapLayerTest, LargeLayersDrawLikeSmallOnes)
{
    // 43 is not a multiple of four, and the runs of a row are 20, 7 and 16 pixels long, so the
    // opaque run leaves three pixels after a group of four.
    const int32_t width = 43;
    const int32_t rows = 30;
    std::vector<Pixel> source;
    for (int32_t y = 0; y < rows; ++y)
        for (int32_t x = 0; x < width; ++x)
            source.push_back(
                Pixel{uint8_t(x * 7 + y), 0, 0, uint8_t(x >= 20 && x <= 26 ? 255 : 4 + (x * 11 + y * 5) % 245)});
    CImageLayer layer;
    encodeLayer(layer, source, width, 2);
    for (double opacity : {1.0, kWeight32640, kWeight32639, 0.5, 1.0 / 32768.0, 0.0}) {
        SCOPED_TRACE(opacity);
        CLinearBitmap whole, byRows;
        makeBitmap(whole, width + 2, rows, Pixel{90, 140, 210, 0x11});
        makeBitmap(byRows, width + 2, rows, Pixel{90, 140, 210, 0x11});
        whole.drawImageLayer(layer, 1, 0, CPixelRect{0, 0, width + 2, rows}, rampColor(1.0), opacity, false);
        // The clip of one row keeps each call below the packing threshold, although the layer is
        // the same large one.
        for (int32_t y = 0; y < rows; ++y)
            byRows.drawImageLayer(layer, 1, 0, CPixelRect{0, y, width + 2, 1}, rampColor(1.0), opacity, false);
        EXPECT_EQ(pixelsOf(whole), pixelsOf(byRows));
        // Makes sure that the two equal results are not both blank. Weights of 1/32768 and 0 are
        // left out because they may change no byte.
        if (opacity > 0.01) {
            EXPECT_NE(pixelAt(whole, 5, 3), (Pixel{90, 140, 210, 0x11}));
        }
    }
    // One pixel by hand: position 10, alpha 128 over (100, 100, 100).
    std::vector<Pixel> flat(size_t(40 * 30), Pixel{10, 0, 0, 128});
    CImageLayer uniform;
    encodeLayer(uniform, flat, 40, 2);
    CLinearBitmap bitmap;
    makeBitmap(bitmap, 40, 30, Pixel{100, 100, 100, 0x33});
    bitmap.drawImageLayer(uniform, 0, 0, CPixelRect{0, 0, 40, 30}, rampColor(1.0), 1.0, false);
    EXPECT_EQ(pixelsOf(bitmap), std::vector<Pixel>(size_t(40 * 30), Pixel{55, 172, 60, 0x33}));
}

// Row 1 of this block has offset 0 but holds runs that would draw.
TEST(CLinearBitmapLayerTest, RowsOfOffsetZeroAndLayersWithoutBlockDrawNothing)
{
    CByteBuilder b;
    SVariantRecord v;
    v.width = v.storedWidth = 3;
    v.height = v.storedHeight = 3;
    v.block = {3, 0, 14, 0, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0, 0x1A, 1, 2, 3, 0x1A, 4, 5, 6, 0x1A, 7, 8, 9};
    addLayerRecord(b, 0, 2, {v});
    CImageLayer layer;
    CMemoryReader reader(b.bytes.data(), int32_t(b.bytes.size()));
    ASSERT_EQ(takeMessage(layer.read(reader, 1.0)), "");

    CLinearBitmap bitmap;
    makeBitmap(bitmap, 3, 3, Pixel{0, 0, 0, 0});
    bitmap.drawImageLayer(layer, 0, 0, CPixelRect{0, 0, 3, 3}, rampColor(1.0), 1.0, false);
    // Ramp position 3 is (red 6, green 252, blue 3), and position 7, checked below, is (red 14,
    // green 248, blue 7). Row 2 has to come out right although row 1 before it is skipped.
    EXPECT_EQ(pixelAt(bitmap, 2, 0), (Pixel{3, 252, 6, 0}));
    EXPECT_EQ(pixelAt(bitmap, 1, 1), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(bitmap, 0, 2), (Pixel{7, 248, 14, 0}));

    CByteBuilder noVariant;
    // A layer record without any variant reads without error and leaves nothing to draw. The
    // drawing has to cope with that even when the opacity is ignored.
    addLayerRecord(noVariant, 0, 2, {});
    CImageLayer empty;
    CMemoryReader emptyReader(noVariant.bytes.data(), int32_t(noVariant.bytes.size()));
    ASSERT_EQ(takeMessage(empty.read(emptyReader, 1.0)), "");
    makeBitmap(bitmap, 3, 3, Pixel{0, 0, 0, 0});
    bitmap.drawImageLayer(empty, 0, 0, CPixelRect{0, 0, 3, 3}, rampColor(1.0), 1.0, true);
    EXPECT_EQ(pixelsOf(bitmap), std::vector<Pixel>(9, Pixel{0, 0, 0, 0}));
}

} // namespace
} // namespace zyn
