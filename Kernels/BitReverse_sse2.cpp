/*
 * Hands whole-length permutations to the shared block loops and tiles to the swap-pair loop, so
 * the two kinds of table are not interchangeable.
 */
#include "Kernels/BitReverse_sse2.h"

#include "Kernels/BitReverseBlocks_sse2.h"

namespace zyn {

using namespace bitrev_sse2;

void bitReverseInPlace_sse2(double* data, int64_t n, const int32_t* table)
{
    bitReverseInPlaceBlocks(data, n, table);
}

void bitReverseCopy_sse2(const double* src, double* dst, int64_t n, const int32_t* table)
{
    bitReverseCopyBlocks<false>(src, dst, n, table);
}

void bitReverseTile_sse2(double* tile, int64_t n, const int32_t* swapTable)
{
    bitReverseBySwapPairs(tile, n, swapTable);
}

} // namespace zyn
