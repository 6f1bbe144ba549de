// The control surface as its definitions build it: layers and their points,
// the parameters they follow, the axis mapping and the hit tests.

#include "Tests/UISurface/CSurfaceFixture.h"

#include "UI/Controls/CControlSurfaceLayer.h"

#include <cmath>
#include <limits>

namespace zyn::test {
namespace {

using CControlSurfaceModelTest = CSurfaceFixture;

TEST_F(CControlSurfaceModelTest, TheDefinitionsBuildTheSurfacesWithTheirLayersAndPoints)
{
    CControlSurface* bands = surface("bands");
    ASSERT_NE(bands, nullptr);
    ASSERT_EQ(bands->layerCount(), 2);
    const CControlSurfaceLayerState* sliders = bands->layerAt(0);
    const CControlSurfaceLayerState* underlays = bands->layerAt(1);
    EXPECT_EQ(narrowText(sliders->name), "sliders");
    EXPECT_EQ(bands->findLayerByName(CString("underlays")), 1);
    EXPECT_EQ(bands->findLayerByName(CString("none")), -1);
    EXPECT_TRUE(sliders->isEditable);
    EXPECT_FALSE(underlays->isEditable);
    EXPECT_EQ(narrowText(sliders->linkedLayerName), "underlays");
    // The band count (16) spreads the sliders evenly across x; the gains (0 dB)
    // put them at half height.
    ASSERT_EQ(sliders->pointCount, 16);
    EXPECT_EQ(underlays->pointCount, 16);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_NEAR(sliders->points[i].x, i / 15.0, 1e-12) << i;
        EXPECT_NEAR(sliders->points[i].y, 0.5, 1e-12) << i;
        EXPECT_EQ(sliders->pointOrder[i], i);
    }
    EXPECT_FALSE(sliders->isInactive);
    EXPECT_TRUE(bands->isSliderMode());
    EXPECT_EQ(bands->sliderBarCount(), 16);
    // Read-out attributes after init, the timers and the open undo step.
    EXPECT_EQ(narrowText(bands->getAttrString("curpos-alignment")), "bottom");
    EXPECT_EQ(bands->getAttrInt("curpos-hide-td-values"), 1);
    EXPECT_NE(bands->autoScrollTimerObject(), nullptr);
    EXPECT_NE(bands->updateTimerObject(), nullptr);
    EXPECT_NE(bands->editGroup().undoId(), -1);

