/*
 * Checks how views react to brush set, colour, palette and gradient attributes, and when a layout
 * reports a changed area. The fixture registers two small brush sets, loads a view tree and hands
 * each test its panel view. Tests set attributes as text, an empty answer meaning success, then
 * inspect the view and its graph's repaint list. Time comes from CUIClock, which a test sets
 * before it sends "render".
 */
#include "Core/CTarget.h"
#include "Other/CBrushSet.h"
#include "UI/CUIClock.h"
#include "UI/CValueGraph.h"
#include "UI/Resources/CBrushSetObject.h"

#include "Tests/UI/CViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace zyn {
namespace {

// A brush set whose brushes have these widths, in this order.
Bytes brushSetBytes(const std::vector<double>& widths)
{
    CByteBuilder b;
    // The count must match the records the loop writes. Only the width differs between brushes, so
    // it is what tells them apart in the tests.
    b.u32(1).u32(uint32_t(widths.size()));
    for (double w : widths)
        b.f64(w).u32(0).u32(1).f64(1.0).u32(1).f64(0.5).u32(1).u8({255});
    return b.bytes;
}

class CViewResourcesTest : public CViewTreeFixture
{
protected:
    void SetUp() override
    {
        CViewTreeFixture::SetUp();
        addTestResource("test/views/near.bs", brushSetBytes({0.8, 1.2, 1.0}));
        addTestResource("test/views/tie.bs", brushSetBytes({0.5, 1.5}));
        for (const auto& [name, file] : {std::pair{"near", "test/views/near.bs"}, {"tie", "test/views/tie.bs"}}) {
            CObject* set = add(shared, name, "brushset");
            EXPECT_EQ(set_(set, "file", file), "");
        }
        // A fatal failure here makes gtest skip the test body, so no test runs with a null panel.
        ASSERT_EQ(load("ViewTree.xml"), "");
        panel = view("main.panel");
    }

    // Needed in SetUp, where the local variable "set" hides the inherited function of that name.
    static std::string set_(CObject* object, const char* name, const char* text) { return set(object, name, text); }

    bool repaintListed(CView* v) const
    {
        // The list is null when nothing is queued, which counts as not listed.
        const CValueGraph::AreaList* list = v->area()->graph()->list(CValueGraph::kToRepaint);
        if (!list)
            return false;
        for (CViewArea* a : *list)
            if (a == v->area())
                return true;
        return false;
    }
    // Empties the list for the whole graph, not just for this view's area.
    void clearRepaints(CView* v) { v->area()->graph()->releaseList(v->area()->graph()->takeList(CValueGraph::kToRepaint)); }

