/*
 * Draws a small view tree of frames, pictures, a global light and gradients, then checks both the
 * geometry the controls report and the pixels that reach the window. The images come from an image
 * set built in memory, whose few slot colours and simple patterns let single pixels tell which
 * piece covers them. The fixture registers that set as a resource, loads the tree and renders it
 * once, so a test body starts with measured rectangles and drawn pixels. Tests that change the
 * layout run another pass at a later time before they read positions or pixels again.
 */
#include "Other/CImage.h"
#include "Other/CImageLayer.h"
#include "Other/CImageSet.h"
#include "UI/CViewColorSlotRect.h"
#include "UI/Controls/CFrame.h"
#include "UI/Controls/CGlobalTexture.h"
#include "UI/Controls/CGradient.h"
#include "UI/Controls/CPicture.h"

#include "Tests/Support/UI/CRenderHarness.h"
#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zyn {
namespace {

// A layer of width x height whose pixels are opaque where opaque(x, y).
CImageLayer* controlLayer(int32_t colorIndex, int32_t width, int32_t height,
                          const std::function<bool(int32_t, int32_t)>& opaque)
{
    // Four bytes per pixel, zeroed, with only the byte at offset 3 (alpha) written below. The
    // colour bytes stay 0 because the layer's colour comes from the slot index given to encode().
    std::vector<uint8_t> pixels(size_t(width * height * 4), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            pixels[size_t((y * width + x) * 4 + 3)] = opaque(x, y) ? 255 : 0;
    auto* l = new CImageLayer();
    // A failed encode is reported but does not stop the test, and the layer is still returned. The
    // error is the caller's to free; deleting null is harmless when there is none.
    CError* error = l->encode(1.0, colorIndex, pixels.data(), width, height, 32, 0, 0, 0, 0, 0.0, 1, true);
    EXPECT_EQ(error, nullptr);
    delete error;
    return l;
}

// Wraps one layer in a new image. Neither object is freed here: both pass on as raw pointers, the
// image through the return value.
CImage* controlImage(CImageLayer* first)
{
    auto* i = new CImage();
    i->addLayer(first);
    return i;
}

// Frame pieces 0 to 7: 4 x 4 corners in slot colour 1 ("Blue"), except the
// bottom-right one (image 5) in colour 0, which also gives the fill; edges in
// slot colour 2 ("White"), opaque in every other column (top and bottom) or
// row (left and right), so that their repetition shows. "Sparse" holds only
// its image 5; "Pic16" a solid 16 x 16 image; "Tex32" a 32 x 32 grid cell
// opaque along its top row and left column; "Light" a solid 16 x 8 image.
Bytes framesBytes()
{
    const auto all = [](int32_t, int32_t) { return true; };
    const auto evenColumns = [](int32_t x, int32_t) { return x % 2 == 0; };
    const auto evenRows = [](int32_t, int32_t y) { return y % 2 == 0; };
    CImageSet set;
    set.setScale(1.0);
    // Edge images are 2 px long in the direction they repeat: one opaque line, then one clear
    // line. A 52 px edge thus takes 26 copies, and its opaque pixels lie at even offsets from
    // where the edge starts.
    set.setImage(0, controlImage(controlLayer(2, 2, 4, evenColumns)));
    set.setImage(1, controlImage(controlLayer(2, 4, 2, evenRows)));
    set.setImage(2, controlImage(controlLayer(2, 4, 2, evenRows)));
    set.setImage(3, controlImage(controlLayer(2, 2, 4, evenColumns)));
    for (int32_t corner : {4, 6, 7})
        set.setImage(corner, controlImage(controlLayer(1, 4, 4, all)));
    set.setImage(5, controlImage(controlLayer(0, 4, 4, all)));
    // Both ends of a range count, so 20 to 27 gives eight places. Images are set by their number
    // in the whole set: 25 is piece 5 of this range, and the other seven places stay empty.
    set.setRange("Sparse", 20, 27);
    set.setImage(25, controlImage(controlLayer(0, 4, 4, all)));
    set.setRange("Pic16", 30, 30);
    set.setImage(30, controlImage(controlLayer(0, 16, 16, all)));
    set.setRange("Tex32", 31, 31);
    set.setImage(31, controlImage(controlLayer(0, 32, 32, [](int32_t x, int32_t y) { return x == 0 || y == 0; })));
    set.setRange("Light", 32, 32);
    set.setImage(32, controlImage(controlLayer(0, 16, 8, all)));
    // The set goes through its written form, so the tests also load it back through the "file"
    // attribute instead of handing over live objects.
    return writtenBytes(set);
}

// ControlsTree.xml drawn once at clock 0.
class CViewControlsTest : public CViewTreeFixture
{
protected:
    // The order matters: the resource must exist before "file" names it, the image set before the
    // tree that uses it, and the tree before the harness that draws its root view. If an assertion
    // here fails, googletest skips the test body, so the tests use ctl and harness without
    // checking them.
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        addTestResource("test/views/frames.is", framesBytes());
        CObject* is = add(shared, "is", "core:object");
        EXPECT_EQ(set(add(is, "frames", "imageset"), "file", "test/views/frames.is"), "");
        ASSERT_EQ(load("ControlsTree.xml"), "");
        ctl = view("ctl");
        harness = std::make_unique<CRenderHarness>(ctl);
        ASSERT_EQ(harness->pass(0.0), "");
        writeSurface("controls");
    }

    // With ZYN_TEST_SURFACES naming a folder, the window's pixels go to
    // <folder>/<name>.ppm, for people to look at.
    void writeSurface(const char* name) const
    {
        // Without the variable nothing is written. A file that cannot be opened, for example
        // because the folder does not exist, is skipped without failing the test. The fixture uses
        // one name, so a later test overwrites the picture of an earlier one.
        const char* folder = std::getenv("ZYN_TEST_SURFACES");
        if (!folder)
            return;
        const int32_t width = 300, height = 200;
        std::FILE* file = std::fopen((std::string(folder) + "/" + name + ".ppm").c_str(), "wb");
        if (!file)
            return;
        std::fprintf(file, "P6 %d %d 255\n", int(width), int(height));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                // The harness gives blue first and red third, while PPM wants red, green, blue;
                // hence the reversed indexes. The fourth byte has no place in the format and is
                // dropped.
                const std::array<uint8_t, 4> p = harness->pixel(x, y);
                const uint8_t rgb[3] = {p[2], p[1], p[0]};
                std::fwrite(rgb, 1, 3, file);
            }
        std::fclose(file);
    }

