// The control surface where its input is odd: no layers, no interface
// client, commands aimed outside the groups, counts past what a layer
// holds, more bands than the old slider table, and an editor closed with
// an undo step open.

#include "Tests/UISurface/CSurfaceFixture.h"

#include "UI/Controls/CControlSurfaceLayer.h"

namespace zyn::test {
namespace {

using CControlSurfaceEdgeTest = CSurfaceFixture;

// Every command and mouse message has to cope with a layer count of 0: each command returns an
// empty message, and after the mouse input and a render nothing is selected and no parameter
// change has been requested.
TEST_F(CControlSurfaceEdgeTest, ASurfaceWithoutLayersTakesEveryEventAndDoesNothing)
{
    CControlSurface* empty = surface("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->layerCount(), 0);
    EXPECT_TRUE(empty->pointLabels().isEmpty());
    const char* const commands[] = {"sel-next",
                                    "sel-prev",
                                    "reset",
                                    "copy-group",
                                    "popup-result",
                                    "disable-freeform-drawing",
                                    "toggle-freeform-drawing"};
    for (const char* command : commands) {
        // The same text goes to each command. For copy-group it is a well-formed group number, so
        // the missing layers are what that command meets here, not a bad argument.
        CAttrMap attrs;
        attrs.setText("text", "2");
        EXPECT_EQ(takeMessage(empty->runEvent(CString(command), attrs)), "") << command;
    }
    // Presses, double-clicks, the wheel and the buttons on it.
    mouseAt(empty, CWindowMessageId::kMouseMove, 50, 10);
    // A press, a move of 30 pixels and a release: a whole drag with no point or segment to grab.
    mouseAt(empty, CWindowMessageId::kLButtonDown, 50, 10);
    mouseAt(empty, CWindowMessageId::kMouseMove, 80, 12);
    mouseAt(empty, CWindowMessageId::kLButtonUp, 80, 12);
    mouseAt(empty, CWindowMessageId::kLButtonDoubleClick, 80, 12);
    mouseAt(empty, CWindowMessageId::kLButtonUp, 80, 12);
    mouseAt(empty, CWindowMessageId::kRButtonDown, 80, 12);
    mouseAt(empty, CWindowMessageId::kRButtonUp, 80, 12);
    mouseAt(empty, CWindowMessageId::kMouseWheel, 80, 12, CWindowMessageId::kWheelDelta);
    render();
    EXPECT_TRUE(empty->selection().isEmpty());
    EXPECT_TRUE(requestsNamed("change-param").empty());
}

// The attributes name a client that is not in the tree. Creation must fail with a message that
// carries the path it looked for, so that a wrong layout can be traced.
TEST_F(CControlSurfaceEdgeTest, WithoutAnInterfaceClientNoSurfaceIsBuilt)
{
    CAttrMap attrs;
    attrs.setText("timer-tag", "core:timer");
    attrs.setText("interface-client", "ui.nowhere");
    CControlSurface* made = nullptr;
    CObject* window = root->findObject("ui.main-window");
    const std::string message =
        takeMessage(window->createChild(made, "ui:control-surface", "made", false, nullptr, &attrs));
    EXPECT_NE(message.find("Unable to locate the interface client 'ui.nowhere'"), std::string::npos) << message;
    // The failed creation may leave a child under the window. It is destroyed here, so the fixture
    // does not go on with a half-built surface.
    if (CObject* left = root->findObject("ui.main-window.made"))
        CObject::destroyTree(left);
}

// A group number that cannot be used is ignored without an error message; a usable one copies.
// Both halves use the same surface, so the second shows that the command works there at all.
TEST_F(CControlSurfaceEdgeTest, CopyGroupIsRefusedOutsideTheGroups)
{
    CControlSurface* bands = surface("bands");
    // Zero, a negative number, one past the last group, a text that is no number, and no text.
    for (const char* text : {"0", "-3", "99", "x", ""}) {
        CAttrMap attrs;
        attrs.setText("text", text);
        EXPECT_EQ(takeMessage(bands->runEvent(CString("copy-group"), attrs)), "") << text;
    }
    // Checked before the valid copy below, so it speaks only for the five refused texts.
    EXPECT_TRUE(requestsNamed("change-param").empty());
    // The second group takes a copy of each layer's first parameter: here
    // the band count.
    CParamValue twelve;
    twelve.v[0] = 12;
    bridge("ui.bandcount-bridge")->setPlainValue(0, 0, twelve);
    CAttrMap attrs;
    attrs.setText("text", "2");
    ASSERT_EQ(takeMessage(bands->runEvent(CString("copy-group"), attrs)), "");
    // The command counts groups from one and the values read here from zero: text "2" fills the
    // group at index 1.
    EXPECT_EQ(audioValues("modBrisalBSQ.bandcount", 1)[0], 12.0);
}

// Counts are limited on both ways in, the layer's attribute and the surface's own setter, because
// the points live in storage that holds at most kMaxPoints.
TEST_F(CControlSurfaceEdgeTest, CountsAreHeldToWhatALayerHolds)
{
    CControlSurface* graph = surface("graph");
    auto* layer = dynamic_cast<CControlSurfaceLayer*>(graph->findChild(CString("curve")));
    ASSERT_NE(layer, nullptr);
    // Too many, then a negative count, then too many again below: the layer must rebuild without
    // an error after each and fill up again after the negative one.
    for (const char* count : {"100000", "-5"}) {
        ASSERT_EQ(takeMessage(layer->setAttrValue("point-count", CAttrValue::fromString(count), true)), "");
        ASSERT_EQ(takeMessage(layer->rebuildPoints()), "");
    }
    ASSERT_EQ(takeMessage(layer->setAttrValue("point-count", CAttrValue::fromString("100000"), true)), "");
    ASSERT_EQ(takeMessage(layer->rebuildPoints()), "");
    EXPECT_EQ(graph->layerAt(0)->pointCount, CControlSurfaceLayerState::kMaxPoints);
    ASSERT_EQ(takeMessage(graph->setPointCount(0, -7)), "");
    EXPECT_EQ(graph->layerAt(0)->pointCount, 0);
    // The drawing order has to shrink with the count, or it would still name points that are gone.
    EXPECT_EQ(graph->layerAt(0)->pointOrder.count(), 0);
}

// The bars are rebuilt from the band count on a render, so each change of the count is followed by
// one before the bars are read.
TEST_F(CControlSurfaceEdgeTest, EveryBandGetsItsSliderBar)
{
    CControlSurface* bands = surface("bands");
    CParamValue count;
    count.v[0] = 64;
    bridge("ui.bandcount-bridge")->setPlainValue(0, 0, count);
    render();
    ASSERT_EQ(bands->sliderBarCount(), 64);
    // The last bar stands for the last point, so the bars run on to the end without a gap or a
    // repeat.
    EXPECT_EQ(bands->sliderBars()[63].point.point, 63);
    // Back to eight: the bars follow, and their colour slots are kept.
    const int32_t slot = bands->sliderBars()[40].fillSlot;
    count.v[0] = 8;
    bridge("ui.bandcount-bridge")->setPlainValue(0, 0, count);
    render();
    EXPECT_EQ(bands->sliderBarCount(), 8);
    // Index 40 lies past the eight bars now in use. The read relies on the bar list keeping its
    // entries when the count falls; sliderBarCount, not the list's length, says how many are in
    // use.
    EXPECT_EQ(bands->sliderBars()[40].fillSlot, slot);
}

// The popup's result applies to selected points. With none selected, index 3 must neither add a
// point to the 16 nor request a parameter change.
TEST_F(CControlSurfaceEdgeTest, APopupResultWithoutASelectionAddsNothing)
{
    CControlSurface* bands = surface("bands");
    CAttrMap attrs;
    attrs.setText("index", "3");
    ASSERT_EQ(takeMessage(bands->runEvent(CString("popup-result"), attrs)), "");
    EXPECT_EQ(bands->layerAt(0)->pointCount, 16);
    EXPECT_TRUE(requestsNamed("change-param").empty());
}

TEST_F(CControlSurfaceEdgeTest, ClosingTheEditorDropsTheOpenUndoSteps)
{
    // Eight surfaces, each holding one open step.
    closeEditorTree();
    // One removal for each surface of the fixture, so this number changes with the surfaces in its
    // layout. An unfinished step is dropped and never submitted, since it would otherwise enter
    // the history as an edit.
    EXPECT_EQ(requestsNamed("remove-undo-data").size(), 8u);
    EXPECT_TRUE(requestsNamed("submit-undo-data").empty());
}

} // namespace
} // namespace zyn::test
