/*
 * Asserts its arguments and runs the shared loops: blocks for whole lengths, swap pairs for a
 * tile.
 */
#include "Kernels/BitReverse_ssse3.h"

#include "Kernels/BitReverseBlocks_sse2.h"
#include "Kernels/KernelAssert.h"

namespace zyn {

using namespace bitrev_sse2;

namespace {

// Counted in elements: 65536 itself still sends source blocks to their partners' places, and
// 131072 is the first length to fetch them instead.
constexpr int64_t kCopyWritesThroughTableUpTo = 65536;

} // namespace

void bitReverseInPlace_ssse3(double* data, int64_t n, const int32_t* table)
{
    // Length 8 uses fixed swaps and reads no table, so only longer ones need the closing 0.
    ZYN_KERNEL_ASSERT(data && n >= 8 && (n & (n - 1)) == 0 && (n == 8 || table[n / 4] == 0));
    bitReverseInPlaceBlocks(data, n, table);
}

void bitReverseCopy_ssse3(const double* src, double* dst, int64_t n, const int32_t* table)
{
    ZYN_KERNEL_ASSERT(src && dst && src != dst && n >= 8 && (n & (n - 1)) == 0 && (n == 8 || table[n / 4] == 0));
    if (n <= kCopyWritesThroughTableUpTo)
        bitReverseCopyBlocks<false>(src, dst, n, table);
    else
        bitReverseCopyBlocks<true>(src, dst, n, table);
}

void bitReverseTile_ssse3(double* tile, int64_t n, const int32_t* swapTable)
{
    ZYN_KERNEL_ASSERT(tile && swapTable && (n & (n - 1)) == 0);
    bitReverseBySwapPairs(tile, n, swapTable);
}

} // namespace zyn
