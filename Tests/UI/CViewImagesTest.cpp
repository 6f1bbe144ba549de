#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CImageSet.h"
#include "UI/CSectorMap.h"
#include "UI/CSectorMapTile.h"
#include "UI/CValueGraph.h"

#include "Tests/Support/UI/CRenderHarness.h"
#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zyn {
namespace {

// A layer of width x height whose first opaque columns are opaque and the
// rest transparent.
CImageLayer* layer(int32_t colorIndex, int32_t width, int32_t height, int32_t opaque)
{
    std::vector<uint8_t> pixels(size_t(width * height * 4), 0);
    for (int32_t r = 0; r < height; ++r)
        for (int32_t c = 0; c < opaque; ++c)
            pixels[size_t((r * width + c) * 4 + 3)] = 255;
    auto* l = new CImageLayer();
    CError* error = l->encode(1.0, colorIndex, pixels.data(), width, height, 32, 0, 0, 0, 0, 0.0, 1, true);
    EXPECT_EQ(error, nullptr);
    delete error;
    return l;
}

CImage* image(CImageLayer* first)
{
    auto* i = new CImage();
    i->addLayer(first);
    return i;
}

// Image 0: a 50 x 4 strip, opaque in its first 10 columns; range "Pushed"
// starts at image 1, 5 x 5 and opaque; image 2 is coloured by slot colour 5.
Bytes shapesBytes()
{
    CImageSet set;
    set.setScale(1.0);
    set.setRange("Pushed", 1, 1);
    set.setImage(0, image(layer(0, 50, 4, 10)));
    set.setImage(1, image(layer(0, 5, 5, 5)));
    set.setImage(2, image(layer(5, 4, 4, 4)));
    return writtenBytes(set);
}

class CViewImagesTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        addTestResource("test/views/shapes.is", shapesBytes());
        CObject* is = add(shared, "is", "core:object");
        EXPECT_EQ(set(add(is, "shapes", "imageset"), "file", "test/views/shapes.is"), "");
        ASSERT_EQ(load("ImageTree.xml"), "");
        img = view("img");
        strip = view("img.strip");
        harness = std::make_unique<CRenderHarness>(img);
        ASSERT_EQ(harness->pass(0.0), "");
    }

    CView* img = nullptr;
    CView* strip = nullptr;
    std::unique_ptr<CRenderHarness> harness;
};

// Tiled copies start at the last position at or left of the tile and go on
// while they begin left of its right edge: at 250, 300 and 350 in the tile
// of pixels 256 to 383.
TEST_F(CViewImagesTest, TiledImagesRepeatAcrossTheTile)
{
    struct Case
    {
        int32_t x;
        const char* rgb;
    };
    const Case cases[] = {{255, "0 0 0"},   {256, "200 0 0"}, {259, "200 0 0"}, {260, "0 0 0"},
                          {300, "200 0 0"}, {309, "200 0 0"}, {310, "0 0 0"},   {350, "200 0 0"},
                          {359, "200 0 0"}, {360, "0 0 0"},   {383, "0 0 0"}};
    for (const Case& c : cases)
        EXPECT_EQ(harness->rgb(c.x, 1), c.rgb) << c.x;
    EXPECT_EQ(harness->rgb(300, 4), "0 0 0"); // below the strip's slot
}

