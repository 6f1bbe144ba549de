/*
 * Checks the bit-reversal tables first and then the SSE2 permutations that read them, with
 * test::reverseBits as the definition for both. A permutation test builds the table for its
 * length, runs the kernel and compares element by element; an element is a complex number, so
 * number i sits in doubles 2i and 2i+1. The table vectors are a few entries longer than the tables
 * themselves.
 */
#include "Kernels/BitReverseTables.h"
#include "Kernels/BitReverse_sse2.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace zyn {
namespace {

using test::GuardedBuffer;
using test::reverseBits;
using test::numbered;

TEST(BitReverseTables, WholeLengthTable)
{
    for (int32_t k = 2; k <= 16; ++k) {
        // The table covers a quarter of the length. For k = 4 it has 4 entries, the two-bit
        // reversals 0, 2, 1, 3 doubled to 0, 4, 2, 6, and then the closing 0.
        const int32_t e = 1 << (k - 2);
        // Filled with -7, so the closing 0 must really be written; the 16 spare entries leave room
        // for the rounded-up end pointer.
        std::vector<int32_t> table(e + 1 + 16, -7);
        uint8_t* end = initBitReverseTable(k, table.data());
        for (int32_t i = 0; i < e; ++i)
            ASSERT_EQ(table[i], int32_t(2 * reverseBits(i, k - 2))) << "k " << k << " i " << i;
        EXPECT_EQ(table[e], 0);
        const uintptr_t behind = reinterpret_cast<uintptr_t>(table.data() + e + 1);
        // Rounded up to the next multiple of 32: an address of 100 becomes 131 and then 128.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(end), (behind + 31) & ~uintptr_t(31));
    }
    int32_t untouched = 5;
    // Below order 2 there is nothing to store, and the start comes back unrounded.
    EXPECT_EQ(initBitReverseTable(1, &untouched), reinterpret_cast<uint8_t*>(&untouched));
    EXPECT_EQ(untouched, 5);
}

// The pairs, the 0 standing for index 0, the self-reversed indices filling the
// table up to the closing 0: every index appears exactly once.
void checkSwapPairs(const int32_t* table, int32_t b)
{
    const int32_t e = 1 << (b - 2);
    std::set<int32_t> seen;
    int32_t i = 0;
    // Entries are indices times 4. For b = 4 the table 4, 8, 0, 12, 0 passes: 1 and 2 swap, the 0
    // ends the pairs, 3 stands alone, and the last 0 closes.
    for (; table[i] > 0; i += 2) {
        const int32_t k = table[i] / 4, c = table[i + 1] / 4;
        ASSERT_LT(k, c);
        ASSERT_EQ(uint64_t(c), reverseBits(k, b - 2));
        seen.insert(k);
        seen.insert(c);
    }
    seen.insert(0);
    for (++i; i < e; ++i) {
        const int32_t k = table[i] / 4;
        ASSERT_GT(k, 0);
        ASSERT_EQ(uint64_t(k), reverseBits(k, b - 2));
        seen.insert(k);
    }
    EXPECT_EQ(table[e], 0);
    // Each of the e entries added one index, so e distinct values mean none is missing or doubled.
    EXPECT_EQ(int32_t(seen.size()), e);
}

TEST(BitReverseTables, SwapPairsForTwelveAndTenBits)
{
    std::vector<int32_t> t12(1025 + 8);
    buildBitReverseSwapPairs(12, t12.data());
    checkSwapPairs(t12.data(), 12);
    // A ten-bit number that reads the same backwards is fixed by five of its bits, which gives 32
    // of them with 0 included; the other 992 form the pairs.
    EXPECT_EQ(t12[992], 0); // 496 pairs, then the 0, then 31 single entries
    EXPECT_EQ(t12[991], int32_t(4 * reverseBits(t12[990] / 4, 10)));

    std::vector<int32_t> t10(257 + 8);
    buildBitReverseSwapPairs(10, t10.data());
    checkSwapPairs(t10.data(), 10);
}

TEST(BitReverseTables, TiledTablePartnersThenSwapPairs)
{
    // 256 partner entries come first; entry 1 is the eight-bit reversal 128 times 64, or 8192.
    const int32_t L = 20, b = 6, tiles = 1 << (L - 2 * b);
    std::vector<int32_t> table(tiles + 1025 + 8);
    uint8_t* end = buildBitReverseIndexTable(L, b, table.data());
    for (int32_t i = 0; i < tiles; ++i)
        ASSERT_EQ(table[i], int32_t(64 * reverseBits(i, L - 2 * b)));
    checkSwapPairs(table.data() + tiles, 12);
    EXPECT_GE(end, reinterpret_cast<uint8_t*>(table.data() + tiles + 1025));
}

TEST(BitReverse, PermutationsMatchTheDefinitionAtEveryAlignment)
{
    for (int32_t m = 3; m <= 12; ++m) {
        const int64_t n = int64_t(1) << m;
        std::vector<int32_t> table(n / 4 + 1 + 8);
        initBitReverseTable(m, table.data());
        const auto input = numbered(n);
        for (size_t offset : {0, 8}) {
            // The offsets are opposite, so the copy runs once from aligned to unaligned memory and
            // once the other way.
            GuardedBuffer data(size_t(n) * 16, offset), dst(size_t(n) * 16, 8 - offset);
            std::memcpy(data.data(), input.data(), data.size());
            // The copy has to run first, because the in-place call overwrites its source.
            bitReverseCopy_sse2(data.doubles(), dst.doubles(), n, table.data());
            bitReverseInPlace_sse2(data.doubles(), n, table.data());
            for (int64_t i = 0; i < n; ++i) {
                const int64_t r = int64_t(reverseBits(i, m));
                ASSERT_EQ(data.doubles()[2 * i], input[2 * r]) << "m " << m << " i " << i;
                ASSERT_EQ(data.doubles()[2 * i + 1], input[2 * r + 1]);
                ASSERT_EQ(dst.doubles()[2 * i], input[2 * r]);
                ASSERT_EQ(dst.doubles()[2 * i + 1], input[2 * r + 1]);
            }
            ASSERT_TRUE(data.guardsIntact());
            ASSERT_TRUE(dst.guardsIntact());
            bitReverseInPlace_sse2(data.doubles(), n, table.data());
            ASSERT_EQ(std::memcmp(data.data(), input.data(), data.size()), 0) << "twice restores";
        }
    }
}

TEST(BitReverse, EightElementsMoveOnlyOneThreeFourSixWithoutTable)
{
    auto data = numbered(8);
    // At this length just 1 and 4, and 3 and 6, change places, so a null table must be enough.
    bitReverseInPlace_sse2(data.data(), 8, nullptr);
    const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(data[2 * i], 2.0 * expected[i]);
}

TEST(BitReverse, TilePermutation)
{
    // With 2 bits the tile has four elements, and only 1 and 2 swap.
    for (int32_t bits : {2, 10, 12}) {
        const int64_t n = int64_t(1) << bits;
        std::vector<int32_t> table(n / 4 + 1 + 8);
        buildBitReverseSwapPairs(bits, table.data());
        const auto input = numbered(n);
        auto tile = input;
        bitReverseTile_sse2(tile.data(), n, table.data());
        for (int64_t i = 0; i < n; ++i) {
            const int64_t r = int64_t(reverseBits(i, bits));
            ASSERT_EQ(tile[2 * i], input[2 * r]) << bits << " " << i;
            ASSERT_EQ(tile[2 * i + 1], input[2 * r + 1]);
        }
    }
}

} // namespace
} // namespace zyn
