#pragma once

#include "Kernels/RealFftSpec.h"

#include <cstdint>

namespace zyn {

// The large-order complex FFT of the AVX class (complex orders 18 to 27):
// the contracts of LargeFft_sse2.h with this class's plan (LargeFftPlanAvx.h)
// and 32 x 32 bit-reversal tiles. src = dst allowed.
void complexFftLargeForward_avx(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work);
void complexFftLargeInverse_avx(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work);

} // namespace zyn