    // Fixed points from children: positions, colours, kinds.
    CControlSurface* graph = surface("graph");
    ASSERT_NE(graph, nullptr);
    const CControlSurfaceLayerState* curve = graph->layerAt(0);
    ASSERT_EQ(curve->pointCount, 4);
    EXPECT_EQ(curve->points[1].x, 0.4);
    EXPECT_EQ(curve->points[1].y, 0.75);
    EXPECT_EQ(curve->points[2].color, 1);
    EXPECT_EQ(curve->points[3].kind, CControlSurfacePoint::kKindAnchor);
    EXPECT_TRUE(curve->points[3].isFixedY);
    EXPECT_FALSE(curve->points[2].isFixedY);
    // Two blanks between the ruler paths still make two rulers; the band
    // types come in threes.
    EXPECT_EQ(graph->rulerCount(), 2);
    ASSERT_EQ(graph->bandAutoTypes().count(), 2);
    EXPECT_EQ(graph->bandAutoTypes()[1]->lowerBound, 251);
    EXPECT_EQ(graph->bandAutoTypes()[1]->upperBound, 20000);
    EXPECT_EQ(graph->bandAutoTypes()[1]->filterType, 5);
    EXPECT_EQ(graph->bandAutoType(250, -1), 3);
    EXPECT_EQ(graph->bandAutoType(19, -1), -1);
}

TEST_F(CControlSurfaceModelTest, PointsFollowTheParametersFromTheAudioSide)
{
    CControlSurface* bands = surface("bands");
    const CControlSurfaceLayerState* sliders = bands->layerAt(0);
    CParamBridge* gains = bridge("ui.gains-bridge");
    // +6 dB on band 3 of the edited group: its slider at three quarters.
    CParamValue plain;
    plain.v[0] = gains->parsePlainValue(CString("6"), 0);
    gains->setPlainValue(0, 3, plain);
    EXPECT_NEAR(sliders->points[3].y, 0.75, 1e-9);
    EXPECT_NEAR(sliders->points[2].y, 0.5, 1e-9);

    // Twelve bands: four sliders fewer, spread evenly again.
    CParamValue twelve;
    twelve.v[0] = 12;
    bridge("ui.bandcount-bridge")->setPlainValue(0, 0, twelve);
    ASSERT_EQ(sliders->pointCount, 12);
    EXPECT_NEAR(sliders->points[11].x, 1.0, 1e-12);
    EXPECT_NEAR(sliders->points[1].x, 1.0 / 11.0, 1e-12);
    EXPECT_NEAR(sliders->points[3].y, 0.75, 1e-9);
    render();
    EXPECT_EQ(bands->sliderBarCount(), 12);
}

TEST_F(CControlSurfaceModelTest, AxisPositionsMapToParameterValuesThroughTheRangeObject)
{
    CControlSurface* bands = surface("bands");
    // The gains' display runs from -12 to 12 dB: over the range -12..12 the
    // mapping is the identity.
    for (double p : {0.0, 0.25, 0.5, 1.0}) {
        EXPECT_NEAR(bands->convertAxisValue(true, 0, p, true), p, 1e-12);
        EXPECT_NEAR(bands->convertAxisValue(true, 0, p, false), p, 1e-12);
    }
    // No range object on x, no parameter on x: the value itself.
    EXPECT_EQ(bands->convertAxisValue(false, 0, 0.3, true), 0.3);
    EXPECT_EQ(bands->convertAxisValue(true, 7, 0.3, true), 0.3);

    // A range of -6..6 dB over the -12..12 dB parameter, then others built
    // here: linear, shaped, logarithmic and degenerate.
    struct Case
    {
        const char* attrs[4][2];
        double position;
        double normalized; // NaN: only a finite number is asked for
    };
    const double any = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{{"min", "-6"}, {"max", "6"}, {"scale-power", "1"}, {"is-log", "false"}}, 0.0, 0.25},
        {{{"min", "-6"}, {"max", "6"}, {"scale-power", "1"}, {"is-log", "false"}}, 1.0, 0.75},
        {{{"min", "-12"}, {"max", "12"}, {"scale-power", "2"}, {"is-log", "false"}}, 0.25, 0.5},
        {{{"min", "-12"}, {"max", "12"}, {"scale-power", "2"}, {"is-log", "false"}}, -0.5, 0.0},
        // An absent exponent reads 0: taken as 1, not as a collapse to 0.
        {{{"min", "-12"}, {"max", "12"}, {"scale-power", ""}, {"is-log", "false"}}, 0.75, 0.75},
        // Equal ends and logarithms through zero stay finite.
        {{{"min", "3"}, {"max", "3"}, {"scale-power", "1"}, {"is-log", "false"}}, 0.5, 15.0 / 24.0},
        {{{"min", "0"}, {"max", "12"}, {"scale-power", "1"}, {"is-log", "true"}}, 0.5, 0.75},
        {{{"min", "1"}, {"max", "12"}, {"scale-power", "1"}, {"is-log", "true"}}, 0.5, any},
    };
    CObject* ui = root->findObject("ui");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attrs[0][1] << ".." << c.attrs[1][1] << " power " << c.attrs[2][1]
                                        << " log " << c.attrs[3][1] << " at " << c.position);
        CAttrMap attrs;
        for (const auto& a : c.attrs)
            if (*a[1])
                attrs.setText(a[0], a[1]);
        CMinMax* range = nullptr;
        ASSERT_EQ(takeMessage(ui->createChild(range, "ui:min-max", "made-range", false, nullptr, &attrs)), "");
        CObject* layer = bands->findChild(CString("sliders"));
        ASSERT_EQ(takeMessage(layer->setAttrValue("min-max-y", CAttrValue::fromString("ui.made-range"), true)), "");
        const double normalized = bands->convertAxisValue(true, 0, c.position, true);
        const double back = bands->convertAxisValue(true, 0, normalized, false);
        EXPECT_TRUE(std::isfinite(normalized));
        EXPECT_TRUE(std::isfinite(back));
        if (!std::isnan(c.normalized)) {
            EXPECT_NEAR(normalized, c.normalized, 1e-9);
        }
        ASSERT_EQ(takeMessage(layer->setAttrValue("min-max-y", CAttrValue::fromString("ui.min-max-gain"), true)), "");
        CObject::destroyTree(range);
    }
}

