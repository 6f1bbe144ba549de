#include "Core/CSizeClass.h"
#include "Tests/Core/CTestBarrier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace zyn {
namespace {

uintptr_t addressOf(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

struct RefillCase
{
    uint8_t classNumber;
    std::vector<int> chunkSizes; // blocks of the first chunks, in order
};

// Takes blocks one at a time without releasing any and reads off how many
// blocks each chunk delivered: a new chunk appears exactly when the list ran dry.
TEST(CSizeClassTest, RefillsDoubleUpToTheirLimit)
{
    const std::vector<int> upTo128 = {1, 2, 4, 8, 16, 32, 64, 128, 128, 128};
    const std::vector<int> upTo64 = {1, 2, 4, 8, 16, 32, 64, 64, 64};
    const RefillCase cases[] = {
        {0, upTo128},   // stride 32
        {125, upTo128}, // stride 2032, the last class below 2048
        {126, upTo64},  // stride 2048
        {254, upTo64},  // stride 4096
    };
    for (const RefillCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.classNumber));
        CSizeClass sizeClass(c.classNumber);
        const size_t stride = sizeClass.payloadSize() + CSizeClass::kHeaderBytes;
        std::vector<void*> blocks;
        std::vector<int> firstBlockOfChunk;
        const int chunksToMeasure = static_cast<int>(c.chunkSizes.size());
        while (sizeClass.chunkCount() <= chunksToMeasure) {
            int before = sizeClass.chunkCount();
            void* block = sizeClass.alloc();
            ASSERT_NE(block, nullptr);
            if (sizeClass.chunkCount() != before)
                firstBlockOfChunk.push_back(static_cast<int>(blocks.size()));
            blocks.push_back(block);
        }
        std::vector<int> sizes;
        for (size_t i = 1; i < firstBlockOfChunk.size(); ++i)
            sizes.push_back(firstBlockOfChunk[i] - firstBlockOfChunk[i - 1]);
        EXPECT_EQ(sizes, c.chunkSizes);

        // Every block is tagged, aligned and overlaps no other.
        for (void* block : blocks) {
            ASSERT_EQ(addressOf(block) % 16, 0u);
            ASSERT_EQ(static_cast<uint8_t*>(block)[-1], c.classNumber);
        }
        std::sort(blocks.begin(), blocks.end());
        for (size_t i = 1; i < blocks.size(); ++i)
            ASSERT_GE(addressOf(blocks[i]) - addressOf(blocks[i - 1]), stride);
    }
}

TEST(CSizeClassTest, FirstRefillListsNothingSecondListsOne)
{
    CSizeClass sizeClass(3);
    void* a = sizeClass.alloc();
    EXPECT_EQ(sizeClass.chunkCount(), 1);
    EXPECT_EQ(sizeClass.currentRefillCount(), 2);
    void* b = sizeClass.alloc(); // list was empty: a second chunk of two
    EXPECT_EQ(sizeClass.chunkCount(), 2);
    void* c = sizeClass.alloc(); // the listed block of that chunk
    EXPECT_EQ(sizeClass.chunkCount(), 2);
    EXPECT_EQ(addressOf(c) - addressOf(b), sizeClass.payloadSize() + CSizeClass::kHeaderBytes);
    EXPECT_NE(a, b);
}

TEST(CSizeClassTest, ReleasedBlocksComeBackWithoutAHeapCall)
{
    CSizeClass sizeClass(10);
    std::vector<void*> blocks;
    for (int i = 0; i < 20; ++i)
        blocks.push_back(sizeClass.alloc());
    const int chunks = sizeClass.chunkCount();
    for (void* block : blocks)
        sizeClass.release(block);
    std::vector<void*> again;
    for (int i = 0; i < 20; ++i)
        again.push_back(sizeClass.alloc());
    EXPECT_EQ(sizeClass.chunkCount(), chunks);
    std::sort(blocks.begin(), blocks.end());
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, blocks);
}

// Two threads hammer one fresh class, so refills race with pops: each fills
// its whole batch with its own words and checks them while the other thread
// holds its batch too. A block handed out twice shows the other's words.
TEST(CSizeClassTest, TwoThreadsNeverShareABlock)
{
    CSizeClass sizeClass(4); // 80-byte payloads
    const size_t words = sizeClass.payloadSize() / sizeof(uint64_t);
    constexpr int kRounds = 300;
    constexpr int kBatch = 200;
    CTestBarrier sync(2);
    auto worker = [&](uint64_t id, int& faults) {
        std::vector<uint64_t*> batch(kBatch);
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kBatch; ++i) {
                batch[i] = static_cast<uint64_t*>(sizeClass.alloc());
                uint64_t mark = id << 48 | uint64_t(round) << 16 | uint64_t(i);
                std::fill(batch[i], batch[i] + words, mark);
            }
            sync.arriveAndWait();
            for (int i = 0; i < kBatch; ++i) {
                uint64_t mark = id << 48 | uint64_t(round) << 16 | uint64_t(i);
                if (std::count(batch[i], batch[i] + words, mark) != static_cast<long>(words))
                    ++faults;
            }
            sync.arriveAndWait();
            // Release in a scrambled order so the list interleaves both threads' blocks.
            for (int i = 0; i < kBatch; ++i)
                sizeClass.release(batch[(i * 7 + round) % kBatch]);
        }
    };
    int faultsA = 0, faultsB = 0;
    std::thread a(worker, 1, std::ref(faultsA));
    std::thread b(worker, 2, std::ref(faultsB));
    a.join();
    b.join();
    EXPECT_EQ(faultsA, 0);
    EXPECT_EQ(faultsB, 0);
}

} // namespace
} // namespace zyn
