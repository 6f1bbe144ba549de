// The scroller bar on the headless desktop: offset, ratio and thumb
// geometry as tables, its commands, timed scrolling under the test clock,
// snapshots, ui-params, and pointer gestures injected as mouse messages.

#include "UI/Controls/CScrollerBar.h"
#include "Core/CTimerClass.h"
#include "Platform/CMessageQueue.h"
#include "Platform/CWindowTimer.h"
#include "UI/CUIParam.h"
#include "UI/CViewColorSlotRect.h"

#include "Tests/UI/Headless/CMouseTreeFixture.h"

#include <cmath>

namespace zyn {
namespace {

using Msg = CWindowMessageId;

class CScrollerBarTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        CHeadlessDesktop::reset();
        ASSERT_EQ(CWindowClass::instance().init("Zynthar Brisal BSQ vst "), nullptr);
        ASSERT_EQ(CTimerClass::instance().init("Zynthar Brisal BSQ vst "), nullptr);
        ASSERT_EQ(load("ScrollerTree.xml"), "");
        renderer = view<CWindowRenderer>("main.window-renderer");
        ASSERT_EQ(takeMessage(renderer->applyWindowBounds(false)), "");
        renderer->setWindowPosition(100, 100);
        ASSERT_EQ(takeMessage(renderer->createWindow(300, 240)), "");
        ASSERT_EQ(takeMessage(view("main")->area()->updateLayout()), "");
        bar = view<CScrollerBar>("main.pane.scroller-h.bar");
        zoom = view<CScrollerBar>("main.zoom.scroller-v.bar");
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(zoom, nullptr);
        ASSERT_EQ(takeMessage(bar->runEvent("update-scroller")), "");
        ASSERT_EQ(takeMessage(zoom->runEvent("update-scroller")), "");
    }
    void TearDown() override
    {
        CViewTreeFixture::TearDown();
        CHeadlessDesktop::reset();
    }
    static std::string state(CScrollerBar* b)
    {
        char text[160];
        std::snprintf(text, sizeof text, "%.4g %.4g thumb %.4g %.4g", b->offset(), b->ratio(), b->thumbOffset(),
                      b->thumbRatio());
        return text;
    }
    // The pane's own scroll attribute as the bar wrote it.
    static double viewAttr(CScrollerBar* b, const char* name) { return b->scrolledView()->getAttrDouble(name); }
    // A mouse message at a point of the bar (its own coordinates).
    void mouseOn(CScrollerBar* b, uint32_t message, double x, double y, int32_t high = 0)
    {
        const int32_t sx = int32_t(renderer->actualX() + b->lastTotalRect().x + x);
        const int32_t sy = int32_t(renderer->actualY() + b->lastTotalRect().y + y);
        EXPECT_TRUE(CHeadlessDesktop::mouse(message, sx, sy, high));
    }
    void ticks(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i) {
            CWindowTimer::advanceTestClock(63);
            CMessageQueue::pump();
        }
    }

    CWindowRenderer* renderer = nullptr;
    CScrollerBar* bar = nullptr;
    CScrollerBar* zoom = nullptr;
};

// Puts the horizontal bar's pane at (offset, ratio) and lets the bar follow,
// from a view of the whole content, so that the thumb's way there is always
// the same.
void resetPane(CScrollerBar* b, CView* root, double offset, double ratio)
{
    CView* pane = b->scrolledView();
    ASSERT_NE(pane, nullptr);
    for (const auto& [o, r] : {std::pair{0.0, 1.0}, std::pair{offset, ratio}}) {
        ASSERT_EQ(takeMessage(pane->setAttrReal("ratio-x", r, true)), "");
        ASSERT_EQ(takeMessage(pane->setAttrReal("offset-x", o, true)), "");
        ASSERT_EQ(takeMessage(root->area()->updateLayout()), "");
        ASSERT_EQ(takeMessage(b->runEvent("update-scroller")), "");
    }
}

