#pragma once

// The column passes of the large-order complex FFT over gathered chunks in
// the pair-split layout, and the row gather and scatter around them, for the
// CPU classes whose level tables hold column pairs (radix-8 and radix-4
// passes, the last radix-4 pass of a level reading half its twiddles).
// Internal linkage: every file that includes this compiles its own copy with
// its own instruction-set flags.

#include "Kernels/FftButterflies_sse2.h"

#include <emmintrin.h>

#include <cstdint>

namespace zyn::fft_sse2 {
namespace {

constexpr int kLegRev2[4] = {0, 2, 1, 3};
constexpr int kLegRev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};

template <int R>
constexpr int revLeg(int k)
{
    return R == 4 ? kLegRev2[k] : kLegRev3[k];
}

// The split-block layout the passes run on: two-lane blocks here; the
// four-lane classes pass their own, so that one operation order serves both
// widths and their column passes agree bit for bit.
struct PairLanes
{
    using Value = CP;
    static constexpr int kLanes = 2;
    static ZYN_FFT_INLINE CP load(const double* p) { return loadPair(p); }
    static ZYN_FFT_INLINE void store(double* p, CP v) { storePair(p, v); }
    static ZYN_FFT_INLINE __m128d loadTwiddle(const double* p) { return _mm_load_pd(p); }
};

// General pass: leg k of every group is multiplied by the twiddle of slot
// rev(k); leg q receives the R-point DFT taken in bit-reversed leg order.
template <bool Forward, int R, typename Lanes = PairLanes>
const double* radixPass(double* tile, int64_t t, int64_t groups, const double* twiddles)
{
    using V = typename Lanes::Value;
    constexpr int L = Lanes::kLanes;
    for (int64_t g = 0; g < groups; ++g) {
        double* base = tile + 2 * g * R * t;
        const double* tw = twiddles;
        for (int64_t pos = 0; pos < t; pos += L) {
            V x[R], z[R];
            x[0] = Lanes::load(base + 2 * pos);
            #pragma GCC unroll 8
            for (int s = 1; s < R; ++s, tw += 2 * L)
                x[s] = mulTwiddle<Forward>(Lanes::load(base + 2 * (revLeg<R>(s) * t + pos)), Lanes::loadTwiddle(tw),
                                           Lanes::loadTwiddle(tw + L));
            if constexpr (R == 4)
                dft4<Forward>(x[0], x[1], x[2], x[3], z);
            else
                dft8<Forward>(x, z, kSqrtHalfNearest);
            #pragma GCC unroll 8
            for (int q = 0; q < R; ++q)
                Lanes::store(base + 2 * (q * t + pos), z[q]);
        }
    }
    return twiddles + 2 * (R - 1) * t;
}

// The single-group radix-4 pass reads w1 = W^f and w2 = W^(2f) for the first
// half of the positions; the second half uses them turned by e^(-i pi/4) and
// -i, the twiddles of the frequency half a span further.
template <bool Forward, typename Lanes, typename V>
ZYN_FFT_INLINE void halfPassButterfly(double* tile, int64_t t, int64_t pos, V w1, V w2)
{
    const V x0 = Lanes::load(tile + 2 * pos), x1 = Lanes::load(tile + 2 * (t + pos));
    const V x2 = Lanes::load(tile + 2 * (2 * t + pos)), x3 = Lanes::load(tile + 2 * (3 * t + pos));
    const V a = mulTwiddle<Forward>(x1, w2.re, w2.im);
    const V b = mulTwiddle<Forward>(x3, w2.re, w2.im);
    const V P = x0 + a, Q = x0 - a;
    const V sum = x2 + b, diff = x2 - b;
    const V R = mulTwiddle<Forward>(sum, w1.re, w1.im);
    const V T = rotQuarter<Forward>(mulTwiddle<Forward>(diff, w1.re, w1.im));
    Lanes::store(tile + 2 * pos, P + R);
    Lanes::store(tile + 2 * (t + pos), Q + T);
    Lanes::store(tile + 2 * (2 * t + pos), P - R);
    Lanes::store(tile + 2 * (3 * t + pos), Q - T);
}

template <bool Forward, typename Lanes = PairLanes>
const double* radix4SingleGroupPass(double* tile, int64_t t, const double* twiddles)
{
    using V = typename Lanes::Value;
    constexpr int L = Lanes::kLanes;
    const double* tw = twiddles;
    const int64_t half = t / 2;
    for (int64_t pos = 0; pos < half; pos += L, tw += 4 * L) {
        const V w1 = {Lanes::loadTwiddle(tw), Lanes::loadTwiddle(tw + L)};
        const V w2 = {Lanes::loadTwiddle(tw + 2 * L), Lanes::loadTwiddle(tw + 3 * L)};
        halfPassButterfly<Forward, Lanes>(tile, t, pos, w1, w2);
        // The stored values are forward twiddles; the product turns them the
        // same way whatever the direction, which conjugates them afterwards.
        halfPassButterfly<Forward, Lanes>(tile, t, pos + half, rotEighth<true>(w1, kSqrtHalfNearest),
                                          rotQuarter<true>(w2));
    }
    return twiddles + 2 * t;
}

template <bool Forward>
const double* radix4Pass(double* tile, int64_t t, int64_t groups, const double* twiddles)
{
    if (groups == 1)
        return radix4SingleGroupPass<Forward>(tile, t, twiddles);
    return radixPass<Forward, 4>(tile, t, groups, twiddles);
}

template <bool Forward>
const double* radix8Pass(double* tile, int64_t t, int64_t groups, const double* twiddles)
{
    return radixPass<Forward, 8>(tile, t, groups, twiddles);
}

// Rows of rowLength elements (a multiple of 4), stride elements apart, into
// and out of a 16-byte aligned chunk; the scatter turns pair-split rows into
// interleaved ones when interleave is 1.
ZYN_FFT_INLINE void gatherRowsPairs(const double* src, double* tile, int64_t stride, int64_t rows, int64_t rowLength)
{
    for (int64_t p = 0; p < rows; ++p) {
        const double* row = src + 2 * p * stride;
        double* out = tile + 2 * p * rowLength;
        for (int64_t e = 0; e < rowLength; e += 4) {
            const double* s = row + 2 * e;
            double* d = out + 2 * e;
            _mm_store_pd(d, _mm_loadu_pd(s));
            _mm_store_pd(d + 2, _mm_loadu_pd(s + 2));
            _mm_store_pd(d + 4, _mm_loadu_pd(s + 4));
            _mm_store_pd(d + 6, _mm_loadu_pd(s + 6));
        }
    }
}

ZYN_FFT_INLINE void scatterRowsPairs(double* dst, const double* tile, int64_t stride, int64_t rows, int64_t rowLength,
                      int32_t interleave)
{
    for (int64_t p = 0; p < rows; ++p) {
        double* row = dst + 2 * p * stride;
        const double* in = tile + 2 * p * rowLength;
        for (int64_t e = 0; e < rowLength; e += 2) {
            const double* s = in + 2 * e;
            double* d = row + 2 * e;
            const __m128d re = _mm_load_pd(s), im = _mm_load_pd(s + 2);
            if (interleave == 1) {
                _mm_storeu_pd(d, _mm_unpacklo_pd(re, im));
                _mm_storeu_pd(d + 2, _mm_unpackhi_pd(re, im));
            } else {
                _mm_storeu_pd(d, re);
                _mm_storeu_pd(d + 2, im);
            }
        }
    }
}

} // namespace
} // namespace zyn::fft_sse2
