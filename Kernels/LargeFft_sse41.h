#pragma once

#include "Kernels/RealFftSpec.h"

#include <cstdint>

namespace zyn {

// The large-order complex FFT of the SSE4.1 class (complex orders 17 to 27):
// the contracts of LargeFft_sse2.h with this class's plan (LargeFftPlanSse41.h)
// and 32 x 32 bit-reversal tiles from complex order 18. src = dst allowed.
void complexFftLargeForward_sse41(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work);
void complexFftLargeInverse_sse41(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work);

} // namespace zyn
