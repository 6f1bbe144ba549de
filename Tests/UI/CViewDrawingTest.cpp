#include "UI/CSectorMap.h"
#include "UI/CSectorMapTile.h"
#include "UI/CViewBaseState.h"

#include "Tests/Support/UI/CRenderHarness.h"
#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace zyn {
namespace {

class CViewDrawingTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        ASSERT_EQ(load("DrawTree.xml"), "");
        win = view<CFillView>("win");
        harness = std::make_unique<CRenderHarness>(win);
        ASSERT_EQ(harness->pass(0.0), "");
    }

    CFillView* win = nullptr;
    std::unique_ptr<CRenderHarness> harness;
};

TEST_F(CViewDrawingTest, ViewsFillTheirVisiblePartWithOpacityProductsDownTheTree)
{
    EXPECT_EQ(win->sectorMap()->tilesX(), 3);
    EXPECT_EQ(win->sectorMap()->tilesY(), 2);
    EXPECT_EQ(harness->drawnTileCount(), 6);
    struct Case
    {
        const char* what;
        int x, y, r, g, b;
    };
    const Case cases[] = {
        {"background", 5, 5, 0, 0, 0},
        {"panel, first tile", 100, 10, 200, 0, 0},
        {"panel, second tile", 159, 49, 200, 0, 0},
        {"left of the panel", 99, 20, 0, 0, 0},
        {"right of the panel", 160, 20, 0, 0, 0},
        {"below the panel", 120, 50, 0, 0, 0},
        // White at 0.5 over black.
        {"group", 15, 65, 128, 128, 128},
        // Blue at 0.5 x 0.5 over the group's grey.
        {"inner", 25, 75, 96, 96, 146},
        // Red at 0.5 over grey, inside the group's box only.
        {"spill inside", 85, 135, 164, 64, 64},
        {"spill outside the group", 95, 135, 0, 0, 0},
        {"spill below the group", 85, 145, 0, 0, 0},
        {"dynamic view", 205, 15, 0, 0, 200},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(nearRgb(harness->rgb(c.x, c.y), c.r, c.g, c.b)) << c.what;
    EXPECT_DOUBLE_EQ(view("win.group.inner")->effectiveOpacity(), 0.25);
}

// The marking of a view's area inverts red and green and flips blue by 64
// and the fourth byte by 255.
TEST_F(CViewDrawingTest, DebugAreaInvertsTheViewsVisiblePart)
{
    // Drawing never writes the fourth byte, so give it a known value first.
    CSectorMapTile* tile = win->sectorMap()->tile(1, 1);
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x)
            tile->pixel(x, y)[3] = 0x11;
    view("win.marked")->invalidate();
    ASSERT_EQ(harness->pass(0.1), "");
    const std::array<uint8_t, 4> marked = harness->pixel(255, 155);
    EXPECT_EQ(marked[0], 255 ^ 64);
    EXPECT_EQ(marked[1], 0);
    EXPECT_EQ(marked[2], 0);
    EXPECT_EQ(marked[3], 0x11 ^ 255);
    EXPECT_EQ(harness->pixel(249, 155)[3], 0x11);
    EXPECT_EQ(harness->rgb(249, 155), "0 0 0");
}

// A dynamic view redraws over what the tile's cache restores; the static
// views below it are not drawn again. A change of a static view drops the
// cache of the tiles where it is part of it: not where it lies above a
// dynamic view.
TEST_F(CViewDrawingTest, StaticViewsComeFromTheTileCacheWhileADynamicViewRedraws)
{
    auto* panel = view<CFillView>("win.panel");
    auto* blinker = view<CFillView>("win.blinker");
    const int winDraws = win->drawCount, panelDraws = panel->drawCount, blinkerDraws = blinker->drawCount;

    blinker->colorSet()->setPrefix("Red");
    blinker->invalidateRect(CViewRect{0, 0, 5, 5});
    ASSERT_EQ(harness->pass(0.1), "");
    EXPECT_EQ(harness->drawnTileCount(), 1);
    EXPECT_EQ(win->drawCount, winDraws);
    EXPECT_EQ(panel->drawCount, panelDraws);
    EXPECT_EQ(blinker->drawCount, blinkerDraws + 1);
    // Only the dirty rectangle (one pixel more, as the pass rounds) changed.
    EXPECT_EQ(harness->rgb(200, 10), "200 0 0");
    EXPECT_EQ(harness->rgb(205, 15), "200 0 0");
    EXPECT_EQ(harness->rgb(206, 16), "0 0 200");

    auto* under = view<CFillView>("win.under");
    EXPECT_EQ(set(under, "color", "Red"), "");
    ASSERT_EQ(harness->pass(0.2), "");
    EXPECT_EQ(harness->drawnTileCount(), 2);
    EXPECT_EQ(win->drawCount, winDraws + 1); // only the lower tile from scratch
    EXPECT_EQ(harness->rgb(210, 120), "200 0 0");
    EXPECT_EQ(harness->rgb(210, 130), "200 0 0");
}

