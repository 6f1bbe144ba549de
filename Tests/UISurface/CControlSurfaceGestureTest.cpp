// The control surface under the mouse against the real audio side: drags,
// wheel steps and double-clicks on the band sliders become parameter
// changes, each gesture one undo step; edits of points and their write-back.

#include "Tests/UISurface/CSurfaceFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace zyn::test {
namespace {

class CControlSurfaceGestureTest : public CSurfaceFixture
{
protected:
    // The band gain in dB of a group, as the audio side holds it.
    double bandDb(int32_t band, int32_t group = 0) const
    {
        const std::vector<double> values = audioValues("modBrisalBSQ.gains", group);
        if (band >= int32_t(values.size()))
            return -999.0;
        CString text;
        bridge("ui.gains-bridge")->formatPlainValue(text, values[size_t(band)], 0, 3);
        return std::atof(narrowText(text).c_str());
    }
    // The knob of a band slider, in view pixels.
    void knob(CControlSurface* view, int32_t band, double& x, double& y) const
    {
        const CControlSurfaceSliderBar& bar = view->sliderBars()[band];
        x = bar.rect.x + bar.rect.width / 2.0;
        y = bar.pixelPos[1] - view->lastTotalRect().y;
    }
};

TEST_F(CControlSurfaceGestureTest, ADragOnABandSliderIsOneParameterChangeAndOneUndoStep)
{
    CControlSurface* bands = surface("bands");
    ASSERT_EQ(bands->sliderBarCount(), 16);
    EXPECT_NEAR(bands->graphMarginY(), 20.0, 1e-9);
    EXPECT_NEAR(bands->graphHeight(), 120.0, 1e-9);
    const size_t historyBefore = history().size();
    double x = 0.0;
    double y = 0.0;
    knob(bands, 3, x, y);
    EXPECT_NEAR(y, 80.0, 0.5);
    // 30 pixels up on a 120-pixel plot over -12..12 dB: +6 dB.
    dragAt(bands, x, y, x, y - 30.0);
    EXPECT_NEAR(bandDb(3), 6.0, 0.01);
    EXPECT_NEAR(bandDb(2), 0.0, 0.01);
    EXPECT_NEAR(bandDb(3, 1), 0.0, 0.01);
    const std::vector<std::string> titles = history();
    ASSERT_EQ(titles.size(), historyBefore + 1);
    EXPECT_EQ(titles.back().rfind("Band gains change", 0), 0u) << titles.back();
    // The last value of the gesture went out before its step closed.
    size_t lastChange = 0;
    size_t submit = 0;
    for (size_t i = 0; i < record.requests.size(); ++i) {
        if (record.requests[i].name == "change-param")
            lastChange = i;
        if (record.requests[i].name == "submit-undo-data")
            submit = i;
    }
    EXPECT_LT(lastChange, submit);
    // One step submitted; the group opened the next one for the next gesture.
    EXPECT_EQ(requestsNamed("submit-undo-data").size(), 1u);
    EXPECT_TRUE(requestsNamed("remove-undo-data").empty());
    // The slider follows once the held-back notices are delivered.
    ASSERT_EQ(takeMessage(bands->unholdParams()), "");
    EXPECT_NEAR(bands->layerAt(0)->points[3].y, 0.75, 1e-3);
    EXPECT_FALSE(bands->isLeftButtonDown());
    EXPECT_EQ(bands->editGroup().params().count(), 0);
}

TEST_F(CControlSurfaceGestureTest, AClickWithoutMotionChangesNothing)
{
    CControlSurface* bands = surface("bands");
    const size_t historyBefore = history().size();
    double x = 0.0;
    double y = 0.0;
    knob(bands, 5, x, y);
    dragAt(bands, x, y, x, y, 1);
    EXPECT_NEAR(bandDb(5), 0.0, 0.01);
    EXPECT_EQ(history().size(), historyBefore);
    EXPECT_TRUE(requestsNamed("change-param").empty());
}

TEST_F(CControlSurfaceGestureTest, WheelStepsAndDoubleClicksOnSliders)
{
    CControlSurface* bands = surface("bands");
    double x = 0.0;
    double y = 0.0;
    knob(bands, 7, x, y);
    mouseAt(bands, CWindowMessageId::kMouseMove, x, y);
    ASSERT_EQ(bands->hoverSlider().point, 7);
    const size_t before = history().size();
    // A wheel precision of 0 moves 0.2 of the axis per notch: 4.8 dB.
    mouseAt(bands, CWindowMessageId::kMouseWheel, x, y, CWindowMessageId::kWheelDelta);
    EXPECT_NEAR(bandDb(7), 4.8, 0.01);
    mouseAt(bands, CWindowMessageId::kMouseWheel, x, y, -CWindowMessageId::kWheelDelta);
    EXPECT_NEAR(bandDb(7), 0.0, 0.01);
    // Wheel steps in a row join one history entry.
    EXPECT_EQ(history().size(), before + 1);
    // A wheel that turned by nothing steps nothing, as a message and as an
    // event of the surface.
    mouseAt(bands, CWindowMessageId::kMouseWheel, x, y, 0);
    EXPECT_NEAR(bandDb(7), 0.0, 0.01);
    CAttrMap still;
    still.setInt("delta", 0);
    ASSERT_EQ(takeMessage(bands->runEvent(CString("mouse-wheel"), still)), "");
    EXPECT_NEAR(bandDb(7), 0.0, 0.01);
    EXPECT_EQ(history().size(), before + 1);

    // A double-click on a slider resets its band, one step.
    knob(bands, 3, x, y);
    dragAt(bands, x, y, x, y - 30.0);
    ASSERT_NEAR(bandDb(3), 6.0, 0.01);
    ASSERT_EQ(takeMessage(bands->unholdParams()), "");
    render();
    knob(bands, 3, x, y);
    mouseAt(bands, CWindowMessageId::kMouseMove, x, y);
    mouseAt(bands, CWindowMessageId::kLButtonDown, x, y);
    mouseAt(bands, CWindowMessageId::kLButtonUp, x, y);
    mouseAt(bands, CWindowMessageId::kLButtonDoubleClick, x, y);
    mouseAt(bands, CWindowMessageId::kLButtonUp, x, y);
    EXPECT_NEAR(bandDb(3), 0.0, 0.01);
    EXPECT_EQ(history().back().rfind("Band gains reset", 0), 0u) << history().back();
}

TEST_F(CControlSurfaceGestureTest, ACtrlDragMovesTheLinkedLayerWithIt)
{
    CControlSurface* bands = surface("bands");
    // The copy shows the second group.
    CParamValue second;
    second.v[0] = 1;
    bridge("ui.underlay-group-bridge")->setPlainValue(0, 0, second);
    ASSERT_EQ(param("ui.main-window.bands.underlays.ui-param-y")->groupIndex(), 1);
    double x = 0.0;
    double y = 0.0;
    knob(bands, 4, x, y);
    CHeadlessDesktop::setKeyState(CVirtualKey::kControl, true);
    dragAt(bands, x, y, x, y - 30.0);
    CHeadlessDesktop::setKeyState(CVirtualKey::kControl, false);
    // The copy's band moves by as much, in its own group.
    EXPECT_NEAR(bandDb(4, 0), 6.0, 0.01);
    EXPECT_NEAR(bandDb(4, 1), 6.0, 0.01);
    EXPECT_NEAR(bandDb(5, 1), 0.0, 0.01);
    EXPECT_EQ(bands->pendingMoveCount(), 0);
}

TEST_F(CControlSurfaceGestureTest, PointsAreAddedRemovedAndResetAsUndoableEdits)
{
    CControlSurface* bands = surface("bands");
    CParamBridge* gains = bridge("ui.gains-bridge");
    // Distinct gains: band i at i dB.
    for (int32_t i = 0; i < 16; ++i) {
        CParamValue plain;
        plain.v[0] = gains->parsePlainValue(CString::fromInt(i % 12), 0);
        gains->setPlainValue(0, i, plain);
    }
    clearRecord();
    const size_t before = history().size();
    // Removing band 2 of 16 puts the last band's value into its place.
    ASSERT_EQ(takeMessage(bands->removePoint({0, 2}, false, -1)), "");
    EXPECT_EQ(bands->layerAt(0)->pointCount, 15);
    EXPECT_NEAR(bandDb(2), 3.0, 0.01); // band 15 held 15 % 12 = 3 dB
    ASSERT_EQ(history().size(), before + 1);
    EXPECT_EQ(history().back().rfind("Control point remove", 0), 0u) << history().back();
    // A reference past the count removes nothing.
    ASSERT_EQ(takeMessage(bands->removePoint({0, 40}, false, -1)), "");
    EXPECT_EQ(bands->layerAt(0)->pointCount, 15);
    EXPECT_EQ(history().size(), before + 1);

    // An add at three quarters of the height: one more band at +6 dB.
    const double y = bands->graphMarginY() + 0.25 * bands->graphHeight();
    ASSERT_EQ(takeMessage(bands->addPoint(0, 100.0, y, false, -1)), "");
    EXPECT_EQ(bands->layerAt(0)->pointCount, 16);
    EXPECT_EQ(bands->addedPoint().point, 15);
    EXPECT_NEAR(bandDb(15), 6.0, 0.01);
    ASSERT_EQ(history().size(), before + 2);
    EXPECT_EQ(history().back().rfind("Control point add", 0), 0u) << history().back();
    // A layer without a count parameter takes no point.
    CControlSurface* graph = surface("graph");
    ASSERT_EQ(takeMessage(graph->addPoint(0, 100.0, 50.0, false, -1)), "");
    EXPECT_FALSE(graph->addedPoint().isSet());
    EXPECT_EQ(graph->layerAt(0)->pointCount, 4);
    ASSERT_EQ(takeMessage(graph->addPoint(-1, 100.0, 50.0, false, -1)), "");
    ASSERT_EQ(takeMessage(graph->addPoint(9, 100.0, 50.0, false, -1)), "");
    EXPECT_EQ(history().size(), before + 2);

    // The band count's limit is kept: at 64 bands no add goes through.
    CParamValue limit;
    limit.v[0] = 64;
    bridge("ui.bandcount-bridge")->setPlainValue(0, 0, limit);
    ASSERT_EQ(bands->layerAt(0)->pointCount, 64);
    ASSERT_EQ(takeMessage(bands->addPoint(0, 100.0, y, false, -1)), "");
    EXPECT_FALSE(bands->addedPoint().isSet());
    EXPECT_EQ(audioValues("modBrisalBSQ.bandcount", 0)[0], 64.0);
}

TEST_F(CControlSurfaceGestureTest, MarkedPointsAreWrittenInRunsAndMovesAreClamped)
{
    CControlSurface* bands = surface("bands");
    CControlSurfaceLayerState* sliders = bands->layerAt(0);
    for (int32_t band : {2, 3, 4, 7}) {
        sliders->getPoint(band).y = 1.0;
        bands->markPointDirty({0, band});
    }
    bands->markPointDirty({5, 1});
    ASSERT_EQ(takeMessage(bands->flushPointEdits()), "");
    // Two runs: elements 2 to 4 and element 7.
    const std::vector<CRequest> changes = requestsNamed("change-param");
    ASSERT_EQ(changes.size(), 2u);
    for (int32_t band : {2, 3, 4, 7})
        EXPECT_NEAR(bandDb(band), 12.0, 0.01) << band;
    EXPECT_NEAR(bandDb(5), 0.0, 0.01);
    // Nothing marked: nothing written.
    clearRecord();
    ASSERT_EQ(takeMessage(bands->flushPointEdits()), "");
    EXPECT_TRUE(requestsNamed("change-param").empty());
}

TEST_F(CControlSurfaceGestureTest, TheCurveToolScalesTheSelectedBandsOnly)
{
    CControlSurface* bands = surface("bands");
    CParamBridge* gains = bridge("ui.gains-bridge");
    // Odd bands at +6 dB, even ones at -6 dB: the centre is 0 dB.
    for (int32_t i = 0; i < 16; ++i) {
        CParamValue plain;
        plain.v[0] = gains->parsePlainValue(CString(i % 2 ? "6" : "-6"), 0);
        gains->setPlainValue(0, i, plain);
    }
    CView* scale = find<CView>("ui.main-window.tools.scale");
    ASSERT_NE(scale, nullptr);
    auto drag = [&]() {
        const int32_t x = int32_t(renderer->actualX() + scale->lastTotalRect().x + 10);
        const int32_t y = int32_t(renderer->actualY() + scale->lastTotalRect().y + 10);
        CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y);
        CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, x, y);
        for (int32_t step = 1; step <= 4; ++step)
            CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, x, y + 5 * step);
        CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, x, y + 20);
    };
    // Bands 3 and 4 selected: only they flatten towards the centre.
    bands->addToSelection({0, 3}, false);
    bands->addToSelection({0, 4}, false);
    drag();
    EXPECT_LT(bandDb(3), 5.9);
    EXPECT_GT(bandDb(4), -5.9);
    EXPECT_NEAR(bandDb(2), -6.0, 0.01);
    EXPECT_NEAR(bandDb(5), 6.0, 0.01);
    // Nothing selected: every band.
    bands->clearSelection(false);
    drag();
    EXPECT_GT(bandDb(2), -5.9);
    EXPECT_LT(bandDb(15), 5.9);
}

