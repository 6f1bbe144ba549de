#include "Kernels/BitReverseTables.h"
#include "Kernels/BitReverse_movbe.h"
#include "Kernels/BitReverse_ssse3.h"
#include "Tests/Kernels/KernelClassSupport.h"
#include "Tests/Kernels/KernelTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

// The permutations of the SSSE3 class (whole-length tables, tiles of 1024)
// and of the SSSE3-with-MOVBE class (swap-pair tables of the whole length).

namespace zyn {
namespace {

using test::GuardedBuffer;
using test::numbered;
using test::reverseBits;

// Element i of data is element rev_m(i) of input.
::testing::AssertionResult reversed(const double* data, const std::vector<double>& input, int32_t m)
{
    const int64_t n = int64_t(1) << m;
    for (int64_t i = 0; i < n; ++i) {
        const int64_t r = int64_t(reverseBits(uint64_t(i), m));
        if (data[2 * i] != input[size_t(2 * r)] || data[2 * i + 1] != input[size_t(2 * r + 1)])
            return ::testing::AssertionFailure() << "m " << m << " element " << i;
    }
    return ::testing::AssertionSuccess();
}

struct Permutations
{
    int32_t index;
    void (*inPlace)(double*, int64_t, const int32_t*);
    void (*copy)(const double*, double*, int64_t, const int32_t*);
    uint8_t* (*table)(int32_t, int32_t*);
    int32_t lowestOrder;
    int32_t highestOrder;
};

// The SSSE3 copy writes through the table up to 2^16 elements and reads
// through it above; the drivers use it at 2^17.
const Permutations kPermutations[] = {
    {2, bitReverseInPlace_ssse3, bitReverseCopy_ssse3, initBitReverseTable, 3, 17},
    {3, bitReverseInPlace_movbe, bitReverseCopy_movbe, buildBitReverseSwapPairs, 0, 13},
};

class BitReverseClass : public ::testing::TestWithParam<Permutations>
{
};

// In place and by copy, every length of the class, 8 bytes off a 16-byte
// boundary too; twice restores; the copy leaves its source alone.
TEST_P(BitReverseClass, PermutationsMatchTheDefinition)
{
    const Permutations p = GetParam();
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(p.index);
    for (int32_t m = p.lowestOrder; m <= p.highestOrder; ++m) {
        const int64_t n = int64_t(1) << m;
        std::vector<int32_t> table(size_t(n / 4 + 2 + 8), -1);
        p.table(m, table.data());
        const auto input = numbered(n);
        for (size_t offset : {0, 8}) {
            GuardedBuffer data(size_t(n) * 16, offset), dst(size_t(n) * 16, 8 - offset);
            std::memcpy(data.data(), input.data(), data.size());
            p.copy(data.doubles(), dst.doubles(), n, table.data());
            ASSERT_EQ(std::memcmp(data.data(), input.data(), data.size()), 0) << m;
            ASSERT_TRUE(reversed(dst.doubles(), input, m));
            p.inPlace(data.doubles(), n, table.data());
            ASSERT_TRUE(reversed(data.doubles(), input, m));
            ASSERT_TRUE(data.guardsIntact() && dst.guardsIntact());
            p.inPlace(data.doubles(), n, table.data());
            ASSERT_EQ(std::memcmp(data.data(), input.data(), data.size()), 0) << "twice restores, m " << m;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Classes, BitReverseClass, ::testing::ValuesIn(kPermutations),
                         [](const auto& info) { return "Index" + std::to_string(info.param.index); });

TEST(BitReverseClasses, TilesOf1024TakeTheTenBitReversal)
{
    std::vector<int32_t> table(256 + 1 + 8);
    buildBitReverseSwapPairs(10, table.data());
    const auto input = numbered(1024);
    for (int32_t index : {2, 3}) {
        ZYN_PIN_KERNEL_CLASS_OR_SKIP(index);
        auto tile = input;
        (index == 2 ? bitReverseTile_ssse3 : bitReverseTile_movbe)(tile.data(), 1024, table.data());
        EXPECT_TRUE(reversed(tile.data(), input, 10)) << index;
    }
}

// The copy of fewer than 8 elements reads no table: 0 and the last stay,
// 1 and 2 change places.
TEST(BitReverseClasses, MovbeCopyBelowEightElementsReadsNoTable)
{
    ZYN_PIN_KERNEL_CLASS_OR_SKIP(3);
    for (int32_t m : {0, 1, 2}) {
        const int64_t n = int64_t(1) << m;
        const auto input = numbered(n);
        std::vector<double> out(size_t(2 * n), -1.0);
        bitReverseCopy_movbe(input.data(), out.data(), n, nullptr);
        EXPECT_TRUE(reversed(out.data(), input, m));
    }
}

} // namespace
} // namespace zyn
