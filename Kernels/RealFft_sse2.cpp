#include "Kernels/RealFft_sse2.h"

#include "Kernels/CFftWorkArea.h"
#include "Kernels/ComplexFft_sse2.h"
#include "Kernels/FftButterflies_sse2.h"
#include "Kernels/FftCodelets.h"
#include "Kernels/LargeFft_sse2.h"
#include "Kernels/RealFftSpec.h"
#include "Kernels/VectorUtils_sse2.h"

#include <emmintrin.h>

namespace zyn {

namespace {

constexpr int32_t kHighestCodeletOrder = 5;
constexpr int32_t kComplexCodeletOrder = 6;
constexpr int32_t kHighestIterativeOrder = 15;
// From this many complex bins the split tables are two-level.
constexpr int32_t kTwoLevelSplitBins = 131072;
constexpr int32_t kFineBins = 512;

KernelStatus checkSpec(const RealFftSpec* spec, const double* src, const double* dst)
{
    if (!spec)
        return kernelErrNullPointer;
    if (spec->specId != kRealFftSpecId)
        return kernelErrSpec;
    if (!src || !dst)
        return kernelErrNullPointer;
    return kernelOk;
}

void runCodelet(const FftCodeletSlot* row, int32_t slot, int32_t scaledSlot, bool scaled, double scale,
                const double* src, double* dst)
{
    if (scaled)
        row[scaledSlot].scaled(src, dst, scale);
    else
        row[slot].plain(src, dst);
}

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
    const double* coarse = table + 4 * (kFineBins / 2);
    for (int64_t b = 0; b < m / (2 * kFineBins); ++b, coarse += 2) {
        const double* fine = table;
        for (int64_t i = 0; i < kFineBins; i += 2, fine += 4) {
            __m128d C, S;
            recombine(coarse, fine, C, S);
            unit(1 + kFineBins * b + i, C, S);
        }
    }
}

} // namespace

void realSplitForward_sse2(double* data, int32_t halfLength, const double* table)
{
    const int64_t m = halfLength;
    if (m < kTwoLevelSplitBins) {
        splitSingleLevel(data, data, m, table, forwardSingle);
    } else {
        forEachTwoLevelPair(m, table, [&](int64_t k, __m128d C, __m128d S) {
            storeUnit(data, k, m, forwardTwoLevel(loadUnit(data, k, m), C, S));
        });
    }
}

void realSplitInverse_sse2(const double* src, double* dst, int32_t halfLength, const double* table)
{
    const int64_t m = halfLength;
    if (m < kTwoLevelSplitBins) {
        splitSingleLevel(src, dst, m, table, inverseSplit);
    } else {
        forEachTwoLevelPair(m, table, [&](int64_t k, __m128d C, __m128d S) {
            storeUnit(dst, k, m, inverseSplit(loadUnit(src, k, m), C, S));
        });
    }
}

namespace {

// Both directions: the checks, the codelet orders and the work area are
// shared; the forward direction transforms, folds and splits, the inverse
// unfolds, splits and transforms in place.
template <bool Forward>
KernelStatus realFftDriver(const double* src, double* dst, const void* specPtr, uint8_t* work)
{
    const RealFftSpec* spec = static_cast<const RealFftSpec*>(specPtr);
    const KernelStatus status = checkSpec(spec, src, dst);
    if (status != kernelOk)
        return status;
    const int32_t order = spec->order;
    const FftCodeletSlot* row = fftCodeletTable[Forward ? kCodeletRowForward_sse2 : kCodeletRowInverse_sse2];
    const bool scaled = (Forward ? spec->forwardScaled : spec->inverseScaled) != 0;
    if (order <= kHighestCodeletOrder) {
        runCodelet(row, order, kCodeletScaledRealSlot + order, scaled, spec->scale, src, dst);
        return kernelOk;
    }
    CFftWorkArea area(spec, work);
    if (area.failed())
        return kernelErrNoMemory;
    const int32_t L = order - 1;
    const int64_t m = int64_t(1) << L;
    if constexpr (!Forward) {
        const double a = src[0], b = src[1];
        dst[0] = a + b;
        dst[1] = a - b;
        realSplitInverse_sse2(src, dst, int32_t(m), spec->splitTwiddlesInverse);
        src = dst;
    }
    if (order == kComplexCodeletOrder) {
        runCodelet(row, kCodeletComplex32Slot, kCodeletComplex32ScaledSlot, scaled, spec->scale, src, dst);
    } else if (order <= kHighestIterativeOrder) {
        if constexpr (Forward)
            complexFftForward_sse2(src, dst, m, spec->complexTwiddles, spec->bitReverseTable, area.get());
        else
            complexFftInverse_sse2(src, dst, m, spec->complexTwiddles, spec->bitReverseTable, area.get());
        if (scaled)
            scaleVector_sse2(spec->scale, dst, int32_t(2 * m));
    } else {
        if constexpr (Forward)
            complexFftLargeForward_sse2(spec, src, dst, L, area.get());
        else
            complexFftLargeInverse_sse2(spec, src, dst, L, area.get());
    }
    if constexpr (Forward) {
        const double re0 = dst[0], im0 = dst[1];
        dst[0] = re0 + im0;
        dst[1] = re0 - im0;
        realSplitForward_sse2(dst, int32_t(m), spec->splitTwiddlesForward);
    }
    return kernelOk;
}

} // namespace

KernelStatus realFftForward_sse2(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return realFftDriver<true>(src, dst, spec, work);
}

KernelStatus realFftInverse_sse2(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return realFftDriver<false>(src, dst, spec, work);
}

KernelStatus realFftForwardInPlace_sse2(double* data, const void* spec, uint8_t* work)
{
    return realFftForward_sse2(data, data, spec, work);
}

KernelStatus realFftInverseInPlace_sse2(double* data, const void* spec, uint8_t* work)
{
    return realFftInverse_sse2(data, data, spec, work);
}

} // namespace zyn
