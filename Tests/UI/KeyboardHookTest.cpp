/*
 * Checks how the keyboard hook diverts keystrokes to one window, by calling the hook procedure
 * directly with made-up codes and flags instead of typing. Two hidden windows share a recording
 * window procedure, so a test can see which window got a key and with what values. The hook's
 * result tells the rest: 1 means the key was taken, 0 that it passes on. The attached window and
 * the recorded list are state shared by all tests, so setup clears the list and teardown detaches
 * both windows.
 */
#include "UI/KeyboardHook.h"

#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CThreadKeyboardHook.h"
#include "UI/CWindowTranslation.h"

#include <gtest/gtest.h>

#include <vector>

namespace zyn {
namespace {

// One hook message exactly as the window procedure received it, so that tests can compare the key
// and flags with what went into the hook.
struct CHookDelivery
{
    void* window;
    uint32_t message;
    uint64_t wparam;
    int64_t lparam;
};

std::vector<CHookDelivery>& hookDeliveries()
{
    static std::vector<CHookDelivery> list;
    return list;
}

// A window that, on its next key, moves the keyboard focus to this window as
// a view's key handler may, from inside the hook's call.
void*& focusMoveOnKey()
{
    static void* window = nullptr;
    return window;
}

int64_t hookRecordingProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    if (message == kHookKeyDownMessage || message == kHookKeyUpMessage) {
        hookDeliveries().push_back(CHookDelivery{window, message, wparam, lparam});
        // The target is cleared before the switch, so the focus moves on one key only. Detaching
        // and attaching happen while the hook is still delivering to this window, which is the
        // re-entrant case under test.
        if (void* next = focusMoveOnKey()) {
            focusMoveOnKey() = nullptr;
            detachKeyboardHook(window);
            attachKeyboardHook(next);
        }
        return 0;
    }
    return CSysWindow::defaultProc(window, message, wparam, lparam);
}

const char16_t* const kHookTestClass = u"ZynKeyboardHookTestWindow";

// Hidden windows need no display, so these run in every build.
class KeyboardHookTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(CSysWindow::registerClass(kHookTestClass, &hookRecordingProc, 0), 0u); }
    // Succeeds only if no window of the class is left, which each test's teardown sees to.
    static void TearDownTestSuite() { EXPECT_TRUE(CSysWindow::unregisterClass(kHookTestClass)); }

    void SetUp() override
    {
        hookDeliveries().clear();
        focusMoveOnKey() = nullptr;
        uint32_t code = 0;
        windowA = CSysWindow::createHidden(kHookTestClass, code);
        windowB = CSysWindow::createHidden(kHookTestClass, code);
        ASSERT_NE(windowA, nullptr);
        ASSERT_NE(windowB, nullptr);
    }
    void TearDown() override
    {
        // Detaching a window that is not the receiver does nothing, so both can be detached
        // whatever the test left attached. Pumping at the end drains messages still queued from
        // the destroyed windows.
        detachKeyboardHook(windowA);
        detachKeyboardHook(windowB);
        EXPECT_FALSE(isKeyboardHookAttached());
        CSysWindow::destroy(windowA);
        CSysWindow::destroy(windowB);
        CMessageQueue::pump();
    }

    void* windowA = nullptr;
    void* windowB = nullptr;
};

// Flags in the layout of a Windows key message: the low 16 bits are the repeat count, bits 16 to
// 23 the scan code (0x1E), bit 30 the previous state and bit 31 the transition.
constexpr int64_t kDownFlags = 0x001E0001;                          // repeat 1, scan code of A
constexpr int64_t kRepeatFlags = 0x401E0001;                        // previous state down
// The unsigned literal keeps the widened value positive, 0xC01E0001, with no sign bits above bit
// 31. The hook must hand on this same value.
constexpr int64_t kUpFlags = int64_t(0xC01E0001u);                  // transition and previous state

