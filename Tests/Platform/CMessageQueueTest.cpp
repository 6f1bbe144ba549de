/*
 * Checks the thread's message queue: order, the widening of lparam, separation between threads,
 * and the error for a handle that names no window. The queue outlives a single test, so tests that
 * take messages drain it first.
 */
#include "Platform/CMessageQueue.h"
#include "Platform/CSystemError.h"

#include <gtest/gtest.h>

#include <climits>
#include <thread>

namespace zyn {
namespace {

constexpr uint32_t kFirstUserMessage = 0x0400;

void drain()
{
    CPostedMessage m;
    while (CMessageQueue::takeThreadMessage(m)) {
    }
}

TEST(CMessageQueueTest, ThreadMessagesArriveInOrderWithLparamSignExtended)
{
    drain();
    const int32_t lparams[] = {0, -5, INT32_MIN, INT32_MAX};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(CMessageQueue::post(nullptr, kFirstUserMessage + i, lparams[i]), 0u);
    for (int i = 0; i < 4; ++i) {
        CPostedMessage m;
        ASSERT_TRUE(CMessageQueue::takeThreadMessage(m));
        EXPECT_EQ(m.window, nullptr);
        EXPECT_EQ(m.message, kFirstUserMessage + i);
        EXPECT_EQ(m.wparam, 0u);
        // A negative value must keep its sign in 64 bits: -5 has to arrive as -5, where zero
        // extension would give 4294967291.
        EXPECT_EQ(m.lparam, int64_t(lparams[i]));
    }
    CPostedMessage m;
    EXPECT_FALSE(CMessageQueue::takeThreadMessage(m));
}

TEST(CMessageQueueTest, EachThreadHasItsOwnQueue)
{
    drain();
    // A null window addresses the posting thread's own queue, so this message never reaches the
    // thread that started it.
    std::thread([] { CMessageQueue::post(nullptr, kFirstUserMessage, 1); }).join();
    CPostedMessage m;
    EXPECT_FALSE(CMessageQueue::takeThreadMessage(m));
}

TEST(CMessageQueueTest, PostingToAnUnknownWindowFails)
{
    auto* bogus = reinterpret_cast<void*>(uintptr_t(0x1234));
    EXPECT_EQ(CMessageQueue::post(bogus, kFirstUserMessage, 0), CSystemError::kInvalidWindowHandle);
}

} // namespace
} // namespace zyn