TEST_F(CControlSurfaceGestureTest, ARightStrokeSetsTheSlidersItCrosses)
{
    CControlSurface* bands = surface("bands");
    const double top = bands->graphMarginY();
    const double height = bands->graphHeight();
    double x2 = 0.0;
    double x6 = 0.0;
    double y = 0.0;
    knob(bands, 2, x2, y);
    knob(bands, 6, x6, y);
    const size_t before = history().size();
    // From band 2 at +6 dB to band 6 at -6 dB in one jump: every column on
    // the way takes the line's height there.
    mouseAt(bands, CWindowMessageId::kMouseMove, x2, top + 0.25 * height);
    mouseAt(bands, CWindowMessageId::kRButtonDown, x2, top + 0.25 * height);
    mouseAt(bands, CWindowMessageId::kMouseMove, x6, top + 0.75 * height, CWindowMessageId::kMouseRight);
    mouseAt(bands, CWindowMessageId::kRButtonUp, x6, top + 0.75 * height);
    const double expected[] = {0.0, 0.0, 6.0, 3.0, 0.0, -3.0, -6.0, 0.0};
    for (int32_t band = 0; band < 8; ++band)
        EXPECT_NEAR(bandDb(band), expected[band], 0.1) << band;
    EXPECT_EQ(history().size(), before + 1);

    // With Ctrl the stroke puts back the defaults.
    knob(bands, 3, x2, y);
    CHeadlessDesktop::setKeyState(CVirtualKey::kControl, true);
    mouseAt(bands, CWindowMessageId::kMouseMove, x2, top + 0.1 * height);
    mouseAt(bands, CWindowMessageId::kRButtonDown, x2, top + 0.1 * height);
    mouseAt(bands, CWindowMessageId::kMouseMove, x6, top + 0.1 * height, CWindowMessageId::kMouseRight);
    mouseAt(bands, CWindowMessageId::kRButtonUp, x6, top + 0.1 * height);
    CHeadlessDesktop::setKeyState(CVirtualKey::kControl, false);
    for (int32_t band = 3; band <= 6; ++band)
        EXPECT_NEAR(bandDb(band), 0.0, 0.1) << band;
    EXPECT_NEAR(bandDb(2), 6.0, 0.1);
}

