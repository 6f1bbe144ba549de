/*
 * Checks how the mouse and keyboard state is filled from event attributes and how listeners learn
 * of moves made by the program. Mouse events set position, buttons and modifiers, key events only
 * the modifiers. The listener list has to stay correct while a listener removes itself during the
 * call.
 */
#include "UI/CHIDInfo.h"

#include "Core/CAttrMap.h"
#include "UI/CHIDInfoUpdateHandler.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn {
namespace {

TEST(CHIDInfoTest, MouseEventSetsPositionButtonsAndModifiers)
{
    CHIDInfo info;
    // Preset so that the event has something to overwrite: shift must fall back to false and lastX
    // must follow x.
    info.shift = true;
    info.lastX = 5;
    CAttrMap event;
    event.setInt("x", -1200);
    event.setInt("y", 40);
    event.setInt("is-button-l", 1);
    event.setInt("is-ctrl", 1);
    info.setFromMouseEvent(event);
    EXPECT_EQ(info.x, -1200.0);
    EXPECT_EQ(info.y, 40.0);
    EXPECT_EQ(info.lastX, info.x);
    EXPECT_EQ(info.lastY, info.y);
    EXPECT_TRUE(info.leftButton);
    EXPECT_FALSE(info.rightButton);
    EXPECT_TRUE(info.ctrl);
    // Missing attributes read as false and are added empty.
    EXPECT_FALSE(info.shift);
    CAttrMap::Node* shift = event.find(CString("is-shift"));
    ASSERT_NE(shift, nullptr);
    EXPECT_EQ(shift->value.type(), CAttrValue::kEmpty);

    CAttrMap key;
    key.setInt("is-alt", 1);
    info.setModifiersFromKeyEvent(key);
    EXPECT_TRUE(info.alt);
    // The key event has no "is-ctrl", so the ctrl state left by the mouse event is cleared.
    EXPECT_FALSE(info.ctrl);
    EXPECT_TRUE(info.leftButton); // keys leave the buttons
}

// Counts its calls and, if asked to, removes itself while the list is being walked.
class CCountingHIDListener : public CHIDInfoUpdateHandler
{
public:
    CHIDInfo* info = nullptr;
    bool leaveWhenTold = false;
    int calls = 0;
    void handleHIDInfoUpdate() override
    {
        ++calls;
        if (leaveWhenTold)
            info->removeListener(this);
    }
};

TEST(CHIDInfoTest, ProgramMovesTellEachListenerOnceEvenWhenOneLeaves)
{
    CHIDInfo info;
    CCountingHIDListener leaving, staying;
    leaving.info = staying.info = &info;
    leaving.leaveWhenTold = true;
    info.addListener(&leaving);
    // Adding the same listener again has no effect, so the count below is 2 and it is called once
    // per move.
    info.addListener(&leaving);
    info.addListener(&staying);
    EXPECT_EQ(info.listenerCount(), 2);
    info.setProgramPosition(10, 20);
    EXPECT_EQ(info.lastX, 10.0);
    EXPECT_EQ(info.y, 20.0);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(info.listenerCount(), 1);
    // The listener behind the leaving one moved into its place and was told.
    EXPECT_EQ(staying.calls, 1);
    info.setProgramPosition(11, 21);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(staying.calls, 2);
}

} // namespace
} // namespace zyn
