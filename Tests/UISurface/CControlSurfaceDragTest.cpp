// Drags on the graph outside slider mode, on a layer of fixed points: the
// point drag with its neighbour distance and axis locks, the segment drag,
// the area selection and the bandwidth drag with Alt.

#include "Tests/UISurface/CSurfaceFixture.h"

#include <utility>

namespace zyn::test {
namespace {

class CControlSurfaceDragTest : public CSurfaceFixture
{
protected:
    // The centre of a point's label, in view pixels.
    void centre(CControlSurface* view, int32_t point, double& x, double& y) const
    {
        for (const CControlSurfacePointLabel* label : view->pointLabels())
            if (label->point == point) {
                x = label->x;
                y = label->y;
            }
    }
    const CControlSurfacePoint& point(int32_t index) const { return surface("graph")->layerAt(0)->points[index]; }
};

TEST_F(CControlSurfaceDragTest, APointStopsShortOfItsNeighbour)
{
    CControlSurface* graph = surface("graph");
    double x = 0.0;
    double y = 0.0;
    centre(graph, 1, x, y);
    // Far to the right: point 2 at 0.7 and the distance of 0.05 stop it.
    dragAt(graph, x, y, x + 300.0, y, 6);
    EXPECT_NEAR(point(1).x, 0.65, 1e-9);
    EXPECT_NEAR(point(1).y, 0.75, 1e-9);
    EXPECT_NEAR(point(2).x, 0.7, 1e-12);
    // Back to the left, past point 0 at 0.1.
    render();
    centre(graph, 1, x, y);
    dragAt(graph, x, y, 10.0, y, 6);
    EXPECT_NEAR(point(1).x, 0.15, 1e-9);
}

TEST_F(CControlSurfaceDragTest, CtrlKeepsADragVertical)
{
    CControlSurface* graph = surface("graph");
    double x = 0.0;
    double y = 0.0;
    centre(graph, 2, x, y);
    CHeadlessDesktop::setKeyState(CVirtualKey::kControl, true);
    dragAt(graph, x, y, x + 40.0, y - 32.0, 4);
    CHeadlessDesktop::setKeyState(CVirtualKey::kControl, false);
    EXPECT_NEAR(point(2).x, 0.7, 1e-12);
    EXPECT_NEAR(point(2).y, 0.5 + 32.0 / 160.0, 1e-9);
}

TEST_F(CControlSurfaceDragTest, AnAreaSelectsThePointsInIt)
{
    CControlSurface* graph = surface("graph");
    // From empty space above point 0 to below point 1's right.
    dragAt(graph, 30.0, 10.0, 260.0, 150.0, 5);
    ASSERT_EQ(graph->selection().count(), 2);
    EXPECT_EQ(graph->selection()[0].point + graph->selection()[1].point, 1);
    EXPECT_FALSE(graph->isSelectingArea());
    // The points did not move.
    EXPECT_NEAR(point(0).x, 0.1, 1e-12);
    EXPECT_NEAR(point(1).y, 0.75, 1e-12);
}

TEST_F(CControlSurfaceDragTest, AGrabbedSegmentMovesItsEndsVertically)
{
    CControlSurface* graph = surface("graph");
    // The middle of the segment from point 0 to point 1.
    const double mx = (59.9 + 239.6) / 2.0;
    dragAt(graph, mx, 80.0, mx + 50.0, 80.0 - 16.0, 4);
    EXPECT_NEAR(point(0).x, 0.1, 1e-12);
    EXPECT_NEAR(point(1).x, 0.4, 1e-12);
    EXPECT_NEAR(point(0).y, 0.25 + 0.1, 1e-9);
    EXPECT_NEAR(point(1).y, 0.75 + 0.1, 1e-9);
}

TEST_F(CControlSurfaceDragTest, AltTurnsTheDragIntoABandwidthDrag)
{
    CControlSurface* graph = surface("graph");
    double x = 0.0;
    double y = 0.0;
    centre(graph, 0, x, y);
    mouseAt(graph, CWindowMessageId::kMouseMove, x, y);
    mouseAt(graph, CWindowMessageId::kLButtonDown, x, y);
    CHeadlessDesktop::setKeyState(CVirtualKey::kMenu, true);
    for (int32_t step = 1; step <= 4; ++step)
        mouseAt(graph, CWindowMessageId::kMouseMove, x + 15.0 * step, y, CWindowMessageId::kMouseLeft);
    EXPECT_TRUE(graph->isBandwidthDragging());
    CHeadlessDesktop::setKeyState(CVirtualKey::kMenu, false);
    mouseAt(graph, CWindowMessageId::kLButtonUp, x + 60.0, y);
    EXPECT_FALSE(graph->isBandwidthDragging());
    // The move that starts the bandwidth drag starts it from where the
    // pointer is: 45 pixels of a 600-pixel plot count; the point stayed.
    EXPECT_NEAR(point(0).bandwidth, 45.0 / 600.0, 1e-9);
    EXPECT_NEAR(point(0).x, 0.1, 1e-12);
    EXPECT_NEAR(point(0).y, 0.25, 1e-12);
}

// Points dragged away and brought back onto the press pixel stand where
// they stood, and the drag stays a drag at its release: the selection it
// moved is kept.
TEST_F(CControlSurfaceDragTest, ADragBackOntoItsPressPixelPutsThePointsBack)
{
    CControlSurface* graph = surface("graph");
    // Points 0 and 1 selected by an area, then point 1 grabbed.
    dragAt(graph, 30.0, 10.0, 260.0, 150.0, 5);
    ASSERT_EQ(graph->selection().count(), 2);
    render();
    double x = 0.0;
    double y = 0.0;
    centre(graph, 1, x, y);
    const CControlSurfacePoint first = point(0);
    const CControlSurfacePoint second = point(1);
    mouseAt(graph, CWindowMessageId::kMouseMove, x, y);
    mouseAt(graph, CWindowMessageId::kLButtonDown, x, y);
    for (const auto& [dx, dy] : {std::pair{0.0, -30.0}, {20.0, -30.0}, {8.0, 6.0}, {0.0, 0.0}})
        mouseAt(graph, CWindowMessageId::kMouseMove, x + dx, y + dy, CWindowMessageId::kMouseLeft);
    mouseAt(graph, CWindowMessageId::kLButtonUp, x, y);
    EXPECT_EQ(point(0).x, first.x);
    EXPECT_EQ(point(0).y, first.y);
    EXPECT_EQ(point(1).x, second.x);
    EXPECT_EQ(point(1).y, second.y);
    EXPECT_EQ(graph->selection().count(), 2) << "both points stay selected";
}

// With Ctrl a point moves only vertically: a drag to the side leaves it,
// and its release is no click beside the point, which would take the point
// out of the selection.
TEST_F(CControlSurfaceDragTest, ADragHeldOnItsAxisIsNoClick)
{
    CControlSurface* graph = surface("graph");
    double x = 0.0;
    double y = 0.0;
    centre(graph, 1, x, y);
    CHeadlessDesktop::setKeyState(CVirtualKey::kControl, true);
    dragAt(graph, x, y, x + 40.0, y, 4);
    CHeadlessDesktop::setKeyState(CVirtualKey::kControl, false);
    EXPECT_NEAR(point(1).x, 0.4, 1e-12);
    EXPECT_NEAR(point(1).y, 0.75, 1e-12);
    ASSERT_EQ(graph->selection().count(), 1);
    EXPECT_EQ(graph->selection()[0].point, 1);
}

TEST_F(CControlSurfaceDragTest, AnAltAreaZoomsAndAnAltDoubleClickResets)
{
    CControlSurface* graph = surface("graph");
    CObject* zoomX = root->findObject("ui.main-window.tools.zoom-x");
    CObject* zoomY = root->findObject("ui.main-window.tools.zoom-y");
    ASSERT_NE(zoomX, nullptr);
    // From (0.75, 0.1) to (0.25, 0.4) of the plot.
    CHeadlessDesktop::setKeyState(CVirtualKey::kMenu, true);
    dragAt(graph, 450.0, 16.0, 150.0, 64.0, 4);
    CHeadlessDesktop::setKeyState(CVirtualKey::kMenu, false);
    EXPECT_NEAR(zoomX->getAttrDouble(CString("ratio-x")), 0.5, 1e-6);
    EXPECT_NEAR(zoomX->getAttrDouble(CString("offset-x")), 0.25, 1e-6);
    EXPECT_NEAR(zoomY->getAttrDouble(CString("ratio-y")), 0.3, 1e-6);
    EXPECT_NEAR(zoomY->getAttrDouble(CString("offset-y")), 0.1, 1e-6);
    EXPECT_TRUE(graph->selection().isEmpty());
    // A rectangle with a diagonal under 10 pixels zooms nothing.
    ASSERT_EQ(takeMessage(zoomX->setAttrValue("ratio-x", CAttrValue::fromString("0.9"), true)), "");
    CHeadlessDesktop::setKeyState(CVirtualKey::kMenu, true);
    dragAt(graph, 450.0, 16.0, 456.0, 22.0, 2);
    EXPECT_NEAR(zoomX->getAttrDouble(CString("ratio-x")), 0.9, 1e-6);
    // Alt and a double-click: the whole graph again.
    mouseAt(graph, CWindowMessageId::kLButtonDoubleClick, 450.0, 16.0);
    mouseAt(graph, CWindowMessageId::kLButtonUp, 450.0, 16.0);
    CHeadlessDesktop::setKeyState(CVirtualKey::kMenu, false);
    EXPECT_EQ(zoomX->getAttrDouble(CString("ratio-x")), 1.0);
    EXPECT_EQ(zoomX->getAttrDouble(CString("offset-x")), 0.0);
    EXPECT_EQ(zoomY->getAttrDouble(CString("ratio-y")), 1.0);
    // A pan over views that do not scroll stays at 0.
    ASSERT_EQ(takeMessage(graph->panBy(0.3, -0.2)), "");
    EXPECT_EQ(zoomX->getAttrDouble(CString("offset-x")), 0.0);
    EXPECT_EQ(zoomY->getAttrDouble(CString("offset-y")), 0.0);
    EXPECT_TRUE(requestsNamed("change-param").empty());
}

} // namespace
} // namespace zyn::test
