/*
 * Computes a real FFT of 2^order doubles through a complex FFT of half that length, with SSE2
 * vectors. Small orders go to a single codelet; above them driver joins a complex transform to a
 * split step between its result Z and the packed spectrum X. Forward transforms first and then
 * splits in dst, while inverse splits into dst first and transforms from there. The split treats
 * bins k and M - k together because each result needs both. Its factor table changes layout with
 * M, so table and length must belong together.
 */
#include "Kernels/RealFft_movbe.h"

#include "Kernels/BitReverse_movbe.h"
#include "Kernels/CFftWorkArea.h"
#include "Kernels/ComplexFft_movbe.h"
#include "Kernels/LargeFftPlanMovbe.h"
#include "Kernels/LargeFft_movbe.h"
#include "Kernels/RealFftDriver_sse2.h"
#include "Kernels/VectorUtils_movbe.h"

#include <emmintrin.h>

namespace zyn {

namespace {

// From this many complex bins (real order 18) the split tables are two-level.
constexpr int64_t kTwoLevelSplitBins = 131072;
// Part of the two-level table layout: 512 fine entries come first, so the coarse ones start 1024
// doubles in. Bin 1000 is coarse entry 1 with fine entry 488.
constexpr int64_t kFineBins = 512;

// Two bins per step in the two lanes of a vector, k and k + 1 with their
// mirrors M - k and M - k - 1: each lane performs the operations of one bin
// pair, so the result is that of taking the pairs one at a time.
struct Lanes
{
    __m128d re;
    __m128d im;
};

// Elements at p and q (in elements of data) as the lanes' real and imaginary parts.
inline Lanes loadLanes(const double* data, int64_t p, int64_t q)
{
    const __m128d x = _mm_loadu_pd(data + 2 * p), y = _mm_loadu_pd(data + 2 * q);
    return {_mm_unpacklo_pd(x, y), _mm_unpackhi_pd(x, y)};
}

// Undoes the shuffle of loadLanes: lane 0 goes back to element p and lane 1 to element q, each as
// a real and imaginary pair.
inline void storeLanes(double* data, int64_t p, int64_t q, __m128d re, __m128d im)
{
    _mm_storeu_pd(data + 2 * p, _mm_unpacklo_pd(re, im));
    _mm_storeu_pd(data + 2 * q, _mm_unpackhi_pd(re, im));
}

// The factor (u, v) = (cos theta, -sin theta) of bins k and k + 1: the entries
// of the one-level table, or coarse(k / 512) times fine(k mod 512).
template <bool TwoLevel>
inline Lanes factors(const double* table, int64_t k)
{
    if constexpr (!TwoLevel)
        return loadLanes(table, k, k + 1);
    // The lanes index the tables separately because a pair can straddle two blocks: k = 511 takes
    // fine 511 with coarse 0, while k + 1 = 512 takes fine 0 with coarse 1.
    const Lanes fine = loadLanes(table, k % kFineBins, (k + 1) % kFineBins);
    const Lanes coarse = loadLanes(table + 2 * kFineBins, k / kFineBins, (k + 1) / kFineBins);
    return {_mm_sub_pd(_mm_mul_pd(fine.re, coarse.re), _mm_mul_pd(fine.im, coarse.im)),
            _mm_add_pd(_mm_mul_pd(fine.re, coarse.im), _mm_mul_pd(fine.im, coarse.re))};
}

// All four bins are loaded before the first store, which lets the split run in place. This needs k
// + 1 < m / 2; otherwise bin k + 1 would be its own mirror and be stored twice.
template <bool TwoLevel>
inline void splitForwardPair(double* data, int64_t m, const double* table, int64_t k)
{
    const Lanes zk = loadLanes(data, k, k + 1), zj = loadLanes(data, m - k, m - k - 1);
    const __m128d a = zk.re, b = zk.im, c = zj.re, d = zj.im;
    const Lanes f = factors<TwoLevel>(table, k);
    if constexpr (TwoLevel) {
        const __m128d half = _mm_set1_pd(0.5);
        const __m128d er = _mm_mul_pd(_mm_add_pd(a, c), half), ei = _mm_mul_pd(_mm_sub_pd(b, d), half);
        const __m128d p = _mm_mul_pd(_mm_sub_pd(a, c), half), q = _mm_mul_pd(_mm_add_pd(b, d), half);
        const __m128d t = _mm_add_pd(_mm_mul_pd(f.im, p), _mm_mul_pd(f.re, q));
        const __m128d w = _mm_sub_pd(_mm_mul_pd(f.im, q), _mm_mul_pd(f.re, p));
        storeLanes(data, k, k + 1, _mm_add_pd(er, t), _mm_add_pd(ei, w));
        storeLanes(data, m - k, m - k - 1, _mm_sub_pd(er, t), _mm_sub_pd(w, ei));
    } else {
        // (A, B) = (0.5 cos, 0.5 - 0.5 sin).
        const __m128d amc = _mm_sub_pd(a, c), bpd = _mm_add_pd(b, d);
        // The halving already sits in this table: c + B (a - c) equals (a + c) / 2 - 0.5 sin (a -
        // c), so no separate factor 0.5 appears.
        const __m128d t1 = _mm_add_pd(_mm_mul_pd(f.im, amc), _mm_mul_pd(f.re, bpd));
        const __m128d t2 = _mm_sub_pd(_mm_mul_pd(f.im, bpd), _mm_mul_pd(f.re, amc));
        storeLanes(data, k, k + 1, _mm_add_pd(c, t1), _mm_sub_pd(t2, d));
        storeLanes(data, m - k, m - k - 1, _mm_sub_pd(a, t1), _mm_sub_pd(t2, b));
    }
}

// The same pairing from src to dst, but without the factor 0.5, so the result is twice Z. Loads
// come before stores here too, so src and dst may be the same array.
template <bool TwoLevel>
inline void splitInversePair(const double* src, double* dst, int64_t m, const double* table, int64_t k)
{
    const Lanes xk = loadLanes(src, k, k + 1), xj = loadLanes(src, m - k, m - k - 1);
    const __m128d a = xk.re, b = xk.im, c = xj.re, d = xj.im;
    const Lanes f = factors<TwoLevel>(table, k);
    const __m128d amc = _mm_sub_pd(a, c), bpd = _mm_add_pd(b, d), apc = _mm_add_pd(a, c), bmd = _mm_sub_pd(b, d);
    const __m128d h = _mm_sub_pd(_mm_mul_pd(f.im, amc), _mm_mul_pd(f.re, bpd));
    const __m128d w = _mm_add_pd(_mm_mul_pd(f.re, amc), _mm_mul_pd(f.im, bpd));
    storeLanes(dst, k, k + 1, _mm_add_pd(apc, h), _mm_add_pd(bmd, w));
    storeLanes(dst, m - k, m - k - 1, _mm_sub_pd(apc, h), _mm_sub_pd(w, bmd));
}

// Bins 1 to M/2 - 2 with their mirrors two at a time, then bin M/2 - 1 with
// M/2 + 1 alone, then the middle bin.
template <bool TwoLevel>
void splitForward(double* data, int64_t m, const double* table)
{
    // For m = 32 this takes k = 1, 3 .. 13, covering bins 1 to 14, and leaves bin 15 to the scalar
    // code below.
    for (int64_t k = 1; k + 1 < m / 2; k += 2)
        splitForwardPair<TwoLevel>(data, m, table, k);
    const int64_t k = m / 2 - 1;
    double* zk = data + 2 * k;
    double* zj = data + 2 * (m - k);
    const double a = zk[0], b = zk[1], c = zj[0], d = zj[1];
    if constexpr (TwoLevel) {
        const double* fine = table + 2 * (k % kFineBins);
        const double* coarse = table + 2 * kFineBins + 2 * (k / kFineBins);
        const double u = fine[0] * coarse[0] - fine[1] * coarse[1], v = fine[0] * coarse[1] + fine[1] * coarse[0];
        const double er = (a + c) * 0.5, ei = (b - d) * 0.5, p = (a - c) * 0.5, q = (b + d) * 0.5;
        const double t = v * p + u * q, w = v * q - u * p;
        zk[0] = er + t;
        zk[1] = ei + w;
        zj[0] = er - t;
        zj[1] = w - ei;
    } else {
        const double A = table[2 * k], B = table[2 * k + 1];
        const double t1 = B * (a - c) + A * (b + d), t2 = B * (b + d) - A * (a - c);
        zk[0] = c + t1;
        zk[1] = t2 - d;
        zj[0] = a - t1;
        zj[1] = t2 - b;
    }
    // Bin M / 2 is its own mirror and its angle is a quarter turn, so the split reduces to a
    // conjugation. Its imaginary part lies at 2 * (M / 2) + 1 = M + 1.
    data[m + 1] = -data[m + 1];
}

template <bool TwoLevel>
void splitInverse(const double* src, double* dst, int64_t m, const double* table)
{
    for (int64_t k = 1; k + 1 < m / 2; k += 2)
        splitInversePair<TwoLevel>(src, dst, m, table, k);
    const int64_t k = m / 2 - 1;
    const double* xk = src + 2 * k;
    const double* xj = src + 2 * (m - k);
    const double a = xk[0], b = xk[1], c = xj[0], d = xj[1];
    double u, v;
    if constexpr (TwoLevel) {
        const double* fine = table + 2 * (k % kFineBins);
        const double* coarse = table + 2 * kFineBins + 2 * (k / kFineBins);
        u = fine[0] * coarse[0] - fine[1] * coarse[1];
        v = fine[0] * coarse[1] + fine[1] * coarse[0];
    } else {
        u = table[2 * k];
        v = table[2 * k + 1];
    }
    const double h = v * (a - c) - u * (b + d), w = u * (a - c) + v * (b + d);
    // The middle bin again: conjugated as in the forward split, and doubled to match the other
    // bins.
    const double re = src[m], im = src[m + 1];
    dst[2 * k] = (a + c) + h;
    dst[2 * k + 1] = (b - d) + w;
    dst[2 * (m - k)] = (a + c) - h;
    dst[2 * (m - k) + 1] = w - (b - d);
    dst[m] = re + re;
    dst[m + 1] = -(im + im);
}

[[maybe_unused]] bool validSplit(const void* data, int32_t m, const double* table)
{
    return data && table && m >= 32 && (m & (m - 1)) == 0;
}

template <bool Forward>
KernelStatus driver(const double* src, double* dst, const void* specPtr, uint8_t* work)
{
    const RealFftSpec* spec = static_cast<const RealFftSpec*>(specPtr);
    const KernelStatus status = checkRealFftArguments(spec, src, dst);
    if (status != kernelOk)
        return status;
    const int32_t order = spec->order;
    ZYN_KERNEL_ASSERT(order >= 0 && order <= kRealFftHighestOrder_movbe);
    const int64_t n = int64_t(1) << order;
    const FftCodeletSlot* row = fftCodeletTable[Forward ? kCodeletRowForward_movbe : kCodeletRowInverse_movbe];
    const bool scaled = (Forward ? spec->forwardScaled : spec->inverseScaled) != 0;
    // One codelet does the whole real transform, scaling included, so these orders need neither
    // work memory nor a split.
    if (order <= kRealFftHighestCodeletOrder) {
        src = sourceForTransform(src, dst, n);
        runRealCodelet(row, order, kCodeletScaledRealSlot + order, scaled, spec->scale, src, dst);
        return kernelOk;
    }
    // A failed allocation returns before the split or the transform has written to dst.
    CFftWorkArea<fftWorkAlloc_movbe, fftWorkFree_movbe> area(spec, work);
    if (area.failed())
        return kernelErrNoMemory;
    src = sourceForTransform(src, dst, n);
    const int32_t L = order - 1;
    const int64_t m = int64_t(1) << L;
    ZYN_KERNEL_ASSERT(spec->splitTwiddlesForward && spec->splitTwiddlesInverse);
    // Elements 0 and 1 of the packed spectrum are the real bins 0 and M. Their sum and difference
    // give twice Z[0], in step with the doubled bins of the split: (4, 2) becomes (6, 2) for Z[0]
    // = (3, 1).
    if constexpr (!Forward) {
        const double a = src[0], b = src[1];
        dst[0] = a + b;
        dst[1] = a - b;
        realSplitInverse_movbe(src, dst, int32_t(m), spec->splitTwiddlesInverse);
        src = dst;
    }
    if (order == kRealFftComplexCodeletOrder) {
        runRealCodelet(row, kCodeletComplex32Slot, kCodeletComplex32ScaledSlot, scaled, spec->scale, src, dst);
    } else if (order <= kBlockFftLimit_movbe + 1) {
        ZYN_KERNEL_ASSERT(spec->complexTwiddles && spec->bitReverseTable && spec->bitReverseTable[m / 4] == 0);
        if (src == dst)
            bitReverseInPlace_movbe(dst, m, spec->bitReverseTable);
        else
            bitReverseCopy_movbe(src, dst, m, spec->bitReverseTable);
        if constexpr (Forward)
            complexFftForward_movbe(dst, m, spec->complexTwiddles);
        else
            complexFftInverse_movbe(dst, m, spec->complexTwiddles);
        // Scaling all 2 * m doubles ahead of the forward split is enough: the split is linear, so
        // the spectrum comes out scaled alike.
        if (scaled)
            scaleVector_movbe(spec->scale, dst, int32_t(2 * m));
    } else {
        // The large transforms receive the whole spec, and no scaling follows them here. The
        // inverse reads from dst because the split has already put its result there.
        if constexpr (Forward)
            complexFftLargeForward_movbe(spec, src, dst, L, area.get());
        else
            complexFftLargeInverse_movbe(spec, dst, dst, L, area.get());
    }
    if constexpr (Forward) {
        // Z[0] yields both real bins: (3, 1) gives X[0] = 4 and X[M] = 2, packed into element 0.
        // The split starts at bin 1 and leaves this element alone.
        const double re0 = dst[0], im0 = dst[1];
        dst[0] = re0 + im0;
        dst[1] = re0 - im0;
        realSplitForward_movbe(dst, int32_t(m), spec->splitTwiddlesForward);
    }
    return kernelOk;
}

} // namespace

// The table must have the layout that belongs to halfLength, since nothing in it tells a one-level
// table from a two-level one.
void realSplitForward_movbe(double* data, int32_t halfLength, const double* table)
{
    ZYN_KERNEL_ASSERT(validSplit(data, halfLength, table));
    if (halfLength < kTwoLevelSplitBins)
        splitForward<false>(data, halfLength, table);
    else
        splitForward<true>(data, halfLength, table);
}

// Element 0 of dst is not written here; driver fills it before the call.
void realSplitInverse_movbe(const double* src, double* dst, int32_t halfLength, const double* table)
{
    ZYN_KERNEL_ASSERT(validSplit(src, halfLength, table) && dst);
    if (halfLength < kTwoLevelSplitBins)
        splitInverse<false>(src, dst, halfLength, table);
    else
        splitInverse<true>(src, dst, halfLength, table);
}

KernelStatus realFftForward_movbe(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return driver<true>(src, dst, spec, work);
}

KernelStatus realFftInverse_movbe(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return driver<false>(src, dst, spec, work);
}

KernelStatus realFftForwardInPlace_movbe(double* data, const void* spec, uint8_t* work)
{
    return realFftForward_movbe(data, data, spec, work);
}

KernelStatus realFftInverseInPlace_movbe(double* data, const void* spec, uint8_t* work)
{
    return realFftInverse_movbe(data, data, spec, work);
}

} // namespace zyn
