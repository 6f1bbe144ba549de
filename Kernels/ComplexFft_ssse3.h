#pragma once

#include <cstdint>

namespace zyn {

// The iterative complex FFT of the SSSE3 class: the contracts of
// ComplexFft_sse2.h for n = 2^m up to 2^16 elements, with the tables its own
// set-up builds (the SSSE3 pass plan).
void complexFftForward_ssse3(const double* src, double* dst, int64_t n, const double* twiddles,
                             const int32_t* bitReverse, uint8_t* work);
void complexFftInverse_ssse3(const double* src, double* dst, int64_t n, const double* twiddles,
                             const int32_t* bitReverse, uint8_t* work);
void complexFftBlockForward_ssse3(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last);
void complexFftBlockInverse_ssse3(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last);

} // namespace zyn
