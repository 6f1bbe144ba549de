#include "Platform/CCursor.h"

#include "Tests/UI/Headless/CMouseTreeFixture.h"

#include <cmath>
#include <functional>

namespace zyn {
namespace {

using DragMsg = CWindowMessageId;

// The dragging view at window 120, 140 (60 x 40), on the screen at 220, 240.
// A press on it begins its drag (hiding the cursor, restoring the pointer)
// and captures the mouse, so every later move reaches the editor.
class CDragInfoTest : public CMouseTreeFixture
{
protected:
    static constexpr int32_t kStartX = 230;
    static constexpr int32_t kStartY = 250;

    void SetUp() override
    {
        CMouseTreeFixture::SetUp();
        dragger = view<CDraggingView>("main.panel.dragger");
        ASSERT_NE(dragger, nullptr);
        pointerX = kStartX;
        pointerY = kStartY;
        ASSERT_TRUE(CHeadlessDesktop::mouse(DragMsg::kLButtonDown, kStartX, kStartY));
        ASSERT_TRUE(dragger->drag.isActive());
    }

    // The user moves the pointer by dx, dy; the control updates its drag.
    void moveBy(double dx, double dy, bool fine = false)
    {
        pointerX += dx;
        pointerY += dy;
        EXPECT_TRUE(CHeadlessDesktop::mouse(DragMsg::kMouseMove, int32_t(pointerX), int32_t(pointerY)));
        dragger->drag.update(fine);
    }
    // The mouse move that the system sends after the program moved the
    // pointer; the user goes on from there.
    void echoPointer()
    {
        int32_t x = 0, y = 0;
        ASSERT_TRUE(CCursor::getPosition(x, y));
        ASSERT_TRUE(shared->hidInfo().skipNextMove);
        EXPECT_TRUE(CHeadlessDesktop::mouse(DragMsg::kMouseMove, x, y));
        EXPECT_FALSE(shared->hidInfo().skipNextMove);
        pointerX = x;
        pointerY = y;
    }
    static std::string pointer()
    {
        int32_t x = 0, y = 0;
        EXPECT_TRUE(CCursor::getPosition(x, y));
        return std::to_string(x) + " " + std::to_string(y);
    }

    CDraggingView* dragger = nullptr;
    double pointerX = 0.0;
    double pointerY = 0.0;
};

struct DragStep
{
    double dx;
    double delta, total, rawTotal; // on the x axis
};

struct LimitCase
{
    const char* label;
    std::function<void(CDragInfo&)> limit; // applied after the first step
    std::vector<DragStep> steps;
};

TEST_F(CDragInfoTest, LimitsStopTheTotalAndClampsHoldIt)
{
    const LimitCase cases[] = {
        {"limit mode: the delta is only the way to the limit",
         [](CDragInfo& d) { d.setLimit(-100, 10); },
         {{8, 8, 8, 8}, {4, 2, 10, 12}, {-1, 0, 10, 11}, {-2, -2, 8, 9}}},
        {"clamp mode: the total is clamped, the delta is the movement",
         [](CDragInfo& d) { d.setLimitsFromRects(CViewRect{0, 0, 20, 20}, CViewRect{10, 0, 10, 10}); },
         {{8, 8, 8, 8}, {4, 4, 10, 12}, {-1, -1, 9, 11}, {-40, -40, -20, -29}}},
        {"a total at 0 cannot go below it",
         [](CDragInfo& d) { d.limitAtTotal(); },
         {{0, 0, 0, 0}, {-3, -3, 0, -3}, {5, 5, 5, 2}}},
        {"a positive total becomes the maximum",
         [](CDragInfo& d) { d.limitAtTotal(); },
         {{3.5, 3.5, 3.5, 3.5}, {2, 2, 3.5, 5.5}, {-1, -1, 2.5, 4.5}}},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(dragger->drag.begin(dragger, nullptr, false, false, false), nullptr);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const DragStep& step = c.steps[i];
            SCOPED_TRACE(i);
            // Fractions of a pixel: the pointer of the mouse state directly.
            CHIDInfo& hid = shared->hidInfo();
            hid.lastX += step.dx;
            dragger->drag.update(false);
            EXPECT_DOUBLE_EQ(dragger->drag.deltaX(), step.delta);
            EXPECT_DOUBLE_EQ(dragger->drag.totalX(), step.total);
            EXPECT_DOUBLE_EQ(dragger->drag.rawTotalX(), step.rawTotal);
            if (i == 0)
                c.limit(dragger->drag);
        }
    }
}

TEST_F(CDragInfoTest, FineModeSlowsTheDragByTheShiftKeyPrecision)
{
    struct Row
    {
        const char* precision;
        double factor;
    };
    const Row rows[] = {{"0", 2.0 / 3.0}, {"1", 0.1}, {"0.5", 0.2581988897471611}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.precision);
        ASSERT_EQ(set(settings, "shift-key-precision", row.precision), "");
        moveBy(30, -12, true);
        EXPECT_NEAR(dragger->drag.deltaX(), 30 * row.factor, 1e-12);
        EXPECT_NEAR(dragger->drag.deltaY(), -12 * row.factor, 1e-12);
        moveBy(-30, 12, false);
        EXPECT_EQ(dragger->drag.deltaX(), -30.0);
    }
}

