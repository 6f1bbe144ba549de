/*
 * Exercises hidden windows, their user data, message dispatch and timers through a window class
 * registered once for the suite. recordingProc logs timer and user messages in a list shared by
 * the tests, which pump the queue and then compare the list. Every test gets a window of its own,
 * created on the test's thread.
 */
#include "Platform/CMessageQueue.h"
#include "Platform/CSysWindow.h"
#include "Platform/CSystemError.h"
#include "Platform/CThread.h"
#include "Platform/CWindowTimer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace zyn {
namespace {

struct CSeen
{
    void* window;
    uint32_t message;
    uint64_t wparam;
    int64_t lparam;
    uint32_t thread;
};

std::vector<CSeen>& seen()
{
    static std::vector<CSeen> list;
    return list;
}

int64_t recordingProc(void* window, uint32_t message, uint64_t wparam, int64_t lparam)
{
    // Only timer and user messages are logged. What the system sends by itself, such as at
    // creation, goes to the default handling and does not disturb the counts the tests expect.
    if (message == CSysWindow::kTimerMessage || message >= CSysWindow::kUserMessage) {
        seen().push_back(CSeen{window, message, wparam, lparam, CThread::currentId()});
        return 0;
    }
    return CSysWindow::defaultProc(window, message, wparam, lparam);
}

const char16_t* const kClass = u"ZynPlatformTestWindow";

class CSysWindowTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_EQ(CSysWindow::registerClass(kClass, &recordingProc, 0), 0u); }
    static void TearDownTestSuite() { EXPECT_TRUE(CSysWindow::unregisterClass(kClass)); }

    void SetUp() override
    {
        // Pump first and clear second: dispatching leftovers can add entries to the list. The
        // window comes last, so that the test starts with an empty list.
        CMessageQueue::pump();
        seen().clear();
        // Starts at a nonzero value, so the check for 0 shows that success writes the code too.
        uint32_t code = 1;
        window = CSysWindow::createHidden(kClass, code);
        ASSERT_NE(window, nullptr) << "error " << code;
        EXPECT_EQ(code, 0u);
    }
    void TearDown() override
    {
        if (window)
            CSysWindow::destroy(window);
    }

    void* window = nullptr;
};

TEST_F(CSysWindowTest, ClassRegistrationReportsNamesAlreadyTakenAndUnknownClasses)
{
    EXPECT_EQ(CSysWindow::registerClass(kClass, &recordingProc, 0), CSystemError::kClassAlreadyExists);
    uint32_t code = 0;
    EXPECT_EQ(CSysWindow::createHidden(u"ZynNoSuchClass", code), nullptr);
    EXPECT_NE(code, 0u);
    EXPECT_FALSE(CSysWindow::unregisterClass(u"ZynNoSuchClass"));
}

TEST_F(CSysWindowTest, UserDataIsKeptPerWindow)
{
    uint32_t code = 0;
    void* other = CSysWindow::createHidden(kClass, code);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(CSysWindow::getUserData(window), nullptr);
    int a = 0, b = 0;
    CSysWindow::setUserData(window, &a);
    CSysWindow::setUserData(other, &b);
    EXPECT_EQ(CSysWindow::getUserData(window), &a);
    EXPECT_EQ(CSysWindow::getUserData(other), &b);
    CSysWindow::destroy(other);
    EXPECT_FALSE(CSysWindow::exists(other));
    EXPECT_TRUE(CSysWindow::exists(window));
}

TEST_F(CSysWindowTest, MessagesPostedFromAnotherThreadAreDispatchedByTheOwnersPump)
{
    // The first message is posted here and the second by a thread that is joined, which fixes
    // their order.
    ASSERT_EQ(CMessageQueue::post(window, CSysWindow::kUserMessage + 1, -7), 0u);
    std::thread([this] {
        EXPECT_EQ(CMessageQueue::post(window, CSysWindow::kUserMessage + 2, 8), 0u);
        // The other thread's pump does not see the window's messages.
        CMessageQueue::pump();
    }).join();
    EXPECT_TRUE(seen().empty());
    // The pump may also dispatch messages the system queued, so its count is a lower bound; the
    // list must hold exactly the two posted ones.
    EXPECT_GE(CMessageQueue::pump(), 2);
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[0].message, CSysWindow::kUserMessage + 1);
    EXPECT_EQ(seen()[0].lparam, -7);
    EXPECT_EQ(seen()[1].message, CSysWindow::kUserMessage + 2);
    for (const CSeen& s : seen()) {
        EXPECT_EQ(s.window, window);
        EXPECT_EQ(s.wparam, 0u);
        EXPECT_EQ(s.thread, CThread::currentId());
    }
}