    // The window rectangle of a slot of the view.
    static std::string slotText(const CView* v, int32_t slot)
    {
        // A missing slot gives "none", so a wrong slot number shows up as a readable text mismatch
        // and not as a null access.
        const CViewColorSlotRect* record = v->colorSlot(slot);
        return record ? rectText(record->requested()) : "none";
    }

    CView* ctl = nullptr;
    std::unique_ptr<CRenderHarness> harness;
};

// A window pixel and the colour expected there, with channels from 0 to 255; "what" is the label
// shown on failure.
struct PixelCase
{
    const char* what;
    int x, y, r, g, b;
};

// Goes through the whole list even after a mismatch, so one run shows how far a drawing error
// reaches. The default tolerance of 1 leaves room for rounding when colours are blended.
void expectPixels(const CRenderHarness& harness, const std::vector<PixelCase>& cases, int tolerance = 1)
{
    for (const PixelCase& c : cases)
        EXPECT_TRUE(nearRgb(harness.rgb(c.x, c.y), c.r, c.g, c.b, tolerance)) << c.what << " at " << c.x << ", " << c.y;
}

TEST_F(CViewControlsTest, FramesDrawCornersOnceEdgesRepeatedAndTheFill)
{
    // The bordered frame covers x 100 to 159. Its corners take 4 px at both ends, which leaves 104
    // to 155 for the top edge: 154 is offset 50, even and opaque, and 155 is offset 51, a gap.
    // Gaps read black and not red, which shows that the fill stops at the inner rectangle and does
    // not run under the edges. The ghost fill is 200 x 0.33 = 66.
    expectPixels(*harness, {
                               // Without borders: the whole rectangle in the colour of image 5.
                               {"plain, corner", 10, 10, 200, 0, 0},
                               {"plain, far corner", 49, 39, 200, 0, 0},
                               {"right of plain", 50, 20, 0, 0, 0},
                               {"below plain", 20, 40, 0, 0, 0},
                               {"shadow", 30, 70, 0, 0, 200},
                               // Bordered, 60 x 40 at 100, 10; pieces 4 px wide.
                               {"top-left corner", 100, 10, 0, 0, 200},
                               {"top-left corner, inner", 103, 13, 0, 0, 200},
                               {"top-right corner", 159, 10, 0, 0, 200},
                               {"bottom-left corner", 100, 49, 0, 0, 200},
                               {"bottom-right corner", 159, 49, 200, 0, 0},
                               {"centre fill", 104, 14, 200, 0, 0},
                               {"centre fill, far", 155, 45, 200, 0, 0},
                               {"top edge, first copy", 104, 11, 255, 255, 255},
                               {"top edge, gap", 105, 11, 0, 0, 0},
                               {"top edge, next copy", 106, 11, 255, 255, 255},
                               {"top edge, last copy", 154, 13, 255, 255, 255},
                               {"top edge, clipped at the corner", 155, 11, 0, 0, 0},
                               {"bottom edge", 104, 46, 255, 255, 255},
                               {"bottom edge, gap", 105, 46, 0, 0, 0},
                               {"left edge", 101, 14, 255, 255, 255},
                               {"left edge, gap", 101, 15, 0, 0, 0},
                               {"right edge", 158, 34, 255, 255, 255},
                               {"right edge, gap", 158, 35, 0, 0, 0},
                               {"left of the frame", 99, 20, 0, 0, 0},
                               {"right of the frame", 160, 20, 0, 0, 0},
                               {"below the frame", 120, 50, 0, 0, 0},
                               // A top-left piece that is empty: nothing, not even the fill.
                               {"sparse", 230, 20, 0, 0, 0},
                               // Borders at full weight, the fill at 0.33.
                               {"ghost corner", 100, 60, 0, 0, 200},
                               {"ghost edge", 104, 61, 255, 255, 255},
                               {"ghost fill", 120, 80, 66, 0, 0},
                           });
}

