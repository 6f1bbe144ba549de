// Drags on the graph outside slider mode, on a layer of fixed points: the
// point drag with its neighbour distance and axis locks, the segment drag,
// the area selection and the bandwidth drag with Alt.

#include "Tests/UISurface/CSurfaceFixture.h"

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

} // namespace
} // namespace zyn::test
