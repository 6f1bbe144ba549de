// The point-list surface over an xy parameter of the instance: switching its
// freeform drawing on and off, and strokes in that mode.

#include "Tests/UISurface/CSurfaceFixture.h"

#include <cmath>

namespace zyn::test {
namespace {

using Points = std::vector<std::pair<double, double>>;

// The tests work from both ends: they switch or draw through the surface and read the result from
// the two parameters behind its first layer, the point list and the mode. Or they write the
// parameters and look at the layer. The surface and the parameters are looked up again for each
// test, after the base class has built the tree.
class CControlSurfaceFreeformTest : public CSurfaceFixture
{
protected:
    void SetUp() override
    {
        CSurfaceFixture::SetUp();
        xy = surface("xy");
        ASSERT_NE(xy, nullptr);
        points = param("ui.main-window.xy.curve.ui-param-xy");
        mode = param("ui.main-window.xy.curve.ui-param-freeform-drawing");
        ASSERT_NE(points, nullptr);
        ASSERT_NE(mode, nullptr);
    }

    // The xy points of the edited group, normalised, as the editor reads them.
    Points read() const
    {
        // The parameter's own element count sets the length, so a switch that adds or removes
        // points shows up in the size of the result.
        Points out;
        for (int32_t i = 0; i < points->getElementCount(-1); ++i) {
            const CParamValue v = points->getNormalizedValue(i, -1);
            out.emplace_back(v.v[0], v.v[1]);
        }
        return out;
    }
    // Replaces the list from element 0. The cases below count on the written list being the whole
    // one, with no points left over from a longer list before it.
    void write(const Points& list)
    {
        std::vector<CParamValue> values(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            values[i].v[0] = list[i].first;
            values[i].v[1] = list[i].second;
        }
        points->setNormalizedValues(0, int32_t(list.size()), values.data(), true, -1);
    }
    // The layer in the given mode, as a change coming back from the
    // parameter puts it (an undo, another editor).
    void setMode(bool on)
    {
        CParamValue v;
        v.v[0] = on ? 1.0 : 0.0;
        mode->setPlainValue(0, v, -1);
        // The layer must have followed the parameter by the time the call returns; no message is
        // pumped in between.
        ASSERT_EQ(xy->layerAt(0)->isFreeformDrawing, on);
    }
    double modeValue() const { return mode->getPlainValue(0, -1).v[0]; }

