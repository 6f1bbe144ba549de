/*
 * Checks a byte block that keeps up to 32 bytes inside the object and puts larger contents on the
 * heap. The tests tell the two apart by comparing the address of the data with that of the object,
 * and compare contents with patterns that can be rebuilt from a size and a seed. They cover the
 * switch at the limit, sources that overlap the block itself, copies, moves, swaps and the reuse
 * of reserved storage.
 */
#include "Core/CMemoryBlock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zyn {
namespace {

bool storedInline(const CMemoryBlock& block)
{
    auto* self = reinterpret_cast<const unsigned char*>(&block);
    return block.data() >= self && block.data() < self + sizeof block;
}

// The values rise by 3 from the seed and wrap at 256, so bytes(3, 9) is 9, 12, 15. Equal arguments
// give equal bytes, which lets a test rebuild the expected content instead of keeping it.
std::vector<uint8_t> bytes(int n, int seed)
{
    std::vector<uint8_t> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[static_cast<size_t>(i)] = static_cast<uint8_t>(seed + i * 3);
    return v;
}

std::vector<uint8_t> contentOf(const CMemoryBlock& block)
{
    return std::vector<uint8_t>(block.data(), block.data() + block.size());
}

TEST(CMemoryBlockTest, SmallBlocksStayInPlace)
{
    // 32 and 33 lie on either side of the inline limit. The one block passes through all the
    // sizes, so it also has to change from inline to heap storage between two sets.
    const std::pair<int, bool> cases[] = {{1, true}, {31, true}, {32, true}, {33, false}, {1000, false}};
    CMemoryBlock block;
    EXPECT_EQ(block.data(), nullptr);
    for (auto [size, inPlace] : cases) {
        std::vector<uint8_t> source = bytes(size, size);
        block.set(source.data(), size); // reused: each set replaces the last
        EXPECT_EQ(block.size(), size);
        EXPECT_EQ(storedInline(block), inPlace) << size;
        EXPECT_EQ(contentOf(block), source);
    }
    block.clear();
    // An empty block gives a null pointer, even though its inline bytes still exist.
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(block.size(), 0);
}

TEST(CMemoryBlockTest, EmptyAndUnsourcedSets)
{
    CMemoryBlock block;
    block.set(bytes(50, 1).data(), 50);
    // A size of zero or less empties the block, whatever the source. A null source with a positive
    // size gives that many zero bytes.
    block.set(nullptr, 0);
    EXPECT_EQ(block.data(), nullptr);
    block.set(bytes(10, 1).data(), -5);
    EXPECT_EQ(block.data(), nullptr);
    EXPECT_EQ(block.size(), 0);
    block.set(nullptr, 40);
    EXPECT_EQ(contentOf(block), std::vector<uint8_t>(40, 0));
}

// The source lies inside the block being replaced.
TEST(CMemoryBlockTest, SetFromItsOwnBytes)
{
    struct Case
    {
        int size;
        int offset;
        int newSize;
    };
    // In order: heap to inline, heap to heap with overlap, inline to inline with overlap, and a
    // block set from its whole self. set() must not release or overwrite the old bytes before it
    // has taken what it needs from them.
    const Case cases[] = {{100, 10, 20}, {100, 1, 60}, {20, 4, 10}, {200, 0, 200}};
    for (const Case& c : cases) {
        std::vector<uint8_t> source = bytes(c.size, 7);
        CMemoryBlock block;
        block.set(source.data(), c.size);
        block.set(block.data() + c.offset, c.newSize);
        std::vector<uint8_t> expected(source.begin() + c.offset, source.begin() + c.offset + c.newSize);
        EXPECT_EQ(contentOf(block), expected) << c.size << " " << c.offset;
    }
}

TEST(CMemoryBlockTest, CopiesAreIndependent)
{
    for (int size : {8, 64}) {
        CMemoryBlock source;
        source.set(bytes(size, 3).data(), size);
        CMemoryBlock copy(source);
        // With shared storage this change would show up in the copy as well.
        source.data()[0] ^= 0xFF;
        EXPECT_EQ(contentOf(copy), bytes(size, 3));
        CMemoryBlock assigned;
        assigned = copy;
        const CMemoryBlock& same = assigned;
        // Self-assignment must keep the content; releasing the old storage first would lose it.
        assigned = same;
        EXPECT_EQ(contentOf(assigned), bytes(size, 3));
    }
}

TEST(CMemoryBlockTest, MovesAndSwapsHandStorageOverWithoutCopyingHeapBytes)
{
    for (int size : {8, 32, 33, 64}) {
        CMemoryBlock source;
        source.set(bytes(size, 5).data(), size);
        // Used just for comparing addresses, since the storage may belong to another block after
        // the move.
        const uint8_t* storage = source.data();
        CMemoryBlock moved(static_cast<CMemoryBlock&&>(source));
        EXPECT_TRUE(source.isEmpty()) << size;
        EXPECT_EQ(source.data(), nullptr) << size;
        EXPECT_EQ(contentOf(moved), bytes(size, 5)) << size;
        // Heap storage changes owner; inline bytes are copied into the new block.
        EXPECT_EQ(moved.data() == storage, size > CMemoryBlock::kInlineBytes) << size;

        CMemoryBlock other;
        other.set(bytes(3, 9).data(), 3);
        // For the larger sizes this swaps a heap block with one of three inline bytes; for 8 and
        // 32 both sides are inline and the bytes themselves must change places.
        other.swap(moved);
        EXPECT_EQ(contentOf(other), bytes(size, 5)) << size;
        EXPECT_EQ(contentOf(moved), bytes(3, 9)) << size;
    }
}

TEST(CMemoryBlockTest, ReservedStorageIsReusedAcrossSizes)
{
    CMemoryBlock block;
    block.set(bytes(10, 1).data(), 10);
    // Moves ten inline bytes to larger storage, which has to carry the content along.
    block.reserve(1000);
    EXPECT_EQ(block.capacity(), 1000);
    EXPECT_EQ(contentOf(block), bytes(10, 1));
    const uint8_t* storage = block.data();
    block.resize(1000);
    EXPECT_EQ(block.data(), storage);
    // Resizing to zero empties the block but keeps its storage, so growing to 20 finds the same
    // address again. clear() gives the storage up and returns to the inline capacity.
    block.resize(0);
    EXPECT_TRUE(block.isEmpty());
    EXPECT_EQ(block.capacity(), 1000);
    block.resize(20);
    EXPECT_EQ(block.data(), storage);
    block.resize(1001);
    // Just a lower bound, so the block may grow by more than was asked.
    EXPECT_GE(block.capacity(), 1001);
    block.clear();
    EXPECT_EQ(block.capacity(), CMemoryBlock::kInlineBytes);
}

} // namespace
} // namespace zyn
