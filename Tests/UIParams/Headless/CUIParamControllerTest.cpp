// The parameter controller against the real audio side, driven by mouse
// messages: a read-out's drags and wheel steps, and the curve tools' scale
// commands, each gesture one undo step, with the precisions of the global
// settings.

#include "Platform/CWindowTimer.h"
#include "UI/CGlobalSettings.h"

#include "Tests/UIParams/Headless/CUIControlsFixture.h"

#include <cmath>

namespace zyn::test {
namespace {

using Msg = CWindowMessageId;

// Drives a parameter controller through headless mouse messages or direct calls, then reads the
// result back on the audio side. The expected value is mostly worked out in normalized space,
// where drag and wheel steps add up, and converted to plain for the comparison. Request counts and
// the undo history show that a gesture stays one step however many values it sends. The curve
// tests build on the same setup with three seeded bands. Setup has to finish first, because the
// pointers used here belong to the opened editor and die with it.
class CUIParamControllerTest : public CUIControlsFixture
{
protected:
    void SetUp() override
    {
        // Opens the document and shows the window, so it must run before the lookups below. A
        // failed ASSERT in SetUp keeps the test body from running, which is why the tests use
        // these pointers unchecked.
        CUIControlsFixture::SetUp();
        settings = find<CGlobalSettings>("ui.global-settings");
        ASSERT_NE(settings, nullptr);
        gain = param("ui.main-window.top.readout.ui-param");
        ASSERT_NE(gain, nullptr);
    }

    // The read-out's press at its point (20, 30), moves by dy each, release.
    void dragReadout(std::initializer_list<int32_t> moves, bool release = true)
    {
        int32_t y = 30;
        mouse(Msg::kMouseMove, "ui.main-window.top.readout", 20, y);
        mouse(Msg::kLButtonDown, "ui.main-window.top.readout", 20, y);
        // Moves are relative and add up from y = 30: {-2, -3} visits 28 and 25. An empty list is a
        // press and release on the spot. Without the release the drag stays open for the caller to
        // continue or end.
        for (int32_t dy : moves) {
            y += dy;
            mouse(Msg::kMouseMove, "ui.main-window.top.readout", 20, y);
        }
        if (release)
            mouse(Msg::kLButtonUp, "ui.main-window.top.readout", 20, y);
    }
    // Read from the audio parameter and not from the control, so a match proves that the edit
    // arrived there.
    double outputGain() const { return audioValues("modOutGain.gain", 0)[0]; }
    // Steps are added to normalized values while the audio side holds plain ones, so every
    // expected sum goes through this conversion.
    double plainOf(double normalized) const { return gain->bridge()->normalizedToPlain(normalized, 0); }
    size_t countOf(const std::string& name) const { return requestsNamed(name).size(); }

