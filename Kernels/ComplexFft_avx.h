#pragma once

#include <cstdint>

namespace zyn {

// The iterative complex FFT of the AVX class: the contracts of
// ComplexFft_sse2.h for n = 2^m up to 2^17 elements, with the tables its own
// set-up builds (the AVX pass plan, buildComplexTwiddles_avx).
void complexFftForward_avx(const double* src, double* dst, int64_t n, const double* twiddles, const int32_t* bitReverse,
                           uint8_t* work);
void complexFftInverse_avx(const double* src, double* dst, int64_t n, const double* twiddles, const int32_t* bitReverse,
                           uint8_t* work);
void complexFftBlockForward_avx(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last);
void complexFftBlockInverse_avx(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last);

} // namespace zyn