TEST_F(CViewControlsTest, FramePiecesShareOutWhatTheFrameLacks)
{
    auto* bordered = view<CFrame>("ctl.bordered");
    ASSERT_NE(bordered, nullptr);
    EXPECT_TRUE(bordered->hasPieces());
    struct Case
    {
        int column, row;
        const char* rect;
        int x, y;
    };
    // For 60 x 40 with 4 px pieces, the middle column is 60 - 4 - 4 = 52 wide and the middle row
    // 40 - 4 - 4 = 32 high.
    const Case cases[] = {
        {0, 0, "100 10 4 4", 100, 10},  {0, 1, "100 14 4 32", 100, 14}, {0, 2, "100 46 4 4", 100, 46},
        {1, 0, "104 10 52 4", 104, 10}, {1, 2, "104 46 52 4", 104, 46}, {1, 1, "104 14 52 32", 0, 0},
        {2, 0, "156 10 4 4", 156, 10},  {2, 1, "156 14 4 32", 156, 14}, {2, 2, "156 46 4 4", 156, 46},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.column) + " " + std::to_string(c.row));
        EXPECT_EQ(slotText(bordered, bordered->pieceSlot(c.column, c.row)), c.rect);
        // The centre is filled and not drawn from a piece of its own, so only its slot is checked;
        // the 0, 0 in its case is a filler.
        if (c.column == 1 && c.row == 1)
            continue;
        // Starting from -1 makes the checks fail if the call leaves the values unset.
        int32_t x = -1, y = -1;
        bordered->piecePosition(c.column, c.row, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }

    // 6 px wide with 4 px corners on both sides: each gives up 1 px, the
    // middle column is empty.
    auto* narrow = view<CFrame>("ctl.narrow");
    ASSERT_NE(narrow, nullptr);
    // The corners need 8 px and the frame has 6, so the lacking 2 px are split and the right
    // column starts at 200 + 3 = 203. The empty middle piece reports a 0 x 0 rectangle at the
    // frame's own origin, not at 203.
    EXPECT_EQ(slotText(narrow, narrow->pieceSlot(0, 0)), "200 10 3 4");
    EXPECT_EQ(slotText(narrow, narrow->pieceSlot(1, 0)), "200 10 0 0");
    EXPECT_EQ(slotText(narrow, narrow->pieceSlot(2, 1)), "203 14 3 12");

    auto* sparse = view<CFrame>("ctl.sparse");
    ASSERT_NE(sparse, nullptr);
    EXPECT_FALSE(sparse->hasPieces());
    EXPECT_FALSE(sparse->isDrawable(harness->frame() + 1));
    // A plain frame has no piece slots and is drawable while image 5 exists.
    auto* plain = view<CFrame>("ctl.plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->hasBorders());
    EXPECT_EQ(plain->colorSlotCount(), plain->lastStandardSlot() + 1);
    EXPECT_TRUE(plain->isDrawable(harness->frame() + 1));
    // "Tex32" holds a single image, so there is no image 5 to give the fill. The next check passes
    // a new frame number, so an answer remembered for the earlier frame could not satisfy it.
    EXPECT_EQ(set(plain, "image-set-range", "Tex32"), "");
    EXPECT_FALSE(plain->isDrawable(harness->frame() + 2));
}

