#include "Core/CAllocator.h"
#include "Tests/Core/CTestBarrier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace zyn {
namespace {

bool isAligned(const void* p, size_t alignment)
{
    return reinterpret_cast<uintptr_t>(p) % alignment == 0;
}

class CAllocatorTest : public ::testing::Test
{
protected:
    // A private allocator: its classes start empty and its blocks are reused in
    // last-released-first order, which the copy tests rely on.
    std::unique_ptr<CAllocator> m_allocator = std::make_unique<CAllocator>();
};

TEST_F(CAllocatorTest, RequestSizesMapToClassesAndTheCHeap)
{
    struct Case
    {
        size_t request;
        uint8_t tag;
        size_t payload;
    };
    const Case cases[] = {
        {0, 0, 16}, {1, 0, 16}, {16, 0, 16}, {17, 1, 32}, {32, 1, 32}, {33, 2, 48},
        {2047, 127, 2048}, {4065, 254, 4080}, {4080, 254, 4080}, {4081, 255, 4081}, {100000, 255, 100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        void* p = m_allocator->alloc(c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(isAligned(p, 16));
        EXPECT_EQ(CAllocator::tagOf(p), c.tag);
        EXPECT_EQ(CAllocator::payloadSize(p), c.payload);
        std::memset(p, 0x5A, CAllocator::payloadSize(p)); // the whole payload is usable
        m_allocator->release(p);
    }
}

TEST_F(CAllocatorTest, EverySizeIsAlignedAndLargeEnough)
{
    std::vector<void*> live;
    for (size_t n = 0; n <= 9000; n += 13) {
        void* p = m_allocator->alloc(n);
        ASSERT_TRUE(isAligned(p, 16)) << n;
        ASSERT_GE(CAllocator::payloadSize(p), n);
        std::memset(p, static_cast<int>(n), n);
        live.push_back(p);
    }
    for (size_t i = 0; i < live.size(); ++i) {
        size_t n = i * 13;
        auto* bytes = static_cast<uint8_t*>(live[i]);
        ASSERT_EQ(std::count(bytes, bytes + n, static_cast<uint8_t>(n)), static_cast<long>(n)) << n;
        m_allocator->release(live[i]);
    }
}

TEST_F(CAllocatorTest, ReleaseOfNullDoesNothing)
{
    m_allocator->release(nullptr);
    freeMemory(nullptr);
    void* p = m_allocator->alloc(8);
    m_allocator->release(p);
    EXPECT_EQ(m_allocator->alloc(8), p); // the class list was not disturbed
}

// The block the new size lands in is prepared with a fill, so bytes the copy
// must not reach are seen to stay untouched.
TEST_F(CAllocatorTest, ReallocCopiesTheSmallerOfOldPayloadAndNewSize)
{
    struct Case
    {
        size_t from;
        size_t to;
        size_t copied;
    };
    const Case cases[] = {
        {40, 100, 48},    // class 2 payload is 48 bytes, all of it moves
        {5000, 100, 100}, // large to small: only what fits
        {100, 5000, 112}, // small to large: the whole class 6 payload
        {100, 100, 100},  // same class: still a new block
        {3000, 3000, 3000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        const bool smallTarget = c.to <= CSizeClass::kMaxPayload;
        const bool sameClass = smallTarget && c.from <= CSizeClass::kMaxPayload &&
                               CSizeClass::classOf(c.from) == CSizeClass::classOf(c.to);
        // Park a filled block in the target class so realloc gets it back.
        void* target = nullptr;
        size_t targetSize = 0;
        if (smallTarget && !sameClass) {
            target = m_allocator->alloc(c.to);
            targetSize = CAllocator::payloadSize(target);
            std::memset(target, 0xEE, targetSize);
            m_allocator->release(target);
        }

        auto* old = static_cast<uint8_t*>(m_allocator->alloc(c.from));
        const size_t oldSize = CAllocator::payloadSize(old);
        for (size_t i = 0; i < oldSize; ++i)
            old[i] = static_cast<uint8_t>(i * 7 + 1);
        auto* moved = static_cast<uint8_t*>(m_allocator->realloc(old, c.to));
        ASSERT_NE(moved, nullptr);
        EXPECT_NE(moved, old); // the block always moves
        EXPECT_GE(CAllocator::payloadSize(moved), c.to);
        for (size_t i = 0; i < c.copied; ++i)
            ASSERT_EQ(moved[i], static_cast<uint8_t>(i * 7 + 1)) << i;
        if (target) {
            ASSERT_EQ(moved, target);
            for (size_t i = c.copied; i < targetSize; ++i)
                ASSERT_EQ(moved[i], 0xEE) << i;
        }
        // The old block went back to its class (a large one to the C heap).
        if (c.from <= CSizeClass::kMaxPayload) {
            void* again = m_allocator->alloc(c.from);
            EXPECT_EQ(again, old);
            m_allocator->release(again);
        }
        m_allocator->release(moved);
    }
}

TEST_F(CAllocatorTest, ReallocOfNullAllocates)
{
    void* p = m_allocator->realloc(nullptr, 40);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(CAllocator::tagOf(p), 2);
    m_allocator->release(p);
}

TEST_F(CAllocatorTest, ImpossibleRequestsFailWithoutHarm)
{
    EXPECT_EQ(m_allocator->alloc(SIZE_MAX), nullptr);
    EXPECT_EQ(m_allocator->alloc(SIZE_MAX - 20), nullptr);
    EXPECT_EQ(m_allocator->allocAligned(SIZE_MAX - 40, 64), nullptr);

    auto* p = static_cast<uint8_t*>(m_allocator->alloc(24));
    std::memset(p, 0x33, 32);
    EXPECT_EQ(m_allocator->realloc(p, SIZE_MAX), nullptr);
    EXPECT_EQ(std::count(p, p + 32, 0x33), 32); // the old block is still whole and owned
    m_allocator->release(p);
}

TEST_F(CAllocatorTest, AlignedBlocksHonourTheirAlignment)
{
    struct Case
    {
        size_t size;
        size_t alignment;
        uint8_t tag;
    };
    const Case cases[] = {
        {24, 8, 1}, {24, 16, 1}, {24, 32, 255}, {1, 64, 255}, {5000, 256, 255}, {100, 4096, 255}, {0, 128, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        void* p = m_allocator->allocAligned(c.size, c.alignment);
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(isAligned(p, c.alignment));
        EXPECT_EQ(CAllocator::tagOf(p), c.tag);
        EXPECT_GE(CAllocator::payloadSize(p), c.size);
        std::memset(p, 1, c.size);
        m_allocator->release(p); // the sanitizer checks the C-heap block is the one returned
    }
    EXPECT_EQ(m_allocator->allocAligned(16, 48), nullptr);
    EXPECT_EQ(m_allocator->allocAligned(16, 0), nullptr);
}

// The same through the process-wide functions: two threads take blocks of
// many classes, fill them, and check them while the other holds its own.
TEST(CAllocatorProcessTest, TwoThreadsKeepTheirBlocksIntact)
{
    constexpr int kRounds = 100;
    constexpr int kBatch = 300;
    CTestBarrier sync(2);
    std::vector<void*> held[2];
    auto sizeOf = [](int i) { return static_cast<size_t>((i * 53) % 4200); };
    auto fillOf = [](int thread, int round, int i) { return static_cast<uint8_t>(thread * 101 + round * 3 + i); };
    auto worker = [&](int id, int& faults) {
        std::vector<void*>& batch = held[id];
        batch.assign(kBatch, nullptr);
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kBatch; ++i) {
                batch[i] = allocMemory(sizeOf(i));
                std::memset(batch[i], fillOf(id, round, i), sizeOf(i));
            }
            sync.arriveAndWait();
            for (int i = 0; i < kBatch; ++i) {
                auto* bytes = static_cast<uint8_t*>(batch[i]);
                if (std::count(bytes, bytes + sizeOf(i), fillOf(id, round, i)) != static_cast<long>(sizeOf(i)))
                    ++faults;
            }
            if (id == 0 && round % 10 == 0) {
                std::set<void*> all(held[0].begin(), held[0].end());
                all.insert(held[1].begin(), held[1].end());
                if (all.size() != 2u * kBatch)
                    ++faults;
            }
            sync.arriveAndWait();
            for (int i = 0; i < kBatch; ++i)
                freeMemory(batch[i]);
        }
    };
    int faults[2] = {0, 0};
    std::thread a(worker, 0, std::ref(faults[0]));
    std::thread b(worker, 1, std::ref(faults[1]));
    a.join();
    b.join();
    EXPECT_EQ(faults[0], 0);
    EXPECT_EQ(faults[1], 0);
}

TEST(CAllocatorProcessTest, ReallocMemoryMovesContent)
{
    auto* p = static_cast<char*>(reallocMemory(nullptr, 10));
    std::memcpy(p, "0123456789", 10);
    p = static_cast<char*>(reallocMemory(p, 6000));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, "0123456789", 10), 0);
    p = static_cast<char*>(reallocMemory(p, 4));
    EXPECT_EQ(std::memcmp(p, "0123", 4), 0);
    freeMemory(p);
}

} // namespace
} // namespace zyn
