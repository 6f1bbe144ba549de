#pragma once

#include "Kernels/RealFftSpec.h"

#include <cstdint>

namespace zyn {

// The large-order complex FFT of the SSSE3-with-MOVBE class (complex orders
// 13 to 26), interleaved throughout: 2^n elements in natural order from src
// into dst, src = dst allowed, scaled at the innermost blocks when the spec
// asks. Complex order 13 runs two blocks and one radix-2 combine; from 14 on
// the 32 x 32 tiled bit reversal, blocks of at most 2^12 elements and
// radix-4 column passes over gathered chunks, recursing to depth 2.
void complexFftLargeForward_movbe(const RealFftSpec* spec, const double* src, double* dst, int32_t n,
                                  uint8_t* work);
void complexFftLargeInverse_movbe(const RealFftSpec* spec, const double* src, double* dst, int32_t n,
                                  uint8_t* work);

// One level of the plan on a bit-reversed block of 2^m elements, in place,
// with passTwiddles[depth].
void complexFftLargeStepForward_movbe(const RealFftSpec* spec, double* block, int32_t m, int32_t depth,
                                      uint8_t* work);
void complexFftLargeStepInverse_movbe(const RealFftSpec* spec, double* block, int32_t m, int32_t depth,
                                      uint8_t* work);

// Rows of cols elements (a multiple of 4), stride elements apart, into and
// out of a 16-byte aligned chunk, unchanged (the class passes convert 0).
void gatherRows_movbe(const double* src, double* tile, int64_t stride, int64_t rows, int64_t cols);
void scatterRows_movbe(double* dst, const double* tile, int64_t stride, int64_t rows, int64_t cols,
                       int32_t convert);

} // namespace zyn