    CControlSurface* xy = nullptr;
    CUIParam* points = nullptr;
    CUIParam* mode = nullptr;
};

// Entering spreads sampleCount points evenly from 0 to 1 and gives each the height of the old
// curve there. Leaving drops inner points that lie close to the line through their neighbours and
// always keeps the two ends. Either way both parameters change in one undo step.
TEST_F(CControlSurfaceFreeformTest, EnteringResamplesAndLeavingThinsTheCurve)
{
    struct Case
    {
        const char* what;
        bool enter;
        int32_t sampleCount; // freeform point count (entering)
        double threshold;    // distance threshold (leaving)
        Points before;
        // Expected: the count, and points checked at some indexes.
        size_t count;
        // Pairs of an index in the resulting list and the point expected there.
        std::vector<std::pair<size_t, std::pair<double, double>>> at;
    };
    // Worked numbers: with 60 samples, sample i stands at i / 59, and the curve is 0 before its
    // first point at 0.2, so sample 1 has height 0. In the bend case (0.25, 0.27) lies about 0.014
    // from the line joining its neighbours and (0.75, 0.2) about 0.035, both under 0.05, so they
    // go, while (0.5, 0.5) stays. With a threshold of 0 even a point on the line stays. Coinciding
    // neighbours give no line to measure from, so the point between them is kept.
    const Case cases[] = {
        {"three points spread over the middle",
         true,
         60,
         0.05,
         {{0.2, 0.3}, {0.5, 0.6}, {0.8, 0.3}},
         60,
         {{0, {0.0, 0.0}}, {1, {1.0 / 59.0, 0.0}}, {59, {1.0, 0.0}}, {29, {29.0 / 59.0, 0.6}}}},
        {"one point: its height everywhere", true, 60, 0.05, {{0.4, 0.7}}, 60, {{0, {0.0, 0.7}}, {59, {1.0, 0.7}}}},
        {"a count below two gives the two ends",
         true,
         1,
         0.05,
         {{0.0, 0.5}, {1.0, 0.5}},
         2,
         {{0, {0.0, 0.5}}, {1, {1.0, 0.5}}}},
        {"a count beyond the parameter's limit is cut to it",
         true,
         5000,
         0.05,
         {{0.0, 0.5}, {1.0, 0.5}},
         999,
         {{998, {1.0, 0.5}}}},
        {"points on one line keep only the ends",
         false,
         60,
         0.01,
         {{0.0, 0.1}, {0.25, 0.3}, {0.5, 0.5}, {0.75, 0.7}, {1.0, 0.9}},
         2,
         {{0, {0.0, 0.1}}, {1, {1.0, 0.9}}}},
        {"a zero threshold keeps every point",
         false,
         60,
         0.0,
         {{0.0, 0.1}, {0.5, 0.5}, {1.0, 0.9}},
         3,
         {{1, {0.5, 0.5}}}},
        {"two points stay", false, 60, 0.5, {{0.0, 0.1}, {1.0, 0.9}}, 2, {{1, {1.0, 0.9}}}},
        {"a bend beyond the threshold stays, a smaller one goes",
         false,
         60,
         0.05,
         {{0.0, 0.0}, {0.25, 0.27}, {0.5, 0.5}, {0.75, 0.2}, {1.0, 0.0}},
         3,
         {{0, {0.0, 0.0}}, {1, {0.5, 0.5}}, {2, {1.0, 0.0}}}},
        {"a point between coinciding neighbours stays",
         false,
         60,
         0.5,
         {{0.5, 0.5}, {0.6, 0.9}, {0.5, 0.5}},
         3,
         {{1, {0.6, 0.9}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The layer is first put into the opposite mode, because a switch to the state it already
        // has does nothing. The points are written after that, so the switch starts from exactly
        // this list.
        if (!c.enter)
            setMode(true);
        else
            setMode(false);
        write(c.before);
        xy->setLayerFreeformPointCount(0, c.sampleCount);
        xy->setLayerFreeformDistanceThreshold(0, c.threshold);
        // Taken after the setup, so the one step counted below is the switch's own.
        const size_t historyBefore = history().size();
        ASSERT_EQ(takeMessage(xy->setFreeformDrawing(0, c.enter)), "");
        const Points after = read();
        // An assert, because the indexes checked next are valid only for the expected count.
        ASSERT_EQ(after.size(), c.count);
        for (const auto& [index, expected] : c.at) {
            EXPECT_NEAR(after[index].first, expected.first, 1e-6) << index;
            // Heights get a wider tolerance than positions: sample 29 stands at 0.4915, just short
            // of the peak at 0.5, where the straight line from (0.2, 0.3) to (0.5, 0.6) gives
            // about 0.592, not 0.6.
            EXPECT_NEAR(after[index].second, expected.second, 0.02) << index;
        }
        EXPECT_EQ(modeValue(), c.enter ? 1.0 : 0.0);
        EXPECT_EQ(xy->layerAt(0)->isFreeformDrawing, c.enter);
        // A selection names its points by index, and the old indexes mean nothing in the new list.
        EXPECT_TRUE(xy->selection().isEmpty());
        const std::vector<std::string> titles = history();
        ASSERT_EQ(titles.size(), historyBefore + 1);
        // Only the start of the title is compared; text may follow it.
        EXPECT_EQ(titles.back().rfind("Freeform drawing mode toggle", 0), 0u) << titles.back();
    }
}

// Such a switch is no error: it returns an empty message, but leaves the points, the mode, the
// edit group and the history as they were.
TEST_F(CControlSurfaceFreeformTest, ASwitchThatCannotOrNeedNotHappenChangesNothing)
{
    write({{0.0, 0.2}, {0.5, 0.6}, {1.0, 0.2}});
    const Points before = read();
    const size_t historyBefore = history().size();
    // The layer without a mode parameter, layers that do not exist, and the
    // state the layer already has.
    const struct
    {
        int32_t layer;
        bool on;
    } cases[] = {{2, true}, {7, true}, {-1, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layer);
        ASSERT_EQ(takeMessage(xy->setFreeformDrawing(c.layer, c.on)), "");
        EXPECT_EQ(read(), before);
        EXPECT_EQ(modeValue(), 0.0);
        // No parameter may stay in the edit group, or a switch that did nothing would leave an
        // edit open.
        EXPECT_EQ(xy->editGroup().params().count(), 0);
        EXPECT_EQ(history().size(), historyBefore);
        // All layers are checked, so a bad index cannot have switched another layer instead.
        for (int32_t l = 0; l < xy->layerCount(); ++l)
            EXPECT_FALSE(xy->layerAt(l)->isFreeformDrawing);
    }
}

TEST_F(CControlSurfaceFreeformTest, TheCommandsSwitchTheCurrentLayerAndUndoRestoresBothParameters)
{
    write({{0.0, 0.2}, {0.5, 0.6}, {1.0, 0.2}});
    const Points before = read();
    const int32_t position = client->undoHistoryPos();
    ASSERT_EQ(takeMessage(xy->runEvent(CString("toggle-freeform-drawing"))), "");
    // No sample count is set in this test, so the 60 is the one the layer starts with.
    EXPECT_EQ(read().size(), 60u);
    EXPECT_EQ(modeValue(), 1.0);
    // The points and the mode share one step; with two, a single undo would leave a freeform curve
    // in point mode or the reverse.
    ASSERT_EQ(client->undoHistoryPos(), position + 1);

    client->setUndoHistoryPos(position);
    CMessageQueue::pump();
    // Compared exactly: undo brings back the stored points, while leaving the mode would only thin
    // the 60 samples.
    EXPECT_EQ(read(), before);
    EXPECT_EQ(modeValue(), 0.0);
    EXPECT_FALSE(xy->layerAt(0)->isFreeformDrawing);

    // From here the mode goes on, off by the disable command, on, and off again, so the toggle is
    // seen to work in both directions.
    ASSERT_EQ(takeMessage(xy->runEvent(CString("toggle-freeform-drawing"))), "");
    ASSERT_EQ(takeMessage(xy->runEvent(CString("disable-freeform-drawing"))), "");
    EXPECT_EQ(modeValue(), 0.0);
    EXPECT_FALSE(xy->layerAt(0)->isFreeformDrawing);
    ASSERT_EQ(takeMessage(xy->runEvent(CString("toggle-freeform-drawing"))), "");
    ASSERT_EQ(takeMessage(xy->runEvent(CString("toggle-freeform-drawing"))), "");
    EXPECT_EQ(modeValue(), 0.0);
}

// The curve starts flat at 0.2 with 60 samples. A level stroke over the middle third must lift
// only the samples it passes over, without adding or removing any.
TEST_F(CControlSurfaceFreeformTest, AStrokeRedrawsTheFreeformCurveAsOneStep)
{
    write({{0.0, 0.2}, {1.0, 0.2}});
    ASSERT_EQ(takeMessage(xy->setFreeformDrawing(0, true)), "");
    // Ends the hold left by the switch, so the stroke is counted as a step of its own.
    ASSERT_EQ(takeMessage(xy->unholdParams()), "");
    render();
    const size_t historyBefore = history().size();
    // Across the middle third, a quarter of the plot from its top.
    const double top = xy->graphMarginY();
    // Pixels run downwards and values upwards, so a quarter of the height below the top is the
    // value 0.75.
    const double y = top + xy->graphHeight() / 4.0;
    const double x0 = xy->graphMarginX() + xy->graphWidth() / 3.0;
    const double x1 = xy->graphMarginX() + xy->graphWidth() * 2.0 / 3.0;
    dragAt(xy, x0, y, x1, y, 20);
    const Points after = read();
    ASSERT_EQ(after.size(), 60u);
    // Sample 30 stands at about 0.51, inside the stroke from 1/3 to 2/3. Samples 5 and 55, at
    // about 0.08 and 0.93, lie outside it and keep 0.2.
    EXPECT_NEAR(after[30].second, 0.75, 0.02);
    EXPECT_NEAR(after[5].second, 0.2, 1e-6);
    EXPECT_NEAR(after[55].second, 0.2, 1e-6);
    EXPECT_TRUE(xy->selection().isEmpty());
    EXPECT_FALSE(xy->isLeftButtonDown());
    // The stroke's 20 moves together make one undo step.
    ASSERT_EQ(history().size(), historyBefore + 1);
}

} // namespace
} // namespace zyn::test
