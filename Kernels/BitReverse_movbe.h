#pragma once

#include <cstdint>

namespace zyn {

// The permutations of the SSSE3-with-MOVBE class, by the swap-pair table of
// the whole length (log2 n bits; BitReverseTables.h): in place, by copy into
// a distinct array, and on one 32 x 32 tile with the 10-bit table.
void bitReverseInPlace_movbe(double* data, int64_t n, const int32_t* swapTable);
void bitReverseCopy_movbe(const double* src, double* dst, int64_t n, const int32_t* swapTable);
void bitReverseTile_movbe(double* tile, int64_t n, const int32_t* swapTable);

} // namespace zyn
