/*
 * Checks thread ids, the millisecond counter and CEvent, whose set state is used up by a single
 * successful wait.
 */
#include "Platform/CEvent.h"
#include "Platform/CThread.h"
#include "Platform/CTickCount.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zyn {
namespace {

TEST(CThreadTest, IdIsStablePerThreadAndDiffersBetweenThreads)
{
    uint32_t mine = CThread::currentId();
    EXPECT_NE(mine, 0u);
    EXPECT_EQ(CThread::currentId(), mine);
    uint32_t other = 0;
    std::thread([&] { other = CThread::currentId(); }).join();
    EXPECT_NE(other, 0u);
    EXPECT_NE(other, mine);
}

// Catches a clock in the wrong unit (seconds, microseconds), not its speed.
TEST(CTickCountTest, CountsMilliseconds)
{
    uint32_t start = CTickCount::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Unsigned subtraction stays right when the counter wraps between the reads: 0x10 - 0xFFFFFFF0
    // gives 0x20, or 32.
    uint32_t elapsed = CTickCount::now() - start;
    // The lower bound leaves room for a coarse clock, the upper one for a busy machine.
    EXPECT_GE(elapsed, 80u);
    EXPECT_LT(elapsed, 60000u);
}

TEST(CEventTest, SetReleasesExactlyOneWait)
{
    CEvent event;
    ASSERT_TRUE(event.isValid());
    EXPECT_FALSE(event.wait(0));
    EXPECT_TRUE(event.set());
    EXPECT_TRUE(event.set()); // setting a set event does not count twice
    EXPECT_TRUE(event.wait(0));
    EXPECT_FALSE(event.wait(0));
    EXPECT_FALSE(event.wait(20));
}

TEST(CEventTest, WakesAWaiterOnAnotherThread)
{
    CEvent started;
    CEvent reply;
    bool got = false;
    std::thread waiter([&] {
        started.set();
        got = reply.wait(CEvent::kInfinite);
    });
    // Makes sure the waiter runs before reply is set. If it has not reached its wait yet, the
    // event stays set and the wait returns at once.
    ASSERT_TRUE(started.wait(CEvent::kInfinite));
    reply.set();
    waiter.join();
    EXPECT_TRUE(got);
}

} // namespace
} // namespace zyn
