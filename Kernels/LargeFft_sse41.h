#pragma once

#include "Kernels/RealFftSpec.h"

#include <cstdint>

namespace zyn {

// The large-order complex FFT of the SSE4.1 class (complex orders 17 to 27):
// the contracts of LargeFft_sse2.h with this class's plan (LargeFftPlanSse41.h)
// and 32 x 32 bit-reversal tiles from complex order 18. src = dst allowed.
void complexFftLargeForward_sse41(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work);
void complexFftLargeInverse_sse41(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work);

// One nested level (depth 1 or more) on a row of 2^m values in bit-reversed
// order, in place: its rows, then its column passes with the plan's twiddles
// of that depth; the row is left in two-lane split blocks.
void complexFftLargeStepForward_sse41(const RealFftSpec* spec, double* row, int32_t m, int32_t depth, uint8_t* work);
void complexFftLargeStepInverse_sse41(const RealFftSpec* spec, double* row, int32_t m, int32_t depth, uint8_t* work);

} // namespace zyn