TEST_F(CDragInfoTest, APinnedAxisHoldsItsValueAndAFollowerRepeatsTheLeader)
{
    dragger->drag.pinY(true, 7);
    CDragInfo follower;
    ASSERT_EQ(follower.begin(dragger, &dragger->drag, true, false, false), nullptr);
    follower.setLimit(0, 5);
    ASSERT_EQ(set(settings, "shift-key-precision", "1"), "");
    moveBy(20, 30, true);
    follower.update(true);
    EXPECT_DOUBLE_EQ(dragger->drag.totalX(), 2.0);
    EXPECT_DOUBLE_EQ(dragger->drag.deltaY(), 0.0);
    EXPECT_DOUBLE_EQ(dragger->drag.totalY(), 7.0);
    // The follower takes the leader's delta (the fine factor once, the pin
    // not at all) under its own limit.
    EXPECT_DOUBLE_EQ(follower.totalX(), 2.0);
    EXPECT_DOUBLE_EQ(follower.totalY(), 0.0); // y delta 0 from the pin
    EXPECT_EQ(follower.savedX(), double(kStartX));
    follower.end();
}

TEST_F(CDragInfoTest, TheCursorHidesWhileDraggingAndThePointerReturnsAtTheEnd)
{
    EXPECT_EQ(CHeadlessDesktop::cursorShowCount(), 0);
    moveBy(10, 5);
    EXPECT_EQ(CHeadlessDesktop::cursorShowCount(), -1);
    moveBy(10, 5);
    EXPECT_EQ(CHeadlessDesktop::cursorShowCount(), -1); // hidden once
    // Restoring after each update keeps the pointer still while the deltas
    // report the movement.
    dragger->drag.confinePointer(true);
    EXPECT_EQ(pointer(), "230 250");
    // The system reports the program's move; the editor ignores it.
    echoPointer();
    moveBy(4, 0);
    EXPECT_EQ(dragger->drag.deltaX(), 4.0);
    EXPECT_EQ(dragger->drag.totalX(), 24.0);
    EXPECT_DOUBLE_EQ(dragger->drag.getDistance(), 4.0);
    dragger->drag.end();
    EXPECT_EQ(pointer(), "230 250");
    EXPECT_EQ(CHeadlessDesktop::cursorShowCount(), 0);
    EXPECT_EQ(shared->hidInfo().listenerCount(), 0);
    // The program's move of the pointer is not taken for the user's.
    EXPECT_TRUE(shared->hidInfo().skipNextMove);
    dragger->drag.end(); // a second end does nothing
    EXPECT_EQ(CHeadlessDesktop::cursorShowCount(), 0);
}

TEST_F(CDragInfoTest, APointerLeavingTheViewWrapsToTheOtherSide)
{
    // 5 pixels left of the view's left edge (220): to the right edge (280).
    moveBy(-15, 0);
    dragger->drag.confinePointer(false);
    EXPECT_EQ(pointer(), "280 250");
    // The jump does not count: the next move measures from the new place.
    echoPointer();
    moveBy(-2, 0);
    EXPECT_EQ(dragger->drag.deltaX(), -2.0);
    EXPECT_EQ(dragger->drag.totalX(), -17.0);
    // Inside the view nothing moves.
    dragger->drag.confinePointer(false);
    EXPECT_EQ(pointer(), "278 250");
}

TEST_F(CDragInfoTest, InTabletModeThePointerIsLeftAlone)
{
    ASSERT_EQ(set(settings, "tablet-mode", "true"), "");
    moveBy(-15, 0);
    EXPECT_EQ(CHeadlessDesktop::cursorShowCount(), 0);
    dragger->drag.confinePointer(false);
    dragger->drag.confinePointer(true);
    EXPECT_EQ(pointer(), "215 250");
    EXPECT_EQ(dragger->drag.totalX(), -15.0);
    dragger->drag.end();
    EXPECT_EQ(pointer(), "215 250");
    EXPECT_EQ(CHeadlessDesktop::cursorShowCount(), 0);
}

TEST_F(CDragInfoTest, ADragRunningAtTeardownEndsInTheControlsDeinit)
{
    moveBy(10, 0);
    ASSERT_EQ(shared->hidInfo().listenerCount(), 1);
    // The control goes while the editor stays: it leaves the mouse state and
    // gives the cursor back.
    CObject::destroyTree(dragger);
    EXPECT_EQ(shared->hidInfo().listenerCount(), 0);
    EXPECT_EQ(CHeadlessDesktop::cursorShowCount(), 0);
}

TEST_F(CDragInfoTest, ADragOutlivingTheSharedDataEndsWithoutIt)
{
    moveBy(10, 0);
    // The shared data goes first (the tree is torn down in any order).
    CObject::destroyTree(root->findObject("ui"));
    dragger->drag.update(false);
    dragger->drag.confinePointer(false);
    EXPECT_EQ(dragger->drag.getDistance(), 0.0);
    CObject::destroyTree(dragger);
}

} // namespace
} // namespace zyn
