#pragma once

#include "Kernels/RealFftSpec.h"

#include <cstdint>

namespace zyn {

// Complex DFT of 2^L interleaved elements (L = 15 .. 27) through bit reversal,
// leaf block FFTs and column passes over gathered tiles; scaled as the spec record
// asks. The work area is the one the FFT spec record reports.
void complexFftLargeForward_sse2(const RealFftSpec* spec, const double* src, double* dst, int32_t L,
                                 uint8_t* work);
void complexFftLargeInverse_sse2(const RealFftSpec* spec, const double* src, double* dst, int32_t L,
                                 uint8_t* work);

// One nested level on bit-reversed data in place; the result stays pair-split.
void complexFftLargeStepForward_sse2(const RealFftSpec* spec, double* data, int32_t L, int32_t depth,
                                     uint8_t* work);
void complexFftLargeStepInverse_sse2(const RealFftSpec* spec, double* data, int32_t L, int32_t depth,
                                     uint8_t* work);

// Rows of rowLength elements, stride elements apart, to and from a tile.
// scatterRows with interleave 1 turns pair-split rows into interleaved ones.
void gatherRows_sse2(const double* src, double* tile, int64_t stride, int64_t rows, int64_t rowLength);
void scatterRows_sse2(double* dst, const double* tile, int64_t stride, int64_t rows, int64_t rowLength,
                      int32_t interleave);

// One column pass in place on a pair-split tile: groups of r legs of t
// elements. Returns the twiddle cursor behind the values the pass read.
const double* fftRadix8PassFwd_sse2(double* tile, int64_t t, int64_t groups, const double* twiddles);
const double* fftRadix8PassInv_sse2(double* tile, int64_t t, int64_t groups, const double* twiddles);
const double* fftRadix4PassFwd_sse2(double* tile, int64_t t, int64_t groups, const double* twiddles);
const double* fftRadix4PassInv_sse2(double* tile, int64_t t, int64_t groups, const double* twiddles);

} // namespace zyn