// With "is-fixed-frame" the pieces lie over the clip rectangle.
TEST_F(CViewControlsTest, FixedFramesKeepTheirBorderOnTheVisiblePart)
{
    auto* fixed = view<CFrame>("ctl.clipper.fixed");
    ASSERT_NE(fixed, nullptr);
    // The view is 60 x 60, but only 40 x 40 of it shows. The last corner therefore lies at 255 +
    // 40 - 4 = 291, and not at 235 + 60 - 4 = 291 by way of the total rectangle's row: vertically
    // the two also meet at 186, so the first corner, 255 150 against 235 130, is what tells them
    // apart.
    EXPECT_EQ(rectText(fixed->lastTotalRect()), "235 130 60 60");
    EXPECT_EQ(rectText(fixed->lastClipRect()), "255 150 40 40");
    EXPECT_EQ(slotText(fixed, fixed->pieceSlot(0, 0)), "255 150 4 4");
    EXPECT_EQ(slotText(fixed, fixed->pieceSlot(2, 2)), "291 186 4 4");
    expectPixels(*harness, {{"top-left corner", 255, 150, 0, 0, 200},
                            {"bottom-right corner", 294, 189, 200, 0, 0},
                            {"fill", 275, 170, 200, 0, 0},
                            {"outside the parent", 254, 170, 0, 0, 0}});
}

// Slot colours named by elements; indexes that cannot be stored are traced
// and ignored; the element needs a view as its parent.
TEST_F(CViewControlsTest, ColorSlotElementsNameSlotColours)
{
    CView* ghost = view("ctl.ghost");
    EXPECT_EQ(narrowText(ghost->colorSet()->slotColorName(1)), "/Blue");
    EXPECT_EQ(narrowText(ghost->colorSet()->slotColorName(2)), "/White");
    struct Case
    {
        const char* index;
        std::vector<std::string> traces;
    };
    const Case cases[] = {
        {"-1", {"Invalid slot color index -1 // ctl.ghost"}},
        {"5000", {"Invalid slot color index 5000 // ctl.ghost"}},
        {"99999999999", {"Invalid slot color index 2147483647 // ctl.ghost"}},
        {"3", {}},
    };
    // Gives the children distinct names, s0 to s3. Creation succeeds for the rejected indexes too:
    // the trace is the only sign that the colour was not stored.
    int n = 0;
    for (const Case& c : cases) {
        CTraceCapture trace;
        CAttrMap attrs;
        attrs.setText("slot-index", c.index);
        attrs.setText("color", "/Red");
        CObject* slot = nullptr;
        EXPECT_EQ(takeMessage(ghost->createChild(slot, "ui:view-color-slot", ("s" + std::to_string(n++)).c_str(), false,
                                                 &attrs, nullptr)),
                  "");
        EXPECT_EQ(trace.lines, c.traces) << c.index;
    }
    // The count is the highest stored index plus one, 3 + 1, so the rejected indexes have not
    // enlarged the table.
    EXPECT_EQ(ghost->colorSet()->slotColorNameCount(), 4);
    EXPECT_EQ(ghost->colorSet()->getSlotColor(3)->red(0), 200);

    CObject* holder = add(root, "holder", "core:object");
    CObject* orphan = nullptr;
    EXPECT_EQ(takeMessage(holder->createChild(orphan, "ui:view-color-slot", "c", false, nullptr, nullptr)),
              "Parent object is not a view.");
}

