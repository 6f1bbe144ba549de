#pragma once

#include "Kernels/RealFftSpec.h"

#include <cstdint>

namespace zyn {

// The large-order complex FFT of the SSSE3 class (complex orders 17 to 27):
// the contracts of LargeFft_sse2.h with this class's plan (LargeFftPlanSsse3.h),
// 32 x 32 bit-reversal tiles from complex order 18 and its own block and
// column passes. src = dst allowed.
void complexFftLargeForward_ssse3(const RealFftSpec* spec, const double* src, double* dst, int32_t n,
                                  uint8_t* work);
void complexFftLargeInverse_ssse3(const RealFftSpec* spec, const double* src, double* dst, int32_t n,
                                  uint8_t* work);

// One level on a bit-reversed block of 2^m elements in place: the blocks of
// its plan, then its column passes with passTwiddles[depth]; the result is
// interleaved at depth 0 and stays pair-split below it.
void complexFftLargeStepForward_ssse3(const RealFftSpec* spec, double* block, int32_t m, int32_t depth,
                                      uint8_t* work);
void complexFftLargeStepInverse_ssse3(const RealFftSpec* spec, double* block, int32_t m, int32_t depth,
                                      uint8_t* work);

// Rows of cols elements (a multiple of 4), stride elements apart, into and
// out of a 16-byte aligned chunk; convert 1 turns pair-split rows into
// interleaved ones on the way out.
void gatherRows_ssse3(const double* src, double* tile, int64_t stride, int64_t rows, int64_t cols);
void scatterRows_ssse3(double* dst, const double* tile, int64_t stride, int64_t rows, int64_t cols,
                       int32_t convert);

// One column pass in place on a pair-split chunk of groups x r rows of t
// elements; with one group the last radix-4 pass of a level. Returns the
// twiddle cursor behind the values the pass read.
const double* fftRadix8PassFwd_ssse3(double* chunk, int64_t t, int64_t groups, const double* twiddles);
const double* fftRadix8PassInv_ssse3(double* chunk, int64_t t, int64_t groups, const double* twiddles);
const double* fftRadix4PassFwd_ssse3(double* chunk, int64_t t, int64_t groups, const double* twiddles);
const double* fftRadix4PassInv_ssse3(double* chunk, int64_t t, int64_t groups, const double* twiddles);

} // namespace zyn