TEST_F(CControlSurfaceGestureTest, BandsAreSwitchedOffAndOnWithTheirTypes)
{
    CControlSurface* modes = surface("modes");
    CUIParam* mode = param("ui.main-window.modes.band.ui-param-filter-mode");
    CUIParam* prev = param("ui.main-window.modes.band.ui-param-prev-filter-mode");
    ASSERT_NE(mode, nullptr);
    const CControlSurfacePointRef band{0, 0};
    // On: switch-on-only leaves it.
    modes->switchFilterType(band, true, true);
    EXPECT_EQ(mode->getPlainValue(0).v[0], 3.0);
    // Off, remembering 3; on again with 3.
    modes->switchFilterType(band, false, true);
    EXPECT_EQ(mode->getPlainValue(0).v[0], 0.0);
    EXPECT_EQ(prev->getPlainValue(0).v[0], 3.0);
    modes->switchFilterType(band, false, true);
    EXPECT_EQ(mode->getPlainValue(0).v[0], 3.0);
    // Off with nothing remembered: the band's automatic type.
    CParamValue zero;
    mode->setPlainValue(0, zero);
    prev->setPlainValue(0, zero);
    modes->switchFilterType(band, true, true);
    EXPECT_EQ(mode->getPlainValue(0).v[0], 7.0);
    // A reference to no layer changes nothing.
    modes->switchFilterType({4, 0}, false, true);
    modes->switchFilterType({-1, -1}, false, true);
    EXPECT_EQ(mode->getPlainValue(0).v[0], 7.0);
}

