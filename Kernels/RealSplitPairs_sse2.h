#pragma once

// The real split between the half-length complex transform Z and the packed
// spectrum X in the pair form: bins k, k + 1 and their mirrors per step, the
// factors from a table of bin pairs, or from the angle sum of a coarse and a
// fine part from TwoLevelBins complex bins on. Shared by the CPU classes whose
// split tables have this layout. Internal linkage: every file that includes
// this compiles its own copy with its own instruction-set flags.

#include "Kernels/FftButterflies_sse2.h"

#include <emmintrin.h>

#include <cstdint>

namespace zyn::fft_sse2 {
namespace {

constexpr int64_t kSplitFineBins = 512;

// Bins k, k + 1 as pair-split vectors and their mirrors M - k, M - k - 1 in
// the same lanes.
struct SplitUnit
{
    __m128d reK, imK, reJ, imJ;
};

ZYN_FFT_INLINE SplitUnit loadUnit(const double* data, int64_t k, int64_t m)
{
    const __m128d f0 = _mm_loadu_pd(data + 2 * k), f1 = _mm_loadu_pd(data + 2 * k + 2);
    const __m128d j0 = _mm_loadu_pd(data + 2 * (m - k)), j1 = _mm_loadu_pd(data + 2 * (m - k - 1));
    return {_mm_unpacklo_pd(f0, f1), _mm_unpackhi_pd(f0, f1), _mm_unpacklo_pd(j0, j1), _mm_unpackhi_pd(j0, j1)};
}

ZYN_FFT_INLINE void storeUnit(double* data, int64_t k, int64_t m, const SplitUnit& u)
{
    _mm_storeu_pd(data + 2 * k, _mm_unpacklo_pd(u.reK, u.imK));
    _mm_storeu_pd(data + 2 * k + 2, _mm_unpackhi_pd(u.reK, u.imK));
    _mm_storeu_pd(data + 2 * (m - k), _mm_unpacklo_pd(u.reJ, u.imJ));
    _mm_storeu_pd(data + 2 * (m - k - 1), _mm_unpackhi_pd(u.reJ, u.imJ));
}

// c = 0.5 cos, d = 0.5 - 0.5 sin of the two bins.
ZYN_FFT_INLINE SplitUnit forwardSingle(const SplitUnit& z, __m128d c, __m128d d)
{
    const __m128d a = _mm_sub_pd(z.reK, z.reJ), b = _mm_add_pd(z.imK, z.imJ);
    const __m128d t = _mm_add_pd(_mm_mul_pd(c, b), _mm_mul_pd(d, a));
    const __m128d u = _mm_sub_pd(_mm_mul_pd(d, b), _mm_mul_pd(c, a));
    return {_mm_add_pd(z.reJ, t), _mm_sub_pd(u, z.imJ), _mm_sub_pd(z.reK, t), _mm_sub_pd(u, z.imK)};
}

// C = cos, S = -sin of the two bins; the inputs are halved first.
ZYN_FFT_INLINE SplitUnit forwardTwoLevel(const SplitUnit& z, __m128d C, __m128d S)
{
    const __m128d half = _mm_set1_pd(0.5);
    const __m128d rk = _mm_mul_pd(z.reK, half), rj = _mm_mul_pd(z.reJ, half);
    const __m128d ik = _mm_mul_pd(z.imK, half), ij = _mm_mul_pd(z.imJ, half);
    const __m128d a = _mm_sub_pd(rk, rj), b = _mm_add_pd(ik, ij);
    const __m128d p = _mm_add_pd(_mm_mul_pd(b, C), _mm_mul_pd(a, S));
    const __m128d q = _mm_sub_pd(_mm_mul_pd(b, S), _mm_mul_pd(a, C));
    const __m128d s = _mm_add_pd(rk, rj), d = _mm_sub_pd(ik, ij);
    return {_mm_add_pd(s, p), _mm_add_pd(q, d), _mm_sub_pd(s, p), _mm_sub_pd(q, d)};
}

ZYN_FFT_INLINE SplitUnit inverseSplit(const SplitUnit& x, __m128d C, __m128d S)
{
    const __m128d a = _mm_sub_pd(x.reK, x.reJ), b = _mm_add_pd(x.imK, x.imJ);
    const __m128d s = _mm_add_pd(x.reK, x.reJ), d = _mm_sub_pd(x.imK, x.imJ);
    const __m128d p = _mm_sub_pd(_mm_mul_pd(S, a), _mm_mul_pd(C, b));
    const __m128d q = _mm_add_pd(_mm_mul_pd(C, a), _mm_mul_pd(S, b));
    return {_mm_add_pd(s, p), _mm_add_pd(q, d), _mm_sub_pd(s, p), _mm_sub_pd(q, d)};
}

// Angle of coarse entry (cb, sb) plus the fine pair (fc, fs): C = cb fc - sb fs,
// S = cb fs + sb fc.
ZYN_FFT_INLINE void recombine(const double* coarse, const double* fine, __m128d& C, __m128d& S)
{
    const __m128d cb = _mm_set1_pd(coarse[0]), sb = _mm_set1_pd(coarse[1]);
    const __m128d fc = _mm_load_pd(fine), fs = _mm_load_pd(fine + 2);
    C = _mm_sub_pd(_mm_mul_pd(cb, fc), _mm_mul_pd(sb, fs));
    S = _mm_add_pd(_mm_mul_pd(cb, fs), _mm_mul_pd(sb, fc));
}

// Runs the single-level split over the bin pairs k = 1, 3 .. M/2 - 1, two
// pairs (four bins and their mirrors) per iteration with all eight loads
// ahead of the stores: the pairs of one iteration never share a bin, and M/4
// is even from M = 32 on. split(unit, c, s) returns the new unit.
template <typename Fn>
ZYN_FFT_INLINE void splitSingleLevel(const double* src, double* dst, int64_t m, const double* table, Fn&& split)
{
    for (int64_t k = 1; k < m / 2; k += 4, table += 8) {
        const SplitUnit z0 = loadUnit(src, k, m);
        const SplitUnit z1 = loadUnit(src, k + 2, m);
        const SplitUnit x0 = split(z0, _mm_load_pd(table), _mm_load_pd(table + 2));
        const SplitUnit x1 = split(z1, _mm_load_pd(table + 4), _mm_load_pd(table + 6));
        storeUnit(dst, k, m, x0);
        storeUnit(dst, k + 2, m, x1);
    }
}

template <typename Fn>
ZYN_FFT_INLINE void forEachTwoLevelPair(int64_t m, const double* table, Fn&& unit)
{
    const double* coarse = table + 4 * (kSplitFineBins / 2);
    for (int64_t b = 0; b < m / (2 * kSplitFineBins); ++b, coarse += 2) {
        const double* fine = table;
        for (int64_t i = 0; i < kSplitFineBins; i += 2, fine += 4) {
            __m128d C, S;
            recombine(coarse, fine, C, S);
            unit(1 + kSplitFineBins * b + i, C, S);
        }
    }
}

// Forward: data holds Z (its element 0 already folded) and receives X.
template <int64_t TwoLevelBins>
void realSplitForward(double* data, int64_t m, const double* table)
{
    if (m < TwoLevelBins) {
        splitSingleLevel(data, data, m, table, forwardSingle);
    } else {
        forEachTwoLevelPair(m, table, [&](int64_t k, __m128d C, __m128d S) {
            storeUnit(data, k, m, forwardTwoLevel(loadUnit(data, k, m), C, S));
        });
    }
}

// Inverse: twice Z into dst from the packed spectrum src; src = dst allowed.
template <int64_t TwoLevelBins>
void realSplitInverse(const double* src, double* dst, int64_t m, const double* table)
{
    if (m < TwoLevelBins) {
        splitSingleLevel(src, dst, m, table, inverseSplit);
    } else {
        forEachTwoLevelPair(m, table, [&](int64_t k, __m128d C, __m128d S) {
            storeUnit(dst, k, m, inverseSplit(loadUnit(src, k, m), C, S));
        });
    }
}

} // namespace
} // namespace zyn::fft_sse2
