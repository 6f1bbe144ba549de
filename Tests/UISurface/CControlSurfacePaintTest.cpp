// The control surfaces drawn headless: slider bars at the columns and
// heights their gains give, the copy of the second group beneath them, the
// graph's points, segments and marks; written to a PNG file to look at.

#include "Tests/UISurface/CSurfaceFixture.h"

#include "Tests/Platform/CSurfacePng.h"
#include "UI/Controls/CRuler.h"
#include "Tests/Platform/CTestTempRoot.h"

#include <cstdio>
#include <filesystem>

namespace zyn::test {
namespace {

using CControlSurfacePaintTest = CSurfaceFixture;

TEST_F(CControlSurfacePaintTest, SliderBarsSitAtTheirBandsAndGains)
{
    CControlSurface* bands = surface("bands");
    CParamBridge* gains = bridge("ui.gains-bridge");
    const double db[] = {-12, -9, -6, -3, 0, 3, 6, 9, 12, 6, 0, -6, -12, 0, 4, 8};
    for (int32_t i = 0; i < 16; ++i) {
        CParamValue plain;
        plain.v[0] = gains->parsePlainValue(CString::fromDouble(db[i], 1), 0);
        gains->setPlainValue(0, i, plain);
    }
    // The graph: a selected point, the current point, a hovered segment.
    CControlSurface* graph = surface("graph");
    graph->addToSelection({0, 1}, true);
    ASSERT_EQ(takeMessage(graph->setCurrentPoint({0, 2})), "");
    render();
    render();

    ASSERT_EQ(bands->sliderBarCount(), 16);
    // Half a knob of room on each side of the plot, in both directions.
    EXPECT_NEAR(bands->graphMarginX(), 12.5, 1e-9);
    EXPECT_NEAR(bands->graphWidth(), 575.0, 1e-9);
    const double ox = bands->lastTotalRect().x;
    const double oy = bands->lastTotalRect().y;
    for (int32_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const CControlSurfaceSliderBar& bar = bands->sliderBars()[i];
        // Column: evenly across the width; height: the gain over -12..12 dB.
        EXPECT_EQ(bar.pixelPos[0],
                  int32_t(std::lround(ox + bands->graphMarginX() + i / 15.0 * (bands->graphWidth() - 1.0))));
        const double y = oy + 20.0 + (1.0 - (db[i] + 12.0) / 24.0) * 120.0;
        EXPECT_NEAR(bar.pixelPos[1], y, 0.51);
        EXPECT_EQ(bar.startPos[1], int32_t(oy + 20.0));
        EXPECT_EQ(bar.endPos[1], int32_t(oy + 140.0));
        EXPECT_EQ(bar.point.layer, 0);
        EXPECT_EQ(bar.point.point, i);
    }

    const CBitmapSurface* bitmap = CHeadlessDesktop::surface(renderer->windowHandle());
    ASSERT_NE(bitmap, nullptr);
    const std::string png = test::screenshotPath("control-surfaces.png");
    EXPECT_TRUE(CSurfacePng::write(*bitmap, png));
    std::printf("control surfaces: %s\n", png.c_str());

    // A knob differs from the ground below the plot; so does the copy's
    // knob (the second group, at 0 dB), drawn where the edited one is not.
    const CControlSurfaceSliderBar& top = bands->sliderBars()[8];
    const std::string background = pixel(top.pixelPos[0] + 19, int32_t(oy + 152.0));
    EXPECT_NE(pixel(top.pixelPos[0], top.pixelPos[1]), background);
    EXPECT_NE(pixel(top.pixelPos[0], int32_t(oy + 80.0)), background);
}

TEST_F(CControlSurfacePaintTest, EverySliderHasItsHairlinesOverItsBar)
{
    CControlSurface* bands = surface("bands");
    ASSERT_EQ(bands->hairlineViewCount(), 16);
    EXPECT_EQ(bands->rulerCount(), 32);
    const double ox = bands->lastTotalRect().x;
    for (int32_t i : {0, 7, 15}) {
        SCOPED_TRACE(i);
        CView* view = bands->hairlineView(i);
        ASSERT_NE(view, nullptr);
        const CControlSurfaceSliderBar& bar = bands->sliderBars()[i];
        // Centred on the knob's pixel, as wide as the bar.
        EXPECT_NEAR(view->lastTotalRect().x - ox, bar.pixelPos[0] - 0.5 - ox - bar.rect.width / 2.0, 1.0);
        EXPECT_NEAR(view->lastTotalRect().width, bar.rect.width, 1.0);
        // Its rulers span the plot's height, the maximum on top.
        auto* ruler = dynamic_cast<CRuler*>(view->findChild(CString("ruler1")));
        ASSERT_NE(ruler, nullptr);
        EXPECT_NEAR(ruler->scale().start(), bands->graphMarginY(), 1e-9);
        EXPECT_NEAR(ruler->scale().end(), bands->graphMarginY() + bands->graphHeight() - 1.0, 1e-9);
    }
    // Eight bands: eight views and their rulers go; sixteen: new ones come.
    CParamValue count;
    count.v[0] = 8;
    bridge("ui.bandcount-bridge")->setPlainValue(0, 0, count);
    render();
    CMessageQueue::pump();
    EXPECT_EQ(bands->hairlineViewCount(), 8);
    EXPECT_EQ(bands->rulerCount(), 16);
    int32_t views = 0;
    for (int32_t i = 0; i < bands->getChildCount(); ++i)
        views += narrowText(bands->getChild(i)->getFullName()).find("hairlines") != std::string::npos ? 1 : 0;
    EXPECT_EQ(views, 8);
    count.v[0] = 16;
    bridge("ui.bandcount-bridge")->setPlainValue(0, 0, count);
    render();
    EXPECT_EQ(bands->hairlineViewCount(), 16);
    EXPECT_EQ(bands->rulerCount(), 32);
    // The graph asks for none.
    EXPECT_EQ(surface("graph")->hairlineViewCount(), 0);
}

TEST_F(CControlSurfacePaintTest, PointNumbersStandBesideTheFirstNinePointsOfTheFirstGroup)
{
    CControlSurface* bands = surface("bands");
    ASSERT_GE(bands->pointNumberViewCount(), bands->pointLabels().count());
    EXPECT_EQ(narrowText(bands->getPointNumberText(0, 0)), "1");
    EXPECT_EQ(narrowText(bands->getPointNumberText(0, 8)), "9");
    EXPECT_EQ(narrowText(bands->getPointNumberText(0, 9)), "");
    EXPECT_EQ(narrowText(bands->getPointNumberText(0, 40)), "");
    EXPECT_EQ(narrowText(bands->getPointNumberText(5, 0)), "");
    // The graph's layer has no parameter for its axes: no numbers.
    EXPECT_EQ(narrowText(surface("graph")->getPointNumberText(0, 0)), "");
    for (int32_t i = 0; i < bands->pointLabels().count(); ++i) {
        const CControlSurfacePointLabel* label = bands->pointLabels()[i];
        CView* view = bands->pointNumberView(i);
        ASSERT_NE(view, nullptr);
        const std::string text = narrowText(bands->getPointNumberText(label->layer, label->point));
        EXPECT_EQ(view->getAttrInt("is-hidden"), text.empty() ? 1 : 0) << i;
        if (!text.empty()) {
            EXPECT_EQ(narrowText(view->getAttrString("title")), text);
            EXPECT_NEAR(view->lastTotalRect().x - bands->lastTotalRect().x, label->x - 10.0, 1.0);
        }
    }
    // The copy shows the second group: beyond the groups that get numbers.
    CParamValue second;
    second.v[0] = 1;
    bridge("ui.underlay-group-bridge")->setPlainValue(0, 0, second);
    EXPECT_EQ(narrowText(bands->getPointNumberText(1, 0)), "");
    EXPECT_EQ(narrowText(bands->getPointNumberText(0, 0)), "1");
}

TEST_F(CControlSurfacePaintTest, TheGraphDrawsPointsSegmentsAndItsPerFrameAnswer)
{
    CControlSurface* graph = surface("graph");
    ASSERT_EQ(graph->segments().count(), 3);
    ASSERT_EQ(graph->pointLabels().count(), 4);
    // The anchor with a fixed y sits 15 pixels above the plot's bottom.
    const CControlSurfacePointLabel* anchor = nullptr;
    for (const CControlSurfacePointLabel* label : graph->pointLabels())
        if (label->point == 3)
            anchor = label;
    ASSERT_NE(anchor, nullptr);
    EXPECT_TRUE(anchor->isAnchor);
    EXPECT_NEAR(anchor->y, 160.0 - 15.0, 1e-9);
    // A point out of range is drawn at the edge, marked as out of range.
    graph->layerAt(0)->getPoint(0).x = 1.2;
    ASSERT_EQ(takeMessage(graph->updatePointViews()), "");
    const CControlSurfacePointLabel* moved = nullptr;
    for (const CControlSurfacePointLabel* label : graph->pointLabels())
        if (label->point == 0)
            moved = label;
    ASSERT_NE(moved, nullptr);
    EXPECT_FALSE(moved->isInRange);
    EXPECT_NEAR(moved->x, 599.0, 1e-9);
    graph->layerAt(0)->getPoint(0).x = 1.000005;
    ASSERT_EQ(takeMessage(graph->updatePointViews()), "");
    for (const CControlSurfacePointLabel* label : graph->pointLabels()) {
        if (label->point == 0) {
            EXPECT_TRUE(label->isInRange);
        }
    }
    render();
}

} // namespace
} // namespace zyn::test