TEST_F(CScrollerBarTest, OffsetRatioAndThumbGeometry)
{
    struct Op
    {
        bool isRatio;
        double value;
        int32_t anchor;
    };
    struct Case
    {
        const char* name;
        double offset, ratio;
        std::vector<Op> ops;
        const char* state;
        const char* body;
    };
    const Case cases[] = {
        {"offset below 0", 0, 0.25, {{false, -0.3, 0}}, "0 0.25 thumb 0 0.25", "0 0 50 12"},
        {"offset beyond the end", 0, 0.25, {{false, 0.9, 0}}, "0.75 0.25 thumb 0.75 0.25", "150 0 50 12"},
        {"ratio about the centre", 0.2, 0.4, {{true, 0.5, 0}}, "0.15 0.5 thumb 0.15 0.5", "30 0 100 12"},
        {"ratio about the centre at the end", 0.6, 0.4, {{true, 0.5, 0}}, "0.5 0.5 thumb 0.5 0.5", "100 0 100 12"},
        {"ratio keeping the start", 0.2, 0.4, {{true, 0.5, -1}}, "0.2 0.5 thumb 0.2 0.5", "40 0 100 12"},
        {"ratio keeping the start, cut at the end",
         0.6,
         0.3,
         {{true, 0.6, -1}},
         "0.6 0.4 thumb 0.6 0.4",
         "120 0 80 12"},
        {"ratio keeping the end", 0.2, 0.4, {{true, 0.5, 1}}, "0.1 0.5 thumb 0.1 0.5", "20 0 100 12"},
        {"ratio above 1", 0, 0.25, {{true, 1.5, 0}}, "0 1 thumb 0 1", "0 0 200 12"},
        // Below the view's minimum ratio; the thumb never shorter than 40 px.
        {"ratio below the minimum", 0.5, 0.25, {{true, 0.001, 0}}, "0.62 0.01 thumb 0.525 0.2", "105 0 40 12"},
        // An enlarged thumb follows the window at half its speed, and is
        // pushed along by the window's end.
        {"enlarged thumb", 0.3, 0.05, {}, "0.3 0.05 thumb 0.3 0.2", "60 0 40 12"},
        {"enlarged thumb moved", 0.3, 0.05, {{false, 0.32, 0}}, "0.32 0.05 thumb 0.31 0.2", "62 0 40 12"},
        {"enlarged thumb pushed", 0.3, 0.05, {{false, 0.9, 0}}, "0.9 0.05 thumb 0.75 0.2", "150 0 40 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetPane(bar, view("main"), c.offset, c.ratio);
        for (const Op& op : c.ops) {
            CError* error =
                op.isRatio ? bar->setRatio(op.value, op.anchor, true) : bar->setOffset(op.value, true, true);
            ASSERT_EQ(takeMessage(error), "");
        }
        EXPECT_EQ(state(bar), c.state);
        EXPECT_EQ(rectText(bar->partRect(CScrollerBar::kBody)), c.body);
        if (!c.ops.empty()) {
            // The view keeps its cells in single precision.
            EXPECT_NEAR(viewAttr(bar, "offset-x"), bar->offset(), 1e-6);
            EXPECT_NEAR(viewAttr(bar, "ratio-x"), bar->ratio(), 1e-6);
        }
        // The scroller shows while something is hidden.
        EXPECT_EQ(view("main.pane.scroller-h")->isStateSet("shown"), bar->ratio() < 1.0);
    }
}

TEST_F(CScrollerBarTest, TheRealRangeBandAndTheResizeableBarsShownState)
{
    // Vertical, 12 x 200 at x 278: the band at 40 % of the width, 20 % wide,
    // over the visible window.
    const CViewColorSlotRect* band = zoom->colorSlot(zoom->realRangeSlot());
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(rectText(band->requested()), "282.8 50 2.4 100");
    ASSERT_EQ(takeMessage(zoom->setRatio(1.5, 0, true)), "");
    EXPECT_TRUE(view("main.zoom.scroller-v")->isStateSet("shown"));
}

TEST_F(CScrollerBarTest, CommandsAndTimedScrolling)
{
    auto run = [&](CScrollerBar* b, const char* command, const char* field = nullptr, double value = 0.0) {
        CAttrMap attrs;
        if (field)
            attrs.findOrInsertCStr(field)->value = CAttrValue::fromDouble(value);
        EXPECT_EQ(takeMessage(b->runEvent(command, attrs)), "") << command;
    };
    run(bar, "scroll", "offset", 0.5);
    EXPECT_EQ(state(bar), "0.5 0.25 thumb 0.5 0.25");
    run(bar, "scroll-by", "delta", -0.2);
    EXPECT_EQ(state(bar), "0.3 0.25 thumb 0.3 0.25");
    run(bar, "change-ratio-by", "delta", 0.2);
    EXPECT_EQ(bar->ratio(), 0.25);
    run(zoom, "change-ratio-by", "delta", -0.2);
    EXPECT_EQ(state(zoom), "0.35 0.3 thumb 0.35 0.3");

    // A tenth at once, four silent ticks, then a tenth per tick.
    run(bar, "scroll", "offset", 0.0);
    run(bar, "scroll-start", "delta", 1.0);
    EXPECT_NEAR(bar->offset(), 0.1, 1e-12);
    ticks(4);
    EXPECT_NEAR(bar->offset(), 0.1, 1e-12);
    ticks(1);
    EXPECT_NEAR(bar->offset(), 0.2, 1e-12);
    ticks(2);
    EXPECT_NEAR(bar->offset(), 0.4, 1e-12);
    run(bar, "scroll-stop");
    ticks(3);
    EXPECT_NEAR(bar->offset(), 0.4, 1e-12);
    run(bar, "scroll-start", "delta", -1.0);
    EXPECT_NEAR(bar->offset(), 0.3, 1e-12);
    run(bar, "scroll-stop");
}

TEST_F(CScrollerBarTest, SnapshotsSwapTwoViews)
{
    ASSERT_EQ(takeMessage(bar->runEvent("switch-snapshot")), "");
    EXPECT_EQ(state(bar), "0 0.25 thumb 0 0.25");
    // The first switch shows everything, the second the view before it.
    ASSERT_EQ(takeMessage(zoom->runEvent("switch-snapshot")), "");
    EXPECT_EQ(viewAttr(zoom, "offset-y"), 0.0);
    EXPECT_EQ(viewAttr(zoom, "ratio-y"), 1.0);
    ASSERT_EQ(takeMessage(view("main")->area()->updateLayout()), "");
    ASSERT_EQ(takeMessage(zoom->runEvent("update-scroller")), "");
    EXPECT_EQ(state(zoom), "0 1 thumb 0 1");
    ASSERT_EQ(takeMessage(zoom->runEvent("switch-snapshot")), "");
    EXPECT_EQ(viewAttr(zoom, "offset-y"), 0.25);
    EXPECT_EQ(viewAttr(zoom, "ratio-y"), 0.5);
}

TEST_F(CScrollerBarTest, TheStateCanLiveInTwoUIParams)
{
    auto* kept = view<CScrollerBar>("main.kept.scroller-h.bar");
    auto* ratio = view<CUIParam>("main.kept.scroller-h.bar.ui-param-ratio");
    auto* offset = view<CUIParam>("main.kept.scroller-h.bar.ui-param-offset");
    ASSERT_NE(ratio, nullptr);
    // Values that arrive in the ui-params (a stored setting, a preset) move
    // the view, the ratio first.
    ASSERT_EQ(takeMessage(offset->setAttrVerbatim("shared-attribute-value", "0.25", true)), "");
    ASSERT_EQ(takeMessage(ratio->setAttrVerbatim("shared-attribute-value", "0.5", true)), "");
    EXPECT_EQ(viewAttr(kept, "ratio-x"), 0.5);
    EXPECT_EQ(viewAttr(kept, "offset-x"), 0.25);
    // What the bar writes goes into the ui-params too.
    ASSERT_EQ(takeMessage(kept->setOffset(0.125, true, true)), "");
    EXPECT_EQ(offset->getNormalizedValue(0).v[0], 0.125);
    EXPECT_EQ(kept->offset(), 0.125);
}

TEST_F(CScrollerBarTest, TheBarFollowsANewScrolledView)
{
    // The parent names another view: the bar follows its "update-scroller"
    // and no longer the first one's.
    CView* picture = view("main.pane.scroller-h");
    ASSERT_EQ(set(picture, "scrolled-view", "main.zoom"), "");
    ASSERT_EQ(bar->scrolledView(), view("main.zoom"));
    ASSERT_EQ(takeMessage(view("main.zoom")->updateScroller()), "");
    EXPECT_EQ(bar->offset(), 0.0);
    EXPECT_EQ(bar->ratio(), 1.0);
    ASSERT_EQ(takeMessage(view("main.pane")->setAttrReal("offset-x", 0.5, true)), "");
    ASSERT_EQ(takeMessage(view("main.pane")->updateScroller()), "");
    EXPECT_EQ(bar->offset(), 0.0);
}

TEST_F(CScrollerBarTest, DraggingTheThumb)
{
    const int32_t cursors = CHeadlessDesktop::cursorShowCount();
    mouseOn(bar, Msg::kMouseMove, 25, 6);
    EXPECT_EQ(bar->hoveredPart(), CScrollerBar::kBody);
    mouseOn(bar, Msg::kLButtonDown, 25, 6, Msg::kMouseLeft);
    EXPECT_EQ(bar->activePart(), CScrollerBar::kBody);
    // A normal thumb drags with the pointer shown.
    EXPECT_EQ(CHeadlessDesktop::cursorShowCount(), cursors);
    mouseOn(bar, Msg::kMouseMove, 45, 6, Msg::kMouseLeft);
    EXPECT_NEAR(bar->offset(), 0.1, 1e-9);
    EXPECT_NEAR(viewAttr(bar, "offset-x"), 0.1, 1e-9);
    // "update-scroller" during the drag changes nothing.
    ASSERT_EQ(takeMessage(view("main.pane")->setAttrReal("offset-x", 0.5, true)), "");
    ASSERT_EQ(takeMessage(bar->runEvent("update-scroller")), "");
    EXPECT_NEAR(bar->offset(), 0.1, 1e-9);
    // Beyond the end the thumb stops at the end; the hover stays.
    mouseOn(bar, Msg::kMouseMove, 199, 6, Msg::kMouseLeft);
    EXPECT_NEAR(bar->offset(), 0.75, 1e-9);
    EXPECT_EQ(bar->hoveredPart(), CScrollerBar::kBody);
    mouseOn(bar, Msg::kMouseMove, 10, 6, Msg::kMouseLeft);
    EXPECT_NEAR(bar->offset(), 0.0, 1e-9);
    mouseOn(bar, Msg::kLButtonUp, 10, 6);
    EXPECT_EQ(bar->activePart(), CScrollerBar::kNone);
}

TEST_F(CScrollerBarTest, TrackClicksScrollAPageAtATime)
{
    mouseOn(bar, Msg::kLButtonDown, 150, 6, Msg::kMouseLeft);
    EXPECT_EQ(bar->activePart(), CScrollerBar::kNone);
    EXPECT_NEAR(bar->offset(), 0.25, 1e-9);
    ticks(4);
    EXPECT_NEAR(bar->offset(), 0.25, 1e-9);
    ticks(1);
    EXPECT_NEAR(bar->offset(), 0.5, 1e-9);
    mouseOn(bar, Msg::kLButtonUp, 150, 6);
    ticks(5);
    EXPECT_NEAR(bar->offset(), 0.5, 1e-9);
    // Before the thumb: backwards.
    mouseOn(bar, Msg::kLButtonDown, 10, 6, Msg::kMouseLeft);
    EXPECT_NEAR(bar->offset(), 0.25, 1e-9);
    mouseOn(bar, Msg::kLButtonUp, 10, 6);
    // The right button never scrolls a page.
    mouseOn(bar, Msg::kRButtonDown, 180, 6, Msg::kMouseRight);
    mouseOn(bar, Msg::kRButtonUp, 180, 6);
    ticks(6);
    EXPECT_NEAR(bar->offset(), 0.25, 1e-9);
}

TEST_F(CScrollerBarTest, TheWheelScrollsOrZooms)
{
    resetPane(bar, view("main"), 0.5, 0.25);
    mouseOn(bar, Msg::kMouseWheel, 100, 6, Msg::kWheelDelta);
    EXPECT_NEAR(bar->offset(), 0.4, 1e-9);
    mouseOn(bar, Msg::kMouseWheel, 100, 6, -Msg::kWheelDelta);
    EXPECT_NEAR(bar->offset(), 0.5, 1e-9);
    mouseOn(zoom, Msg::kMouseWheel, 6, 100, -Msg::kWheelDelta);
    EXPECT_NEAR(zoom->ratio(), 0.4, 1e-9);
}

TEST_F(CScrollerBarTest, DoubleClicksAndRightDragsOfTheZoomBar)
{
    // A right drag on the body zooms: down zooms in, up zooms out; the
    // pointer is hidden meanwhile.
    const int32_t cursors = CHeadlessDesktop::cursorShowCount();
    mouseOn(zoom, Msg::kRButtonDown, 6, 100, Msg::kMouseRight);
    EXPECT_EQ(zoom->activePart(), CScrollerBar::kBody);
    mouseOn(zoom, Msg::kMouseMove, 6, 120, Msg::kMouseRight);
    EXPECT_LT(CHeadlessDesktop::cursorShowCount(), cursors);
    EXPECT_NEAR(zoom->ratio(), 0.4, 1e-9);
    mouseOn(zoom, Msg::kMouseMove, 6, 80, Msg::kMouseRight);
    EXPECT_NEAR(zoom->ratio(), 0.6, 1e-9);
    mouseOn(zoom, Msg::kRButtonUp, 6, 80);
    EXPECT_EQ(zoom->activePart(), CScrollerBar::kNone);
    EXPECT_EQ(CHeadlessDesktop::cursorShowCount(), cursors);
    // A double click switches the snapshot and begins no drag.
    mouseOn(zoom, Msg::kLButtonDown, 6, 100, Msg::kMouseLeft);
    mouseOn(zoom, Msg::kLButtonUp, 6, 100);
    mouseOn(zoom, Msg::kLButtonDoubleClick, 6, 100, Msg::kMouseLeft);
    EXPECT_EQ(zoom->activePart(), CScrollerBar::kNone);
    EXPECT_EQ(viewAttr(zoom, "ratio-y"), 1.0);
    mouseOn(zoom, Msg::kLButtonUp, 6, 100);
}

} // namespace
} // namespace zyn
