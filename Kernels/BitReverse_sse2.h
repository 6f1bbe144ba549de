#pragma once

#include <cstdint>

namespace zyn {

// Put n = 2^m interleaved complex doubles into bit-reversed order: element i
// of the result is element rev_m(i) of the input. The tables are those of
// BitReverseTables.h built for n (whole-length) or for the tile (swap pairs).
void bitReverseInPlace_sse2(double* data, int64_t n, const int32_t* table);
void bitReverseCopy_sse2(const double* src, double* dst, int64_t n, const int32_t* table);
void bitReverseTile_sse2(double* tile, int64_t n, const int32_t* swapTable);

} // namespace zyn