TEST_F(CControlSurfaceGestureTest, TheReadOutFollowsTheHoveredSlider)
{
    CControlSurface* bands = surface("bands");
    CParamValue plain;
    plain.v[0] = bridge("ui.gains-bridge")->parsePlainValue(CString("6"), 0);
    bridge("ui.gains-bridge")->setPlainValue(0, 3, plain);
    render();
    double x = 0.0;
    double y = 0.0;
    knob(bands, 3, x, y);
    mouseAt(bands, CWindowMessageId::kMouseMove, x, y);
    EXPECT_EQ(bands->hoverPoint().point, 3);
    EXPECT_EQ(bands->getAttrInt("curpos-hide-labels"), 0);
    CString text;
    bridge("ui.gains-bridge")->formatNormalizedValue(text, 0.75, 0, -1);
    EXPECT_EQ(narrowText(bands->getAttrString("curpos-y")), narrowText(text));
    EXPECT_EQ(bands->getAttrDouble("curpos-y-opacity"), 1.0);
    // Out of the window: hidden, the texts kept.
    mouseAt(surface("graph"), CWindowMessageId::kMouseMove, 300, 100);
    EXPECT_EQ(bands->getAttrInt("curpos-hide-labels"), 1);
    EXPECT_EQ(narrowText(bands->getAttrString("curpos-y")), narrowText(text));
}

