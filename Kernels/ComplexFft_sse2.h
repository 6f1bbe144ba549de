#pragma once

#include <cstdint>

namespace zyn {

// Complex DFT of n = 2^m interleaved elements, natural order in and out, in
// place or between disjoint arrays. twiddles and bitReverse are the tables
// built for n; the work area holds 16 n bytes at a 16-byte boundary.
void complexFftForward_sse2(const double* src, double* dst, int64_t n, const double* twiddles,
                            const int32_t* bitReverse, uint8_t* work);
void complexFftInverse_sse2(const double* src, double* dst, int64_t n, const double* twiddles,
                            const int32_t* bitReverse, uint8_t* work);

// The same in place on data already in bit-reversed order; the result is
// interleaved when last is 1, pair-split otherwise.
void complexFftBlockForward_sse2(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last);
void complexFftBlockInverse_sse2(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last);

} // namespace zyn