// A frame measures again after a layout change, and not before.
TEST_F(CViewControlsTest, FramesMeasureAgainAfterALayoutChange)
{
    auto* bordered = view<CFrame>("ctl.bordered");
    ASSERT_NE(bordered, nullptr);
    EXPECT_EQ(set(bordered, "width", "80"), "");
    ASSERT_EQ(harness->pass(0.1), "");
    // The right corner moves to 100 + 80 - 4 = 176. The old corner pixel at 159 now belongs to the
    // top edge, at offset 159 - 104 = 55, an odd column and so a gap: black.
    EXPECT_EQ(slotText(bordered, bordered->pieceSlot(2, 0)), "176 10 4 4");
    expectPixels(*harness, {{"moved top-right corner", 179, 10, 0, 0, 200},
                            {"old one, now an edge", 159, 10, 0, 0, 0},
                            {"widened fill", 170, 30, 200, 0, 0}});
}

TEST_F(CViewControlsTest, PicturesAlignCropAndTile)
{
    struct Case
    {
        const char* path;
        int x, y;
        bool cropped;
        const char* slot;
    };
    // Centred: 10 + (40 - 16) / 2 = 22 and 110 + (30 - 16) / 2 = 117. Far: 60 + 40 - 16 = 84 and
    // 110 + 30 - 16 = 124. The insets of 2 turn y 150 and height 30 into 152 and 26.
    const Case cases[] = {
        // 16 x 16 in 40 x 30: centred, and at the far sides.
        {"ctl.centred", 22, 117, true, "10 110 40 30"},
        {"ctl.far", 84, 124, false, "60 110 40 30"},
        // "Center" is not "center": left; "TB2" insets top and bottom.
        {"ctl.upper", 10, 152, true, "10 152 40 26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto* picture = view<CPicture>(c.path);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->imageX(), c.x);
        EXPECT_EQ(picture->imageY(), c.y);
        EXPECT_EQ(picture->isCropped(), c.cropped);
        // An uncropped picture draws through the last standard slot of the view; a cropped one
        // needs a slot of its own.
        EXPECT_EQ(picture->imageSlot() == picture->lastStandardSlot(), !c.cropped);
        EXPECT_EQ(slotText(picture, picture->imageSlot()), c.slot);
    }
    // Tile columns start at 150, 182, 214 and 246, rows at 100, 132 and 164. The picture ends
    // before 250 and 170, so the fourth column shows 4 px and the third row 6 px.
    expectPixels(*harness, {
                               {"centred image", 22, 117, 255, 255, 255},
                               {"centred image, far corner", 37, 132, 255, 255, 255},
                               {"left of it", 21, 120, 0, 0, 0},
                               {"below it", 30, 133, 0, 0, 0},
                               {"far image", 99, 139, 255, 255, 255},
                               {"cropped away at the top", 15, 150, 0, 0, 0},
                               {"inside the crop", 15, 152, 255, 255, 255},
                               // 32 x 32 cells from 150, 100 across 100 x 70.
                               {"tile lines", 150, 110, 255, 255, 255},
                               {"second column", 182, 110, 255, 255, 255},
                               {"fourth column, clipped", 246, 110, 255, 255, 255},
                               {"inside a cell", 160, 110, 0, 0, 0},
                               {"third row", 160, 164, 255, 255, 255},
                               {"below the picture", 160, 170, 0, 0, 0},
                               {"right of the picture", 250, 100, 0, 0, 0},
                           });
}

// Without an image the compact size is 0 x 0.
TEST_F(CViewControlsTest, APictureTakesItsImagesSizeAsCompactSize)
{
    EXPECT_EQ(rectText(view("ctl.compact")->lastTotalRect()), "60 150 16 16");
    EXPECT_EQ(rectText(view("ctl.empty")->lastTotalRect()), "80 150 0 0");
}

TEST_F(CViewControlsTest, GlobalLightFollowsTheWindowWithParallax)
{
    auto* light = view<CGlobalTexture>("ctl.light");
    ASSERT_NE(light, nullptr);
    // 300 x 0.5 - 16 / 2 + 40 / 4 and 200 x 0.25 - 8 / 2 + 150 / 4 (37.5
    // rounded away from zero).
    EXPECT_EQ(light->imageX(), 152);
    EXPECT_EQ(light->imageY(), 84);
    // Moving the left border from 40 to 80 shifts the image by a quarter of that: 150 - 8 + 80 / 4
    // = 162.
    EXPECT_EQ(set(light, "outer-border", "L80 T150"), "");
    ASSERT_EQ(harness->pass(0.1), "");
    EXPECT_EQ(light->imageX(), 162);
}

TEST_F(CViewControlsTest, GradientRowsRiseToTheMiddleAndFallAgain)
{
    struct Case
    {
        int32_t rows;
        std::vector<int> alphas;
    };
    // The peak sits at half the row count, rounded up: row 10 of 20, row 3 of 5. With one row it
    // would be row 1, past the end, so only the clear row 0 remains. The last of 20 rows is 25 and
    // not 0, since the fall stops one step short. The exact values also pin the rounding: 25.5
    // reads 25, but 178.5 reads 179.
    const Case cases[] = {
        {20, {0, 25, 51, 76, 102, 127, 153, 179, 204, 230, 255, 230, 204, 179, 153, 127, 102, 76, 51, 25}},
        {5, {0, 85, 170, 255, 170}},
        {2, {0, 255}},
        {1, {0}},
    };
    for (const Case& c : cases) {
        std::vector<int> alphas;
        for (int32_t k = 0; k < c.rows; ++k)
            alphas.push_back(CGradient::rowAlpha(k, c.rows));
        EXPECT_EQ(alphas, c.alphas) << c.rows;
    }
}

TEST_F(CViewControlsTest, GradientStripFollowsTheHeightByTwoRowsOrMore)
{
    auto* gradient = view<CGradient>("ctl.gradient");
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->builtHeight(), 20);
    // Its own strip, whatever "image-set" named.
    ASSERT_NE(gradient->imageSet(), nullptr);
    EXPECT_EQ(gradient->imageSet()->imageCount(), 1);
    // The strip starts at y 100, so the row is y - 100. White over black turns alpha straight into
    // brightness: row 5 has 127, row 19 has 25.
    expectPixels(*harness,
                 {{"top row", 265, 100, 0, 0, 0},
                  {"middle row", 265, 110, 255, 255, 255},
                  {"quarter", 279, 105, 127, 127, 127},
                  {"last row", 265, 119, 25, 25, 25},
                  {"below", 265, 120, 0, 0, 0}},
                 2);
    // A centred strip is aligned by its own size, although the picture first
    // aligned it before the strip existed.
    auto* centred = view<CGradient>("ctl.centredGradient");
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->imageX(), 204);
    EXPECT_EQ(centred->imageY(), 50);
    expectPixels(*harness, {{"left of the centred strip", 203, 60, 0, 0, 0},
                            {"centred strip", 204, 60, 255, 255, 255},
                            {"its last column", 235, 60, 255, 255, 255},
                            {"right of it", 236, 60, 0, 0, 0}});

    struct Case
    {
        const char* height;
        int32_t built;
    };
    // The order counts, because a case starts from the height the one before it built. 21 is one
    // row away from 20, and later from 22, so the strip is kept both times; 22 is two rows away
    // from 20 and rebuilds it. Heights above 512 build 512 rows.
    const Case cases[] = {{"21", 20}, {"22", 22}, {"21", 22}, {"600", 512}, {"700", 512}, {"1", 1}};
    double t = 0.1;
    for (const Case& c : cases) {
        EXPECT_EQ(set(gradient, "height", c.height), "");
        // Time moves on with each case, and the strip is checked only after the pass that follows
        // the new height.
        ASSERT_EQ(harness->pass(t += 0.1), "");
        EXPECT_EQ(gradient->builtHeight(), c.built) << c.height;
        EXPECT_EQ(gradient->gradientLayer()->height(), c.built) << c.height;
    }
}

} // namespace
} // namespace zyn