TEST_F(CControlSurfaceGestureTest, TheUpdateTimerFollowsItsRate)
{
    CControlSurface* bands = surface("bands");
    CObject* timer = bands->updateTimerObject();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getAttrInt("fps"), 40);
    ASSERT_EQ(takeMessage(bands->setAttrValue("update-fps", CAttrValue::fromString("0"), true)), "");
    CMessageQueue::pump();
    EXPECT_EQ(bands->updateTimerObject(), nullptr);
    ASSERT_EQ(takeMessage(bands->setAttrValue("update-fps", CAttrValue::fromString("25"), true)), "");
    ASSERT_NE(bands->updateTimerObject(), nullptr);
    EXPECT_EQ(bands->updateTimerObject()->getAttrInt("fps"), 25);
    ASSERT_EQ(takeMessage(bands->setAttrValue("update-fps", CAttrValue::fromString("x"), true)), "");
    CMessageQueue::pump();
    EXPECT_EQ(bands->updateTimerObject(), nullptr);

    // One unhold timer at a time: a second start flushes and replaces it.
    ASSERT_EQ(takeMessage(bands->startUnholdTimer()), "");
    CObject* first = bands->unholdTimerObject();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(takeMessage(bands->startUnholdTimer()), "");
    CMessageQueue::pump();
    ASSERT_NE(bands->unholdTimerObject(), nullptr);
    int32_t timers = 0;
    for (int32_t i = 0; i < bands->getChildCount(); ++i)
        timers += narrowText(bands->getChild(i)->getFullName()).find("unhold-timer") != std::string::npos ? 1 : 0;
    EXPECT_EQ(timers, 1);
    CAttrMap none;
    ASSERT_EQ(takeMessage(bands->runEvent(CString("unhold-timer"), none)), "");
    EXPECT_EQ(bands->unholdTimerObject(), nullptr);
}

