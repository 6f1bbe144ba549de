// Paths of the surface the shipped editor leaves unused, on three typed
// bands outside slider mode: the selection parameter both ways, the type
// popup of the right button with its answers, the extra buttons' type
// steps, and the undo title of a drag of several points.

#include "UI/CWindowSharedData.h"

#include "Tests/UISurface/CSurfaceFixture.h"

namespace zyn::test {
namespace {

class CControlSurfaceTypesTest : public CSurfaceFixture
{
protected:
    void SetUp() override
    {
        CSurfaceFixture::SetUp();
        typed = surface("typed");
        ASSERT_NE(typed, nullptr);
        ASSERT_EQ(typed->layerAt(0)->pointCount, 3);
    }

    // The centre of a band's label, in view pixels.
    void centre(int32_t point, double& x, double& y) const
    {
        for (const CControlSurfacePointLabel* label : typed->pointLabels())
            if (label->point == point) {
                x = label->x;
                y = label->y;
            }
    }
    void clickBand(int32_t point)
    {
        double x = 0.0;
        double y = 0.0;
        centre(point, x, y);
        dragAt(typed, x, y, x, y, 0);
        render();
    }
    // What the audio side holds, group 0.
    double selected() const { return audioValues("test-params.typed-sel", 0).at(0); }
    std::vector<double> types() const { return audioValues("test-params.typed-mode", 0); }
    int32_t bandSel() const { return typed->getAttrInt("curpos-band-sel"); }
    // The selection parameter written as the audio side would write it.
    void setSelected(double value)
    {
        CParamValue plain;
        plain.v[0] = value;
        bridge("ui.typed-sel-bridge")->setPlainValue(0, 0, plain);
        CMessageQueue::pump();
    }

    CControlSurface* typed = nullptr;
};

// A band the user picks is written to the selection parameter as its number
// from 1, 0 when nothing is; a number the parameter gets from elsewhere
// makes that band current at the next frame, 0 clears the current band at
// once.
TEST_F(CControlSurfaceTypesTest, TheSelectionParameterFollowsAndLeadsTheSelection)
{
    ASSERT_EQ(selected(), 0.0);
    const struct
    {
        int32_t band;
        double number;
    } clicks[] = {{1, 2.0}, {2, 3.0}, {0, 1.0}};
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.band);
        clickBand(c.band);
        EXPECT_EQ(selected(), c.number);
        ASSERT_EQ(typed->selection().count(), 1);
        EXPECT_EQ(typed->selection()[0].point, c.band);
    }
    // A click on empty space clears it.
    double x = 0.0;
    double y = 0.0;
    centre(0, x, y);
    dragAt(typed, x, 4.0, x, 4.0, 0);
    render();
    EXPECT_EQ(selected(), 0.0);
    EXPECT_TRUE(typed->selection().isEmpty());

    // From the audio side: the band becomes current at the next frame.
    setSelected(3.0);
    EXPECT_EQ(bandSel(), -1);
    render();
    EXPECT_EQ(bandSel(), 2);
    EXPECT_EQ(typed->currentPoint().point, 2);
    ASSERT_EQ(typed->selection().count(), 1);
    EXPECT_EQ(typed->selection()[0].point, 2);
    // The next and previous bands are written back.
    ASSERT_EQ(takeMessage(typed->runEvent(CString("sel-prev"))), "");
    EXPECT_EQ(selected(), 2.0);
    render();
    EXPECT_EQ(bandSel(), 1);
    // 0 clears the current band at once.
    setSelected(0.0);
    EXPECT_EQ(bandSel(), -1);
    EXPECT_EQ(typed->currentPoint().point, -1);
    // No write of the selection is an undo step.
    EXPECT_TRUE(history().empty());
}

