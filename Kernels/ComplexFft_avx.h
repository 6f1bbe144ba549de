#pragma once

#include <cstdint>

namespace zyn {

// The iterative complex FFT of the AVX class, n = 2^m from 32 to 2^17 values,
// with the tables its own set-up builds (the AVX pass plan, four-lane entries
// of buildComplexTwiddles_avx). The whole transforms read interleaved values
// through the bit-reversal table and write interleaved values; the work area
// is the destination when it is apart from the source and 32-byte aligned,
// else the work buffer (n values). The block transforms take a block in
// bit-reversed order and leave it in place: interleaved when last is
// kBlockLastInterleaved, in the class's own four-lane split blocks (re0 .. re3
// im0 .. im3) when kBlockLastQuads, else in two-lane split blocks (re0 re1 im0
// im1); an unaligned block runs in the work buffer.
constexpr int32_t kBlockLastPairs = 0;
constexpr int32_t kBlockLastInterleaved = 1;
constexpr int32_t kBlockLastQuads = 2;

void complexFftForward_avx(const double* src, double* dst, int64_t n, const double* twiddles, const int32_t* bitReverse,
                           uint8_t* work);
void complexFftInverse_avx(const double* src, double* dst, int64_t n, const double* twiddles, const int32_t* bitReverse,
                           uint8_t* work);
void complexFftBlockForward_avx(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last);
void complexFftBlockInverse_avx(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last);

} // namespace zyn