TEST_F(CControlSurfaceModelTest, TheSurfaceFollowsItsRangeObjects)
{
    CControlSurface* bands = surface("bands");
    const CControlSurfaceLayerState* sliders = bands->layerAt(0);
    CParamValue plain;
    plain.v[0] = bridge("ui.gains-bridge")->parsePlainValue(CString("6"), 0);
    bridge("ui.gains-bridge")->setPlainValue(0, 3, plain);
    ASSERT_NEAR(sliders->points[3].y, 0.75, 1e-9);
    // Half the range: +6 dB is now at the top.
    CObject* range = root->findObject("ui.min-max-gain");
    ASSERT_EQ(takeMessage(range->setAttrValue("min", CAttrValue::fromString("-6"), true)), "");
    ASSERT_EQ(takeMessage(range->setAttrValue("max", CAttrValue::fromString("6"), true)), "");
    EXPECT_NEAR(sliders->points[3].y, 1.0, 1e-9);
    EXPECT_NEAR(sliders->points[2].y, 0.5, 1e-9);
}

TEST_F(CControlSurfaceModelTest, HitTestsFindPointsSegmentsAndSliderBars)
{
    CControlSurface* graph = surface("graph");
    ASSERT_NEAR(graph->graphWidth(), 600.0, 1e-9);
    ASSERT_NEAR(graph->graphHeight(), 160.0, 1e-9);
    // Point 0 at (0.1, 0.25): centre (59.9, 120), a box of 17 x 17.
    ASSERT_EQ(graph->pointLabels().count(), 4);
    const CControlSurfacePointLabel* first = graph->pointLabels()[0];
    EXPECT_NEAR(first->x, 59.9, 1e-9);
    EXPECT_NEAR(first->y, 120.0, 1e-9);
    EXPECT_NEAR(first->box.width, 17.0, 1e-9);
    struct Case
    {
        double x;
        double y;
        int32_t point;   // label's point, -1 none
        int32_t segment; // -1 none
    };
    // The segment from point 0 (59.9, 120) to point 1 (239.6, 40).
    const double mx = (59.9 + 239.6) / 2.0;
    const double my = 80.0;
    const double nx = 80.0 / std::hypot(179.7, 80.0); // unit normal
    const double ny = 179.7 / std::hypot(179.7, 80.0);
    const Case cases[] = {
        {60.0, 120.0, 0, -1},
        {59.9 + 8.4, 120.0, 0, -1},
        {59.9 + 8.6, 120.0, -1, -1},
        {mx, my, -1, 0},
        {mx + 5.9 * nx, my + 5.9 * ny, -1, 0},
        {mx + 6.01 * nx, my + 6.01 * ny, -1, -1},
        // 11.9 pixels from an end point, on the line: no segment.
        {59.9 + 11.9 * 179.7 / std::hypot(179.7, 80.0), 120.0 - 11.9 * 80.0 / std::hypot(179.7, 80.0), -1, -1},
        {300.0, 10.0, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const int32_t label = graph->findNearestPoint(c.x, c.y, true, false);
        EXPECT_EQ(label < 0 ? -1 : graph->pointLabels()[label]->point, c.point);
        EXPECT_EQ(graph->findNearestSegment(c.x, c.y, true), c.segment);
    }
    // x only: the nearest point across, wherever the mouse is vertically.
    const int32_t across = graph->findNearestPoint(245.0, 150.0, true, true);
    ASSERT_GE(across, 0);
    EXPECT_EQ(graph->pointLabels()[across]->point, 1);

    // The hover: a point wins over a segment; the slider under the mouse.
    graph->updateHover(60.0, 120.0);
    EXPECT_EQ(graph->hoverPoint().point, 0);
    EXPECT_EQ(graph->hoverSegment(), -1);
    graph->updateHover(mx, my);
    EXPECT_FALSE(graph->hoverPoint().isSet());
    EXPECT_EQ(graph->hoverSegment(), 0);
    CControlSurface* bands = surface("bands");
    const CControlSurfaceSliderBar& bar = bands->sliderBars()[5];
    bands->updateHover(bar.rect.x + bar.rect.width / 2.0, bar.rect.y + 3.0);
    EXPECT_EQ(bands->hoverSlider().point, bar.point.point);
    EXPECT_EQ(bands->hoverSlider().layer, 0);
}

TEST_F(CControlSurfaceModelTest, TheSelectionIsKeptAndSteppedInOrder)
{
    CControlSurface* graph = surface("graph");
    const CControlSurfacePointRef p1{0, 1};
    graph->addToSelection(p1, true);
    graph->addToSelection(p1, true);
    EXPECT_EQ(graph->selection().count(), 1);
    EXPECT_EQ(graph->pickedPoints().count(), 1);
    graph->addToSelection(p1, false);
    EXPECT_EQ(graph->pickedPoints().count(), 0);
    graph->addToSelection({0, 9}, true);
    graph->addToSelection({3, 0}, true);
    EXPECT_EQ(graph->selection().count(), 1);
    // A toggle click on a selected point takes it out; a second one back.
    const CControlSurfacePointLabel* label = graph->pointLabels()[1];
    ASSERT_EQ(takeMessage(graph->selectAt(label->x, label->y, true, true)), "");
    EXPECT_EQ(graph->selection().count(), 0);
    ASSERT_EQ(takeMessage(graph->selectAt(label->x, label->y, true, true)), "");
    EXPECT_EQ(graph->selection().count(), 1);
    // A click 4 pixels off a segment's middle picks both its ends.
    graph->clearSelection(false);
    ASSERT_EQ(takeMessage(graph->selectAt((59.9 + 239.6) / 2.0 + 4.0, 80.0, false, true)), "");
    ASSERT_EQ(graph->selection().count(), 2);
    EXPECT_EQ(graph->segmentEnds().count(), 2);

    // The controller's question: with nothing selected every point counts.
    CControlSurface* bands = surface("bands");
    CUIParam* gains = param("ui.main-window.bands.sliders.ui-param-y");
    ASSERT_NE(gains, nullptr);
    EXPECT_TRUE(bands->isPointSelected(gains, 7));
    bands->addToSelection({0, 3}, false);
    EXPECT_TRUE(bands->isPointSelected(gains, 3));
    EXPECT_FALSE(bands->isPointSelected(gains, 7));
    EXPECT_FALSE(bands->isPointSelected(param("ui.main-window.bands.underlays.ui-param-y"), 3));

    // Next and previous wrap around in horizontal order; with no current
    // point, next is point 0 of the current layer.
    graph->clearSelection(false);
    ASSERT_EQ(takeMessage(graph->setCurrentPoint({0, -1})), "");
    ASSERT_EQ(takeMessage(graph->selectAdjacentPoint(1)), "");
    ASSERT_EQ(graph->selection().count(), 1);
    EXPECT_EQ(graph->selection()[0].point, 0);
    ASSERT_EQ(takeMessage(graph->setCurrentPoint({0, 0})), "");
    EXPECT_EQ(graph->getAttrInt("curpos-band-sel"), 0);
    ASSERT_EQ(takeMessage(graph->selectAdjacentPoint(-1)), "");
    ASSERT_EQ(graph->selection().count(), 1);
    EXPECT_EQ(graph->selection()[0].point, 3);
    ASSERT_EQ(takeMessage(graph->setCurrentPoint({0, 3})), "");
    ASSERT_EQ(takeMessage(graph->selectAdjacentPoint(1)), "");
    EXPECT_EQ(graph->selection()[0].point, 0);
    // A point that is none clears the current point.
    ASSERT_EQ(takeMessage(graph->setCurrentPoint({0, 9})), "");
    EXPECT_FALSE(graph->currentPoint().isSet());
    EXPECT_EQ(graph->getAttrInt("curpos-band-sel"), -1);
}

TEST_F(CControlSurfaceModelTest, NotesAndCentsOfFrequencies)
{
    struct Case
    {
        double frequency;
        const char* note;
        const char* cents;
    };
    const Case cases[] = {
        {440.0, "A4", "0"},
        {880.0, "A5", "0"},
        {220.0, "A3", "0"},
        {523.25, "C5", "0"},
        {261.63, "C4", "0"},
        {246.94, "B3", "0"},
        {1000.0, "B5", "21"},
        {100.0, "G2", "35"},
        {20.0, "D#0", "49"},
        {20000.0, "D#10", "8"},
        {466.16, "A#4", "0"},
        // Half a semitone rounds away from A.
        {440.0 * std::pow(2.0, 0.5 / 12.0), "A#4", "-50"},
        {440.0 * std::pow(2.0, -0.5 / 12.0), "G#4", "50"},
        // No note below or at zero, nor for a number that is none.
        {0.0, "", ""},
        {-5.0, "", ""},
        {std::numeric_limits<double>::quiet_NaN(), "", ""},
        {std::numeric_limits<double>::infinity(), "", ""},
    };
    for (const Case& c : cases) {
        CString note;
        CString cents;
        CControlSurfaceBase::noteOfFrequency(c.frequency, note, cents);
        EXPECT_EQ(narrowText(note), c.note) << c.frequency;
        EXPECT_EQ(narrowText(cents), c.cents) << c.frequency;
    }
}

} // namespace
} // namespace zyn::test