// The right button on a band opens the type popup with the band's type
// chosen (the list's two leading items before type 0); an answer sets the
// band's type or removes the band, each one step. Elsewhere the button
// opens nothing.
TEST_F(CControlSurfaceTypesTest, TheRightButtonOpensTheTypePopupOnABand)
{
    CWindowSharedData* shared = find<CWindowSharedData>("ui.window-shared-data");
    ASSERT_NE(shared, nullptr);
    const auto rightClick = [&](double x, double y) {
        mouseAt(typed, CWindowMessageId::kMouseMove, x, y);
        mouseAt(typed, CWindowMessageId::kRButtonDown, x, y);
        mouseAt(typed, CWindowMessageId::kRButtonUp, x, y);
        CMessageQueue::pump();
    };
    const auto pick = [&](const char* answer) {
        CWindowRenderer* popup = shared->getPopupWindow();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(takeMessage(popup->renderPass()), "");
        CView* button = dynamic_cast<CView*>(popup->contentView()->findObject(CString(answer)));
        ASSERT_NE(button, nullptr) << answer;
        const CViewRect r = button->lastTotalRect();
        const int32_t px = int32_t(popup->actualX() + r.x + r.width / 2.0);
        const int32_t py = int32_t(popup->actualY() + r.y + r.height / 2.0);
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kMouseMove, px, py));
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonDown, px, py));
        EXPECT_TRUE(CHeadlessDesktop::mouse(CWindowMessageId::kLButtonUp, px, py));
        CMessageQueue::pump();
        render();
    };

    double x = 0.0;
    double y = 0.0;
    centre(0, x, y);
    rightClick(x, 4.0);
    EXPECT_EQ(shared->getPopupWindow(), nullptr) << "no band under the button";

    rightClick(x, y);
    CWindowRenderer* popup = shared->getPopupWindow();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->contentView()->getAttrInt("selected-item"), 2 + 2);
    EXPECT_EQ(narrowText(popup->contentView()->getAttrString("popup-text-source")), "ui.typed-modes");
    ASSERT_EQ(typed->selection().count(), 1);
    EXPECT_EQ(typed->selection()[0].point, 0);
    pick(".type3");
    EXPECT_EQ(types(), (std::vector<double>{3.0, 0.0, 3.0}));
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history().back().rfind("Typed band types change", 0), 0u) << history().back();

    // The second leading item keeps the band as it is; the first removes it.
    CAttrMap keep;
    keep.setInt("index", 1);
    ASSERT_EQ(takeMessage(typed->runEvent(CString("popup-result"), keep)), "");
    EXPECT_EQ(history().size(), 1u);
    centre(1, x, y);
    rightClick(x, y);
    pick(".remove");
    EXPECT_EQ(audioValues("test-params.typed-count", 0), std::vector<double>{2.0});
    EXPECT_EQ(typed->layerAt(0)->pointCount, 2);
    ASSERT_EQ(history().size(), 2u);
    EXPECT_EQ(history().back().rfind("Control point remove", 0), 0u) << history().back();
}

// The extra buttons step the type of the band under the pointer through the
// list's types, wrapping around at both ends: the forward button (the
// system's second, "xbutton" 1 to the views) up, the back button down.
// Steps in a row join one history entry, as wheel steps do.
TEST_F(CControlSurfaceTypesTest, TheExtraButtonsStepAHoveredBandsTypeAndWrapAround)
{
    double x = 0.0;
    double y = 0.0;
    const auto xbutton = [&](uint32_t which) {
        mouseAt(typed, CWindowMessageId::kXButtonDown, x, y, int32_t(which));
        mouseAt(typed, CWindowMessageId::kXButtonUp, x, y, int32_t(which));
        CMessageQueue::pump();
    };
    centre(2, x, y);
    mouseAt(typed, CWindowMessageId::kMouseMove, x, y);
    ASSERT_EQ(typed->hoverPoint().point, 2);
    const struct
    {
        uint32_t button;
        double type;
    } steps[] = {
        {CWindowMessageId::kXButton2, 0.0}, // 3 is the last type: round to 0
        {CWindowMessageId::kXButton1, 3.0}, // and back
        {CWindowMessageId::kXButton1, 2.0},
        {CWindowMessageId::kXButton2, 3.0},
    };
    int32_t count = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(++count);
        xbutton(s.button);
        EXPECT_EQ(types().at(2), s.type);
        EXPECT_EQ(types().at(0), 2.0);
    }
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history().back().rfind("Typed band types change", 0), 0u) << history().back();
    // Off the bands the buttons step nothing.
    x = 4.0;
    y = 4.0;
    mouseAt(typed, CWindowMessageId::kMouseMove, x, y);
    xbutton(CWindowMessageId::kXButton2);
    EXPECT_EQ(types(), (std::vector<double>{2.0, 0.0, 3.0}));
    EXPECT_EQ(history().size(), 1u);
}

// A drag that moves bands in both axes (two parameters, so the surface's
// own title) is titled for one point with one band selected, for a group
// with two.
TEST_F(CControlSurfaceTypesTest, ADragOfSeveralPointsIsTitledAsAGroup)
{
    double x = 0.0;
    double y = 0.0;
    centre(1, x, y);
    dragAt(typed, x, y, x + 12.0, y - 8.0);
    render();
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history().back(), "Control point position change (1)");

    // An area round the first two, then a drag of one of them.
    double x2 = 0.0;
    double y2 = 0.0;
    centre(2, x2, y2);
    centre(1, x, y);
    dragAt(typed, 2.0, 2.0, (x + x2) / 2.0, typed->lastTotalRect().height - 2.0);
    render();
    ASSERT_EQ(typed->selection().count(), 2);
    centre(0, x, y);
    dragAt(typed, x, y, x + 12.0, y - 8.0);
    render();
    ASSERT_EQ(history().size(), 2u);
    EXPECT_EQ(history().back(), "Control points group position change (1)");
}

} // namespace
} // namespace zyn::test
