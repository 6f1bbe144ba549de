// Once a graph runs in a steady format, a host block must neither allocate
// nor free: the audio thread cannot wait on a heap lock. This program
// replaces the global operator new and delete to count what happens while a
// block runs; the other test programs keep the sanitizer's own heap checks.

#include "Audio/CAudioPassChain.h"

#include "Tests/AudioRealtime/AllocationCounting.h"

#include <gtest/gtest.h>

namespace zyn {
namespace {

using test::countedDeletes;
using test::countedNews;
using test::startCounting;
using test::stopCounting;

TEST(SteadyBlockAllocationTest, ContainerChainRunsBlocksWithoutTouchingTheHeap)
{
    // The counting itself must see the heap, or a zero below proves nothing.
    startCounting();
    int* volatile probe = new int(1);
    delete probe;
    stopCounting();
    ASSERT_EQ(countedNews(), 1);
    ASSERT_EQ(countedDeletes(), 1);

    test::CAudioPassChain chain;
    ASSERT_TRUE(chain.build(8));
    const int64_t before = chain.framesReceived();
    startCounting();
    for (int32_t i = 0; i < 100; ++i)
        chain.block();
    stopCounting();
    EXPECT_EQ(countedNews(), 0);
    EXPECT_EQ(countedDeletes(), 0);
    EXPECT_EQ(chain.framesReceived() - before, 100 * test::CAudioPassChain::kFrames);
}

} // namespace
} // namespace zyn
