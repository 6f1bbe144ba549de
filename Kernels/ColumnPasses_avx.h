#pragma once

#include <cstdint>

namespace zyn {

// The column passes and strip moves of the AVX class's large orders, on the
// class's four-lane split blocks (re0 re1 re2 re3 im0 im1 im2 im3). They
// perform, value for value, the operations of the SSE4.1 class's members
// (the SSSE3 class's, LargeFft_ssse3.h) in the same order, so both classes
// give the same bits on the same values; only the block size and the
// twiddle grouping differ. Every access is unaligned.
//
// Rows of rowLength values (a multiple of 8 for the gather, of 4 for the
// scatter), stride values apart, into and out of a tile of rows x rowLength
// values; convert 1 writes each four-lane block as four interleaved values.
void gatherRows_avx(const double* src, double* tile, int64_t stride, int64_t rows, int64_t rowLength);
void scatterRows_avx(double* dst, const double* tile, int64_t stride, int64_t rows, int64_t rowLength, int32_t convert);

// One decimation-in-time pass in place over blocks consecutive groups of r
// spans of t values (t a multiple of 4): span q of a group is the
// sub-transform of residue rev(q) and is turned by the twiddle of that power.
// The twiddles come in groups of four positions, each power as four real
// parts and four imaginary parts (forward values; the inverse passes use
// their conjugates), and every group of the pass reads them from the start.
// A radix-4 pass over a single group reads powers 1 and 2 of its first half
// only (t a multiple of 8) and derives the second half from them. Returns
// the twiddle cursor behind what the pass read.
const double* fftRadix8PassFwd_avx(double* tile, int64_t t, int64_t blocks, const double* twiddles);
const double* fftRadix8PassInv_avx(double* tile, int64_t t, int64_t blocks, const double* twiddles);
const double* fftRadix4PassFwd_avx(double* tile, int64_t t, int64_t blocks, const double* twiddles);
const double* fftRadix4PassInv_avx(double* tile, int64_t t, int64_t blocks, const double* twiddles);

} // namespace zyn