    CGlobalSettings* settings = nullptr;
    CUIParam* gain = nullptr;
};

TEST_F(CUIParamControllerTest, AReadoutDragOffsetsItsValueByTheDragPrecisionPerPixelAsOneStep)
{
    const double start = gain->getNormalizedValue(0).v[0];
    dragReadout({-2, -3});
    // Up is more: five pixels up at the drag precision per pixel.
    EXPECT_DOUBLE_EQ(outputGain(), plainOf(start + 5 * settings->dragFactor()));
    EXPECT_EQ(countOf("create-undo-data"), 1u);
    EXPECT_EQ(countOf("submit-undo-data"), 1u);
    // Two moves send two values, but they share the one pair of undo requests around the whole
    // gesture.
    EXPECT_EQ(countOf("change-param"), 2u);
    EXPECT_EQ(history(), std::vector<std::string>{"Output gain change (1)"});
    EXPECT_FALSE(find<CUIParamController>("ui.main-window.top.readout.controller")->isDragging());
}

TEST_F(CUIParamControllerTest, AFineDragIsScaledByTheShiftKeyPrecision)
{
    const double start = gain->getNormalizedValue(0).v[0];
    // The desktop holds the key state, so it has to be down before the moves are sent and is let
    // go right after them.
    CHeadlessDesktop::setKeyState(CVirtualKey::kShift, true);
    dragReadout({3});
    CHeadlessDesktop::setKeyState(CVirtualKey::kShift, false);
    EXPECT_NEAR(outputGain(), plainOf(start - 3 * settings->dragFactor() * settings->shiftKeyFactor()), 1e-12);
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(CUIParamControllerTest, ADragStopsAtAnEndAndTurnsBackAtOnce)
{
    // 0.05 per pixel from the middle: the third move of 4 pixels passes the
    // top, where the drag stops; the last one turns back from there.
    ASSERT_DOUBLE_EQ(settings->dragFactor(), 0.05);
    const double start = gain->getNormalizedValue(0).v[0];
    // The moves end at y = 10, 20 pixels above the press. The offset stops growing at the third
    // move, 12 pixels or 0.6, and the last two add nothing.
    dragReadout({-4, -4, -4, -4, -4}, false);
    EXPECT_DOUBLE_EQ(outputGain(), plainOf(1.0));
    mouse(Msg::kMouseMove, "ui.main-window.top.readout", 20, 14);
    // Back 4 pixels from the 12 that counted leaves 8, or 0.4 above the start. Had the offset
    // followed the mouse to 20 pixels, 16 would remain and the value would still sit at the top.
    EXPECT_DOUBLE_EQ(outputGain(), plainOf(start + 8 * 0.05));
    mouse(Msg::kLButtonUp, "ui.main-window.top.readout", 20, 14);
    EXPECT_EQ(history(), std::vector<std::string>{"Output gain change (1)"});
}

TEST_F(CUIParamControllerTest, APressWithoutAMoveLeavesNoStep)
{
    dragReadout({});
    // Not even "create-undo-data" goes out, so the undo step has to begin with the first change
    // and not with the press.
    EXPECT_EQ(requestNames(), std::vector<std::string>{});
    EXPECT_EQ(history(), std::vector<std::string>{});
}

TEST_F(CUIParamControllerTest, WheelStepsMoveByTheWheelPrecisionAndMergeIntoOneEntry)
{
    const double start = gain->getNormalizedValue(0).v[0];
    wheel("ui.main-window.top.readout", 1);
    EXPECT_DOUBLE_EQ(outputGain(), plainOf(start + settings->wheelFactor()));
    CHeadlessDesktop::setKeyState(CVirtualKey::kShift, true);
    wheel("ui.main-window.top.readout", -1);
    CHeadlessDesktop::setKeyState(CVirtualKey::kShift, false);
    EXPECT_NEAR(outputGain(),
                plainOf(start + settings->wheelFactor() - settings->wheelFactor() * settings->shiftKeyFactor()), 1e-12);
    // One step per notch, each mergeable with the one before.
    EXPECT_EQ(countOf("create-undo-data"), 2u);
    EXPECT_EQ(countOf("submit-undo-data"), 2u);
    // Two submitted steps still leave one history entry, because the second merges into the first.
    EXPECT_EQ(history(), std::vector<std::string>{"Output gain change (1)"});
}

TEST_F(CUIParamControllerTest, TheWheelOnADiscreteParameterMovesOnePlainUnit)
{
    CUIParamController* controller = find<CUIParamController>("ui.main-window.top.routing-readout.controller");
    ASSERT_NE(controller, nullptr);
    auto routing = [&] { return audioValues("io-params.in-routing", 0)[0]; };
    ASSERT_EQ(routing(), 1.0);
    struct Step
    {
        double delta;
        double expected;
    };
    // Any turn is one unit, whatever its size; none is nothing; the ends hold.
    const Step steps[] = {{1.0, 2.0}, {0.004, 3.0}, {-0.5, 2.0}, {0.0, 2.0}, {-1.0, 1.0}, {-1.0, 0.0}, {-1.0, 0.0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.delta);
        controller->applyDelta(step.delta, 0, 1, false);
        EXPECT_EQ(routing(), step.expected);
    }
    // Drops the requests of the loop, so that the empty list below speaks for the zero turn alone.
    clearRecord();
    controller->applyDelta(0.0, 0, 1, false);
    EXPECT_EQ(requestNames(), std::vector<std::string>{});
    wheel("ui.main-window.top.routing-readout", 1);
    EXPECT_EQ(routing(), 1.0);
}

TEST_F(CUIParamControllerTest, AWheelStepDuringADragChangesNothingButOneBeforeTheFirstMoveShiftsTheStart)
{
    CUIParamController* controller = find<CUIParamController>("ui.main-window.top.readout.controller");
    const double start = gain->getNormalizedValue(0).v[0];
    mouse(Msg::kMouseMove, "ui.main-window.top.readout", 20, 30);
    mouse(Msg::kLButtonDown, "ui.main-window.top.readout", 20, 30);
    // Called directly because wheel() first moves the mouse to (5, 5), which would itself count as
    // a drag move here.
    controller->applyDelta(1.0, 0, 1, false);
    // Before any move the step goes into the start values as well, so the later drag offset adds
    // to it instead of overwriting it.
    EXPECT_DOUBLE_EQ(controller->startValues()[0], start + settings->wheelFactor());
    mouse(Msg::kMouseMove, "ui.main-window.top.readout", 20, 28);
    const double dragged = outputGain();
    EXPECT_DOUBLE_EQ(dragged, plainOf(start + settings->wheelFactor() + 2 * settings->dragFactor()));
    // Once a move has been made, the drag owns the value and the step is dropped.
    controller->applyDelta(1.0, 0, 1, false);
    EXPECT_EQ(outputGain(), dragged);
    mouse(Msg::kLButtonUp, "ui.main-window.top.readout", 20, 28);
}

class CCurveToolsTest : public CUIParamControllerTest
{
protected:
    void SetUp() override
    {
        CUIParamControllerTest::SetUp();
        bands = param("ui.main-window.top.curve.ui-param-y");
        ASSERT_NE(bands, nullptr);
        // Bands 0..2 at half, unity and double gain (about -6, 0 and +6 dB),
        // the rest flat.
        const double gains[] = {0.5, 1.0, 2.0};
        for (int32_t e = 0; e < 3; ++e) {
            CParamValue v;
            v.v[0] = gains[e];
            bands->setPlainValue(e, v);
        }
        // Whatever the seeding sent must not count towards the gesture under test.
        clearRecord();
    }
    std::vector<double> gains() const
    {
        std::vector<double> all = audioValues("modBrisalBSQ.gains", 0);
        // Only the three seeded bands are compared; the flat rest is cut off.
        all.resize(3);
        return all;
    }
    double normalizedOf(double plain) const { return bands->bridge()->plainToNormalized(plain, 0); }
    double bandPlain(double normalized) const { return bands->bridge()->normalizedToPlain(normalized, 0); }

    CUIParam* bands = nullptr;
};

TEST_F(CCurveToolsTest, TheScaleButtonScalesTheCountedBandsAboutTheirCentreInOneStep)
{
    mouse(Msg::kMouseMove, "ui.main-window.top.scale", 20, 20);
    mouse(Msg::kLButtonDown, "ui.main-window.top.scale", 20, 20);
    mouse(Msg::kMouseMove, "ui.main-window.top.scale", 20, 24);
    mouse(Msg::kLButtonUp, "ui.main-window.top.scale", 20, 24);
    // Four pixels down flatten by four drag steps about the centre of the
    // lowest and the highest band.
    const double centre = 0.5 * (normalizedOf(0.5) + normalizedOf(2.0));
    // At 0.05 per pixel the factor is 1 - 4 * 0.05 = 0.8, so each band keeps 80 % of its distance
    // from the centre.
    const double factor = 1.0 - 4 * settings->dragFactor();
    const std::vector<double> expected = {bandPlain((normalizedOf(0.5) - centre) * factor + centre),
                                          bandPlain((normalizedOf(1.0) - centre) * factor + centre),
                                          bandPlain((normalizedOf(2.0) - centre) * factor + centre)};
    for (size_t e = 0; e < 3; ++e)
        EXPECT_NEAR(gains()[e], expected[e], 1e-9) << e;
    EXPECT_EQ(countOf("create-undo-data"), 1u);
    EXPECT_EQ(countOf("submit-undo-data"), 1u);
    EXPECT_EQ(history(), std::vector<std::string>{"Band gains change (1)"});
}

TEST_F(CCurveToolsTest, TheInvertButtonMirrorsTheBandsInOneStep)
{
    click("ui.main-window.top.invert");
    // Half and double gain change places and unity stays. A mirror of the plain gains about 1.25
    // would have put the middle band at 1.5.
    const std::vector<double> mirrored = {2.0, 1.0, 0.5};
    for (size_t e = 0; e < 3; ++e)
        EXPECT_NEAR(gains()[e], mirrored[e], 1e-9) << e;
    EXPECT_EQ(history(), std::vector<std::string>{"Band gains change (1)"});
}

TEST_F(CCurveToolsTest, CountsFromTheCountParameterAndFromEventsStayWithinTheElements)
{
    CUIParamController* controller = find<CUIParamController>("ui.main-window.top.curve.controller");
    CUIParam* count = param("ui.main-window.top.curve.ui-param-count");
    CParamValue many;
    many.v[0] = 64.0;
    count->setPlainValue(0, many);
    ASSERT_EQ(count->getPlainValue(0).v[0], 64.0);
    // The count parameter itself keeps 64; the limit to the 16 elements is applied by the
    // controller when it reads the count.
    EXPECT_EQ(controller->countedElements(), 16);

    struct Run
    {
        const char* element;
        const char* count;
        int32_t started;
    };
    // From element 14 only 2 of the 5 asked for are left, and 40 lies past the end, so nothing
    // starts. Empty texts give the whole range, and so does an unreadable element, even with a
    // count of 3 beside it.
    const Run runs[] = {{"0", "100000", 16}, {"14", "5", 2}, {"40", "2", 0}, {"", "", 16}, {"x", "3", 16}};
    for (const Run& run : runs) {
        SCOPED_TRACE(std::string(run.element) + " " + run.count);
        CAttrMap attrs;
        attrs.setText("element", run.element);
        attrs.setText("element-count", run.count);
        ASSERT_EQ(takeMessage(controller->runEvent(CString("start-scale"), attrs)), "");
        EXPECT_EQ(controller->startValues().count(), run.started);
        // Ends the gesture, so each run takes its start values afresh.
        ASSERT_EQ(takeMessage(controller->runEvent(CString("finish-scale"))), "");
    }
}

TEST_F(CUIParamControllerTest, WithAnUpdateRateDragValuesWaitForTheTimerAndTheRelease)
{
    CUIParamController* controller = find<CUIParamController>("ui.main-window.top.readout.controller");
    // Ten updates a second make the interval 100 ms, the amount the test clock is advanced below.
    ASSERT_EQ(takeMessage(controller->setAttrInt(CString("update-fps"), 10, true)), "");
    ASSERT_NE(controller->updateTimer(), nullptr);
    const double start = outputGain();
    dragReadout({-2}, false);
    EXPECT_EQ(outputGain(), start);
    EXPECT_EQ(controller->pendingCount(), 1);
    CWindowTimer::advanceTestClock(100);
    CMessageQueue::pump();
    // The start was read as a plain value here, so it is converted to normalized before the two
    // pixels are added.
    EXPECT_DOUBLE_EQ(outputGain(), plainOf(gain->bridge()->plainToNormalized(start, 0) + 2 * settings->dragFactor()));
    mouse(Msg::kMouseMove, "ui.main-window.top.readout", 20, 26);
    EXPECT_EQ(controller->pendingCount(), 1);
    // The release writes the held value without waiting for the timer: four pixels in all, counted
    // from the press at 30 to 26.
    mouse(Msg::kLButtonUp, "ui.main-window.top.readout", 20, 26);
    EXPECT_DOUBLE_EQ(outputGain(), plainOf(gain->bridge()->plainToNormalized(start, 0) + 4 * settings->dragFactor()));
    EXPECT_EQ(history(), std::vector<std::string>{"Output gain change (1)"});

    // Below 1 the timer goes again.
    ASSERT_EQ(takeMessage(controller->setAttrInt(CString("update-fps"), 0, true)), "");
    EXPECT_EQ(controller->updateTimer(), nullptr);
    // The controller gives up its timer at once; the child is looked for only after the queue has
    // run.
    CMessageQueue::pump();
    EXPECT_EQ(controller->findChild(CString("update-timer")), nullptr);
}

// An editor closed while a drag holds a value for the update timer: the
// controller lets go as the release would, the held value written as the
// drag's one step.
TEST_F(CUIParamControllerTest, AnEditorClosedMidDragWritesTheHeldValueAsOneStep)
{
    CUIParamController* controller = find<CUIParamController>("ui.main-window.top.readout.controller");
    ASSERT_EQ(takeMessage(controller->setAttrInt(CString("update-fps"), 10, true)), "");
    const double start = outputGain();
    // Worked out before the editor closes, because the conversion uses the parameter object that
    // goes with it.
    const double dragged = plainOf(gain->bridge()->plainToNormalized(start, 0) + 2 * settings->dragFactor());
    dragReadout({-2}, false);
    ASSERT_EQ(controller->pendingCount(), 1);
    ASSERT_EQ(outputGain(), start);
    // No button release is ever sent; destroying the tree has to end the drag. The audio side
    // outlives the editor, so value and history can still be read, but the old controller and
    // parameter pointers cannot be used any more.
    reopenEditor();
    EXPECT_DOUBLE_EQ(outputGain(), dragged);
    EXPECT_EQ(history(), std::vector<std::string>{"Output gain change (1)"});
}

} // namespace
} // namespace zyn::test