// Every left gesture ends with the window losing the keyboard focus, after
// the gesture's step closed: its values are all in that step, and what the
// window's other controls do on losing the focus lands in none of it.
TEST_F(CControlSurfaceGestureTest, TheLeftReleaseClosesTheStepThenTakesTheFocus)
{
    struct Gesture
    {
        const char* what;
        const char* surface;
        std::function<void(CControlSurface*, double&, double&, double&, double&)> place;
        size_t steps;
    };
    const auto labelOf = [](CControlSurface* view, int32_t layer, int32_t point, double& x, double& y) {
        for (const CControlSurfacePointLabel* label : view->pointLabels())
            if (label->layer == layer && label->point == point) {
                x = label->x;
                y = label->y;
            }
    };
    const Gesture gestures[] = {
        {"a band slider drag", "bands",
         [this](CControlSurface* view, double& x0, double& y0, double& x1, double& y1) {
             knob(view, 3, x0, y0);
             x1 = x0;
             y1 = y0 - 30.0;
         },
         1},
        {"a point drag", "graph",
         [&](CControlSurface* view, double& x0, double& y0, double& x1, double& y1) {
             labelOf(view, 0, 1, x0, y0);
             x1 = x0;
             y1 = y0 + 20.0;
         },
         0},
        {"an area selection", "graph",
         [](CControlSurface*, double& x0, double& y0, double& x1, double& y1) {
             x0 = 5.0;
             y0 = 5.0;
             x1 = 100.0;
             y1 = 100.0;
         },
         0},
        {"a freeform stroke", "xy",
         [this](CControlSurface* view, double& x0, double& y0, double& x1, double& y1) {
             ASSERT_EQ(takeMessage(view->setFreeformDrawing(0, true)), "");
             ASSERT_EQ(takeMessage(view->unholdParams()), "");
             render();
             x0 = view->graphMarginX() + 100.0;
             x1 = x0 + 200.0;
             y0 = y1 = view->graphMarginY() + 30.0;
         },
         1},
    };
    CWindowSharedData* shared = find<CWindowSharedData>("ui.window-shared-data");
    CView* field = find<CView>("ui.main-window.tools.field");
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.what);
        CControlSurface* view = surface(g.surface);
        double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
        g.place(view, x0, y0, x1, y1);
        const size_t historyBefore = history().size();
        clearRecord();
        mouseAt(view, CWindowMessageId::kMouseMove, x0, y0);
        mouseAt(view, CWindowMessageId::kLButtonDown, x0, y0);
        mouseAt(view, CWindowMessageId::kMouseMove, (x0 + x1) / 2.0, (y0 + y1) / 2.0);
        // Something took the keyboard focus while the button was held.
        ASSERT_EQ(takeMessage(shared->setKeyFocusView(renderer, field, false)), "");
        ASSERT_EQ(shared->getKeyFocusView(), field);
        mouseAt(view, CWindowMessageId::kMouseMove, x1, y1);
        mouseAt(view, CWindowMessageId::kLButtonUp, x1, y1);
        CMessageQueue::pump();
        EXPECT_EQ(shared->getKeyFocusView(), nullptr);
        EXPECT_EQ(history().size(), historyBefore + g.steps);
        // Nothing of the gesture is sent once its step closed.
        const std::vector<std::string> names = requestNames();
        const auto closed = std::find_if(names.rbegin(), names.rend(), [](const std::string& n) {
            return n == "submit-undo-data" || n == "remove-undo-data";
        });
        ASSERT_NE(closed, names.rend());
        EXPECT_EQ(std::find(names.rbegin(), closed, std::string("change-param")), closed);
    }
}

} // namespace
} // namespace zyn::test