    CView* panel = nullptr;
};

TEST_F(CViewResourcesTest, BrushSetsGiveTheNearestBrushFirstAmongEquals)
{
    EXPECT_EQ(set(panel, "brush-set", "shared::near"), "");
    ASSERT_NE(panel->brush(), nullptr);
    // 1.0 is the last of the three widths, so the choice goes by width and not by position.
    EXPECT_EQ(panel->brush()->width(), 1.0);
    EXPECT_EQ(set(panel, "brush-set", "shared::tie"), "");
    // 0.5 and 1.5 are equally far from 1.0, so the first one wins.
    EXPECT_EQ(panel->brush()->width(), 0.5);

    // Not a brush set: the set and brush stay.
    clearRepaints(panel);
    EXPECT_EQ(set(panel, "brush-set", "shared::pal.Main"),
              "Name attribute 'brush-set' refers to object 'shared::pal.Main' ('pal.Main') of incompatible type.");
    EXPECT_EQ(panel->brush()->width(), 0.5);
    EXPECT_FALSE(repaintListed(panel));
    EXPECT_EQ(set(panel, "brush-set", "shared::none"),
              "Name attribute 'brush-set' refers to a non-existent object 'shared::none' ('.none')");

    // Unlike a bad name, the empty text drops both set and brush, and queues a repaint.
    EXPECT_EQ(set(panel, "brush-set", ""), "");
    EXPECT_EQ(panel->brushSet(), nullptr);
    EXPECT_EQ(panel->brush(), nullptr);
    EXPECT_TRUE(repaintListed(panel));
}

TEST_F(CViewResourcesTest, ColourAndPaletteAttributesRespectSharingAndRoots)
{
    // Settles earlier changes, so that isChanged below can only reflect the new colour.
    panel->colorSet()->updateColors();
    clearRepaints(panel);
    EXPECT_EQ(set(panel, "color", "Red"), "");
    EXPECT_FALSE(panel->colorSet()->isChanged());
    EXPECT_TRUE(repaintListed(panel));

    CView* borrower = view("main.panel.borrower");
    clearRepaints(panel);
    // The borrower accepts the colour without an error, yet the panel's colour set keeps "Red" and
    // no repaint is queued.
    EXPECT_EQ(set(borrower, "color", "Blue"), "");
    EXPECT_EQ(narrowText(panel->colorSet()->prefix()), "Red");
    EXPECT_FALSE(repaintListed(borrower));

    EXPECT_EQ(set(panel, "palette", "Missing"), "");
    EXPECT_EQ(set(view("main"), "palette", "Missing"), "Unable to find palette object 'Missing'.");
}

// The animation moves the series position with the user-interface clock at
// every "render" of the window, and stops at the first "render" after it was
// switched off.
TEST_F(CViewResourcesTest, GradientAnimationFollowsTheClockAndStopsCleanly)
{
    CObject* renderer = root->findObject("main.window-renderer");
    ASSERT_NE(renderer, nullptr);
    CUIClock::set(10.0);
    EXPECT_EQ(set(panel, "is-gradient-animated", "true"), "");
    for (const char* path : {"main.panel.borrower", "main.panel.slots-a", "main.panel.slots-b"})
        EXPECT_TRUE(view(path)->isGradientAnimated()) << path;
    EXPECT_EQ(panel->gradientStart(), 10.0);

    // About 0.2467 seconds: the position is 0.5 at clock 10.2467 and 1.0 at 10.4935.
    const double quarter = 3.141592653589793 * 3.141592653589793 / 40.0;
    const double cases[][2] = {{0.0, 0.0}, {quarter, 0.5}, {2 * quarter, 1.0}};
    for (const auto& c : cases) {
        CUIClock::set(10.0 + c[0]);
        ASSERT_EQ(takeMessage(renderer->sendEvent("render")), "");
        EXPECT_NEAR(panel->colorSet()->seriesPosition(), c[1], 1e-9) << c[0];
    }
    // Switching on again changes nothing.
    CUIClock::set(20.0);
    EXPECT_EQ(set(panel, "is-gradient-animated", "true"), "");
    // The start stays at 10.0 although the clock reads 20.0, so a repeated switch-on does not
    // restart the animation.
    EXPECT_EQ(panel->gradientStart(), 10.0);

    EXPECT_EQ(set(panel, "is-gradient-animated", "false"), "");
    ASSERT_EQ(takeMessage(renderer->sendEvent("render")), "");
    EXPECT_EQ(panel->colorSet()->seriesPosition(), 0.0);
    // A marker value: if the next "render" still drove or reset the position, 0.7 would be lost.
    panel->colorSet()->setSeriesPosition(0.7);
    ASSERT_EQ(takeMessage(renderer->sendEvent("render")), "");
    EXPECT_EQ(panel->colorSet()->seriesPosition(), 0.7);
}

TEST_F(CViewResourcesTest, AreaUpdatesAreReportedOnlyWhenAskedAndChanged)
{
    CObject* listener = add(root, "listener", "test:recorder");
    listener->listenObject(panel->getFullName(), "view-area-update", "ping");
    EXPECT_EQ(takeMessage(panel->runEvent("request-view-area-updates")), "");
    // Drops whatever the request itself logged, so only the layouts below count.
    eventLog().clear();
    // Forces a layout pass over an area whose rectangle has not changed; that alone must not send
    // an event.
    panel->area()->setForceUpdate(true);
    panel->area()->graph()->addAreaToPlace(panel->area());
    ASSERT_EQ(takeMessage(panel->performLayout()), "");
    EXPECT_TRUE(eventLog().empty());

    EXPECT_EQ(set(panel, "width", "120"), "");
    ASSERT_EQ(takeMessage(panel->performLayout()), "");
    EXPECT_EQ(eventLog(), std::vector<std::string>{"ping listener"});
    EXPECT_EQ(rectText(panel->lastTotalRect()), "10 20 120 50");
}

} // namespace
} // namespace zyn
