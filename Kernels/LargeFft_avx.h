#pragma once

#include "Kernels/RealFftSpec.h"

#include <cstdint>

namespace zyn {

// The large-order complex FFT of the AVX class (complex orders 18 to 27):
// the contracts of LargeFft_sse2.h with this class's plan (LargeFftPlanAvx.h),
// 32 x 32 bit-reversal tiles, and rows and columns in four-lane split blocks
// between the row transforms and the final write-back. src = dst allowed.
void complexFftLargeForward_avx(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work);
void complexFftLargeInverse_avx(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work);

// One nested level (depth 1 or more) on a row of 2^m values in bit-reversed
// order, in place: its rows, then its column passes with the plan's twiddles
// of that depth; the row is left in four-lane split blocks.
void complexFftLargeStepForward_avx(const RealFftSpec* spec, double* row, int32_t m, int32_t depth, uint8_t* work);
void complexFftLargeStepInverse_avx(const RealFftSpec* spec, double* row, int32_t m, int32_t depth, uint8_t* work);

} // namespace zyn
