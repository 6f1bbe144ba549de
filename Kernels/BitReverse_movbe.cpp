/*
 * Asserts its arguments, then hands all three permutations to the shared swap-pair loops.
 */
#include "Kernels/BitReverse_movbe.h"

#include "Kernels/BitReverseBlocks_sse2.h"
#include "Kernels/KernelAssert.h"

namespace zyn {

using namespace bitrev_sse2;

void bitReverseInPlace_movbe(double* data, int64_t n, const int32_t* swapTable)
{
    // Entry n / 4 holds the closing 0 of a list built for n; below 4 elements the table is not
    // read.
    ZYN_KERNEL_ASSERT(data && (n & (n - 1)) == 0 && (n < 4 || (swapTable && swapTable[n / 4] == 0)));
    bitReverseBySwapPairs(data, n, swapTable);
}

void bitReverseCopy_movbe(const double* src, double* dst, int64_t n, const int32_t* swapTable)
{
    // Writes start before src is fully read, so dst must be a distinct array.
    ZYN_KERNEL_ASSERT(src && dst && src != dst && n >= 1 && (n & (n - 1)) == 0);
    ZYN_KERNEL_ASSERT(n < 8 || (swapTable && swapTable[n / 4] == 0));
    bitReverseCopyBySwapPairs(src, dst, n, swapTable);
}

void bitReverseTile_movbe(double* tile, int64_t n, const int32_t* swapTable)
{
    ZYN_KERNEL_ASSERT(tile && (n & (n - 1)) == 0 && (n < 4 || (swapTable && swapTable[n / 4] == 0)));
    bitReverseBySwapPairs(tile, n, swapTable);
}

} // namespace zyn