TEST_F(CSysWindowTest, ADestroyedWindowTakesNoPostsAndDropsWhatWaited)
{
    ASSERT_EQ(CMessageQueue::post(window, CSysWindow::kUserMessage, 1), 0u);
    CSysWindow::destroy(window);
    void* gone = window;
    // TearDown destroys the window unless this is null, so clearing it prevents a second destroy;
    // gone keeps the old handle for the post.
    window = nullptr;
    EXPECT_EQ(CMessageQueue::post(gone, CSysWindow::kUserMessage, 2), CSystemError::kInvalidWindowHandle);
    CMessageQueue::pump();
    EXPECT_TRUE(seen().empty());
}

TEST_F(CSysWindowTest, TimersFollowTheTestClockAndStop)
{
    if (!CWindowTimer::hasTestClock())
        GTEST_SKIP() << "the system's timers run on real time";
    uint32_t code = 1;
    EXPECT_NE(CWindowTimer::start(window, 0, 25, code), 0u);
    EXPECT_EQ(code, 0u);
    // With a period of 25 the timer is silent at 24 and due at 25, one step later.
    CWindowTimer::advanceTestClock(24);
    CMessageQueue::pump();
    EXPECT_TRUE(seen().empty());
    CWindowTimer::advanceTestClock(1);
    CMessageQueue::pump();
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].message, CSysWindow::kTimerMessage);
    EXPECT_EQ(seen()[0].window, window);
    // A timer that fell behind sends one message, then runs on from there.
    CWindowTimer::advanceTestClock(100);
    CMessageQueue::pump();
    EXPECT_EQ(seen().size(), 2u);
    // The clock goes from 125 to 149. Four periods had passed at 125 for one message, and the next
    // is due at 150, so nothing arrives here.
    CWindowTimer::advanceTestClock(24);
    CMessageQueue::pump();
    EXPECT_EQ(seen().size(), 2u);
    // Periods below the system's minimum run at the minimum.
    EXPECT_NE(CWindowTimer::start(window, 0, 1, code), 0u);
    // Starting timer 0 again replaces the running one: the old timer would have fired at 150,
    // within these 9 steps. The new one fires after 10, although 1 was asked for.
    CWindowTimer::advanceTestClock(9);
    CMessageQueue::pump();
    EXPECT_EQ(seen().size(), 2u);
    CWindowTimer::advanceTestClock(1);
    CMessageQueue::pump();
    EXPECT_EQ(seen().size(), 3u);
    EXPECT_TRUE(CWindowTimer::stop(window, 0));
    // The second stop finds nothing, so the restart above left no second timer behind.
    EXPECT_FALSE(CWindowTimer::stop(window, 0));
    CWindowTimer::advanceTestClock(1000);
    CMessageQueue::pump();
    EXPECT_EQ(seen().size(), 3u);
}

TEST_F(CSysWindowTest, TimersOfAnotherThreadsWindowDoNotFireHere)
{
    if (!CWindowTimer::hasTestClock())
        GTEST_SKIP() << "the system's timers run on real time";
    void* foreign = nullptr;
    std::thread([&foreign] {
        uint32_t code = 0;
        foreign = CSysWindow::createHidden(kClass, code);
        CWindowTimer::start(foreign, 3, 10, code);
    }).join();
    ASSERT_NE(foreign, nullptr);
    // Covers five periods of the foreign timer, so it would show up here if this thread's pump
    // served it.
    CWindowTimer::advanceTestClock(50);
    CMessageQueue::pump();
    EXPECT_TRUE(seen().empty());
    CSysWindow::destroy(foreign);
}

} // namespace
} // namespace zyn