TEST_F(CViewDrawingTest, APaletteSwitchOnTheRootRecoloursEveryView)
{
    EXPECT_EQ(set(win, "palette", "Alt"), "");
    ASSERT_EQ(harness->pass(0.1), "");
    EXPECT_EQ(harness->drawnTileCount(), 6);
    EXPECT_EQ(harness->rgb(5, 5), "50 50 50");
    EXPECT_EQ(harness->rgb(120, 20), "0 0 120");
    // A palette the shared tree does not hold is an error and changes nothing.
    EXPECT_EQ(set(win, "palette", "Missing"), "Unable to find palette object 'Missing'.");
    ASSERT_EQ(harness->pass(0.2), "");
    EXPECT_EQ(harness->rgb(120, 20), "0 0 120");
}

TEST_F(CViewDrawingTest, DisabledViewsAndTheirDescendantsDrawInTheDisabledColour)
{
    EXPECT_EQ(set(view("win.group"), "is-disabled", "true"), "");
    EXPECT_TRUE(view("win.group.inner")->isDisabledInTree());
    EXPECT_FALSE(view("win.group.inner")->isDisabled());
    ASSERT_EQ(harness->pass(0.1), "");
    // Grey 90 at 0.5 over black, then at 0.25 over that.
    EXPECT_TRUE(nearRgb(harness->rgb(15, 65), 45, 45, 45));
    EXPECT_TRUE(nearRgb(harness->rgb(25, 75), 56, 56, 56));
}

TEST_F(CViewDrawingTest, HiddenAndTransparentViewsDrawNothing)
{
    auto* panel = view<CFillView>("win.panel");
    const int before = panel->drawCount;
    EXPECT_EQ(set(panel, "opacity", "0.0005"), "");
    ASSERT_EQ(harness->pass(0.1), "");
    EXPECT_EQ(panel->drawCount, before);
    EXPECT_EQ(harness->rgb(120, 20), "0 0 0");

    EXPECT_EQ(set(panel, "opacity", "1"), "");
    EXPECT_EQ(set(panel, "is-hidden", "true"), "");
    ASSERT_EQ(harness->pass(0.2), "");
    EXPECT_EQ(panel->drawCount, before);
    EXPECT_EQ(harness->rgb(120, 20), "0 0 0");

    EXPECT_EQ(set(panel, "is-hidden", "false"), "");
    ASSERT_EQ(harness->pass(0.3), "");
    EXPECT_EQ(harness->rgb(120, 20), "200 0 0");
}

// The drawable test is asked at most once per frame; older frames get the
// answer of the last one asked.
TEST(CViewDrawableTest, TheDrawableTestIsAskedOncePerFrame)
{
    struct CCountingView : CView
    {
        bool checkDrawable(int32_t frame) override
        {
            asked.push_back(frame);
            return frame != 7;
        }
        std::vector<int32_t> asked;
    } counting;
    EXPECT_FALSE(counting.isDrawable(7));
    EXPECT_FALSE(counting.isDrawable(7));
    EXPECT_FALSE(counting.isDrawable(6));
    EXPECT_TRUE(counting.isDrawable(8));
    EXPECT_EQ(counting.asked, (std::vector<int32_t>{7, 8}));
    counting.invalidate(); // no area: only the frame is forgotten
    EXPECT_TRUE(counting.isDrawable(6));
    // Without a brush nothing is stroked.
    const double points[] = {0, 0, 10, 10};
    counting.drawBrushPolyline(points, 2, 1.0, solidColor(1, 1, 1), 255);
}

} // namespace
} // namespace zyn