TEST_F(KeyboardHookTest, KeystrokesGoToTheLastAttachedWindowAndNoFurther)
{
    attachKeyboardHook(windowA);
    attachKeyboardHook(windowB);
    EXPECT_TRUE(isKeyboardHookAttached());
    detachKeyboardHook(windowA); // not the receiver: B keeps its hook
    EXPECT_TRUE(isKeyboardHookAttached());

    // A repeat is delivered as another key-down; only the transition bit makes it a key-up. All
    // three return 1, so none reaches the normal key handling as well.
    EXPECT_EQ(keyboardHookProc(CThreadKeyboardHook::kAction, 'A', kDownFlags), 1);
    EXPECT_EQ(keyboardHookProc(CThreadKeyboardHook::kAction, 'A', kRepeatFlags), 1);
    EXPECT_EQ(keyboardHookProc(CThreadKeyboardHook::kAction, 'A', kUpFlags), 1);
    ASSERT_EQ(hookDeliveries().size(), 3u);
    const uint32_t messages[] = {kHookKeyDownMessage, kHookKeyDownMessage, kHookKeyUpMessage};
    const int64_t flags[] = {kDownFlags, kRepeatFlags, kUpFlags};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(hookDeliveries()[i].window, windowB);
        EXPECT_EQ(hookDeliveries()[i].message, messages[i]);
        EXPECT_EQ(hookDeliveries()[i].wparam, uint64_t('A'));
        EXPECT_EQ(hookDeliveries()[i].lparam, flags[i]);
    }

    detachKeyboardHook(windowB);
    EXPECT_FALSE(isKeyboardHookAttached());
    hookDeliveries().clear();
    EXPECT_EQ(keyboardHookProc(CThreadKeyboardHook::kAction, 'A', kDownFlags), 0);
    EXPECT_TRUE(hookDeliveries().empty());
}

TEST_F(KeyboardHookTest, AttachingTheSameWindowTwiceKeepsOneHook)
{
    attachKeyboardHook(windowA);
    attachKeyboardHook(windowA);
    EXPECT_TRUE(isKeyboardHookAttached());
    detachKeyboardHook(windowA);
    EXPECT_FALSE(isKeyboardHookAttached());
    // A second hook left behind would still divert this key.
    EXPECT_EQ(keyboardHookProc(CThreadKeyboardHook::kAction, 'A', kDownFlags), 0);
    EXPECT_TRUE(hookDeliveries().empty());
}

// Peeked keystrokes (and negative codes, which the system reserves) must pass
// on untouched, or a key peeked at and then taken arrives twice.
TEST_F(KeyboardHookTest, OnlyKeystrokesTakenFromTheQueueAreDiverted)
{
    attachKeyboardHook(windowA);
    for (const int32_t code : {-1, CThreadKeyboardHook::kNoRemove})
        EXPECT_EQ(keyboardHookProc(code, 'A', kDownFlags), 0) << code;
    EXPECT_TRUE(hookDeliveries().empty());
    // Shows that the hook was attached all along, so the zeros above came from the codes and not
    // from a missing receiver.
    EXPECT_EQ(keyboardHookProc(CThreadKeyboardHook::kAction, 'A', kDownFlags), 1);
    EXPECT_EQ(hookDeliveries().size(), 1u);
}

TEST_F(KeyboardHookTest, AKeyHandlerMayMoveTheFocusToAnotherWindow)
{
    attachKeyboardHook(windowA);
    focusMoveOnKey() = windowB;
    EXPECT_EQ(keyboardHookProc(CThreadKeyboardHook::kAction, 'A', kDownFlags), 1);
    EXPECT_TRUE(isKeyboardHookAttached());
    // The key-up of the same keystroke goes to B, because the receiver is looked up for each call
    // and not remembered from the key-down.
    EXPECT_EQ(keyboardHookProc(CThreadKeyboardHook::kAction, 'A', kUpFlags), 1);
    ASSERT_EQ(hookDeliveries().size(), 2u);
    EXPECT_EQ(hookDeliveries()[0].window, windowA);
    EXPECT_EQ(hookDeliveries()[1].window, windowB);
}

} // namespace
} // namespace zyn