TEST_F(CViewImagesTest, ImagesAreFoundThroughTheirRange)
{
    double w = -1, h = -1;
    strip->getImageSize(0, false, w, h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 4);
    strip->getImageSize(0, true, w, h); // no range named: offset 0, no trace
    EXPECT_EQ(w, 50);
    EXPECT_EQ(set(strip, "image-set-range", "Pushed"), "");
    strip->getImageSize(0, true, w, h);
    EXPECT_EQ(w, 5);
    strip->getImageSize(9, false, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    strip->getImageSize(-1, false, w, h);
    EXPECT_EQ(w, 0);

    CTraceCapture trace;
    EXPECT_EQ(set(strip, "image-set-range", "Nope"), "");
    strip->getImageSize(0, true, w, h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(trace.lines, std::vector<std::string>{"Range not found <Nope> // img.strip"});

    const CColor* color = nullptr;
    int32_t ramp = -1;
    strip->getImageColor(1, false, color, ramp);
    EXPECT_EQ(color, strip->colorSet()->getColor(0));
    EXPECT_EQ(ramp, strip->imageSet()->image(1)->layer(0)->fillRampPos());
    strip->getImageColor(7, false, color, ramp);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(ramp, 0);
}

TEST_F(CViewImagesTest, ImagesAlignInsideTheirSlot)
{
    // Slot rectangles are given in view coordinates: the strip starts at 256.
    const int32_t slot = strip->addColorSlot();
    EXPECT_EQ(slot, 2);
    strip->setColorSlotRect(slot, CViewRect{-156, 0, 10, 10});
    const struct
    {
        int32_t alignH;
        int32_t x;
    } cases[] = {{0, 103}, {1, 105}, {-1, 100}, {7, 100}};
    for (const auto& c : cases) {
        int32_t x = -1, y = -1;
        strip->getAlignedImageCoords(1, false, c.alignH, 1, slot, x, y);
        EXPECT_EQ(x, c.x) << c.alignH;
        EXPECT_EQ(y, 5);
    }
    // The standard slots and slots that do not exist are left alone.
    strip->setColorSlotRect(1, CViewRect{0, 0, 5, 5});
    strip->setColorSlotRect(99, CViewRect{0, 0, 5, 5});
    strip->setColorSlotRect(-1, CViewRect{0, 0, 5, 5});
    EXPECT_EQ(rectText(strip->colorSlot(1)->rect()), "256 0 128 4");
    // Slots after the standard ones are clipped to the view.
    EXPECT_EQ(rectText(strip->colorSlot(slot)->rect()), "256 0 0 4");
    EXPECT_TRUE(strip->colorSlot(slot)->isEmpty());
    strip->setColorSlotRect(slot, CViewRect{2, 1, 10, 10});
    EXPECT_EQ(rectText(strip->colorSlot(slot)->rect()), "258 1 10 3");
    strip->clearColorSlotRect(slot);
    EXPECT_TRUE(strip->colorSlot(slot)->isEmpty());
}

// A layer whose colour index names no slot colour draws in the fallback
// colour, with a trace line.
TEST_F(CViewImagesTest, BadLayerColourIndexesFallBack)
{
    CLinearBitmap& tile = *img->sectorMap()->tile(2, 0);
    strip->drawToTile(tile, 2, 0, CPixelRect{0, 0, 128, 128});
    // Image 2, drawn into the tile that drawToTile set up.
    CTraceCapture trace;
    strip->drawImage(2, false, 256, 0, strip->lastStandardSlot(), 1.0, false, false, false);
    EXPECT_EQ(trace.lines, std::vector<std::string>{"WRONG SLOT INDEX 5 // img.strip"});
    EXPECT_EQ(harness->rgb(256, 0), "1 2 3"); // the palette's default colour
}

// A scrollable view with "is-auto-ratio" takes its ratios from its content
// and pulls its offset back when it would scroll past the end.
TEST_F(CViewImagesTest, AutoRatioFollowsTheContent)
{
    CView* scroll = view("img.scroll");
    EXPECT_DOUBLE_EQ(scroll->getAttrDouble("ratio-x"), 0.25);
    EXPECT_DOUBLE_EQ(scroll->getAttrDouble("offset-x"), 0.75);
    EXPECT_DOUBLE_EQ(scroll->getAttrDouble("ratio-y"), 1.0);
    EXPECT_DOUBLE_EQ(scroll->getAttrDouble("offset-y"), 0.0);
    EXPECT_FLOAT_EQ(scroll->area()->value(CViewArea::kRatioX), 0.25f);
    CAttrMap wheel;
    EXPECT_EQ(takeMessage(scroll->forwardMouseWheel(wheel)), "");

    // A new content size is taken at the next delivery of the rectangles.
    EXPECT_EQ(set(scroll, "compact-width", "100.5"), "");
    scroll->area()->setForceUpdate(true);
    scroll->area()->graph()->addAreaToPlace(scroll->area());
    ASSERT_EQ(takeMessage(scroll->performLayout()), "");
    EXPECT_DOUBLE_EQ(scroll->getAttrDouble("ratio-x"), 1.0); // 0.995 counts as all of it
    EXPECT_EQ(takeMessage(strip->forwardMouseWheel(wheel)), "");
}

} // namespace
} // namespace zyn
