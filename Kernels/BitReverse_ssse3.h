#pragma once

#include <cstdint>

namespace zyn {

// The permutations of the SSSE3 class, with the contracts of BitReverse_sse2.h:
// whole-length tables for the copy and in place, the 10-bit swap list of a
// 32 x 32 tile for the tile. The copy reads through the table above 2^16
// elements and writes through it up to there.
void bitReverseInPlace_ssse3(double* data, int64_t n, const int32_t* table);
void bitReverseCopy_ssse3(const double* src, double* dst, int64_t n, const int32_t* table);
void bitReverseTile_ssse3(double* tile, int64_t n, const int32_t* swapTable);

} // namespace zyn
