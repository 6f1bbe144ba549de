#include "Kernels/RealFft_avx.h"

#include "Kernels/ComplexFft_avx.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/LargeFftPlanAvx.h"
#include "Kernels/LargeFft_avx.h"
#include "Kernels/RealFftDriver_sse2.h"
#include "Kernels/RealSplitPairs_sse2.h"
#include "Kernels/VectorUtils_avx.h"
#include "Kernels/VectorUtils_sse2.h"

#include <immintrin.h>

namespace zyn {

namespace {

// From this many complex bins (real order 17) the split tables are two-level.
constexpr int64_t kTwoLevelSplitBins_avx = 65536;

// Real codelets up to 16 points, complex ones of 16, 32 and 64 points for
// real orders 5 to 7 (26-slot rows), the whole transform from order 8.
struct AvxClass
{
    static constexpr int32_t kForwardRow = kCodeletRowForward_avx;
    static constexpr int32_t kInverseRow = kCodeletRowInverse_avx;
    static constexpr int32_t kHighestRealCodeletOrder = 4;
    static constexpr int32_t kHighestComplexCodeletOrder = 7;
    static constexpr int32_t kComplexScaledSlotBase = 18;
    static constexpr int32_t kHighestIterativeOrder = kBlockFftLimit_avx + 1;
    static constexpr int32_t kHighestOrder = kRealFftHighestOrder;
    static constexpr auto allocateWork = fftWorkAlloc_sse2;
    static constexpr auto releaseWork = fftWorkFree_sse2;
    static constexpr auto complexForward = complexFftForward_avx;
    static constexpr auto complexInverse = complexFftInverse_avx;
    static constexpr auto largeForward = complexFftLargeForward_avx;
    static constexpr auto largeInverse = complexFftLargeInverse_avx;
    static constexpr auto splitForward = realSplitForward_avx;
    static constexpr auto splitInverse = realSplitInverse_avx;
    static constexpr auto scale = scaleVector_avx;
};

// The single-level split four bins at a time: bins k .. k + 3 and their
// mirrors M - k .. M - k - 3 in the same lanes, with the operations of the
// pair form per lane (so the same bits). The table holds pairs (two cosines,
// two sines); two of them make one four-lane step.
struct SplitQuad
{
    __m256d reK, imK, reJ, imJ;
};

inline __attribute__((always_inline)) SplitQuad loadSplitQuad(const double* data, int64_t k, int64_t m)
{
    const __m256d f0 = _mm256_loadu_pd(data + 2 * k), f1 = _mm256_loadu_pd(data + 2 * k + 4);
    const __m256d g0 = _mm256_loadu_pd(data + 2 * (m - k - 1)), g1 = _mm256_loadu_pd(data + 2 * (m - k - 3));
    const __m256d a = _mm256_permute2f128_pd(f0, f1, 0x20), b = _mm256_permute2f128_pd(f0, f1, 0x31);
    const __m256d c = _mm256_permute2f128_pd(g0, g1, 0x31), d = _mm256_permute2f128_pd(g0, g1, 0x20);
    return {_mm256_unpacklo_pd(a, b), _mm256_unpackhi_pd(a, b), _mm256_unpacklo_pd(c, d), _mm256_unpackhi_pd(c, d)};
}

// The bins first, then the mirrors: where they meet (bin M / 2) the mirror's
// value stays, as in the pair form.
inline __attribute__((always_inline)) void storeSplitQuad(double* data, int64_t k, int64_t m, const SplitQuad& u)
{
    const __m256d lo = _mm256_unpacklo_pd(u.reK, u.imK), hi = _mm256_unpackhi_pd(u.reK, u.imK);
    _mm256_storeu_pd(data + 2 * k, _mm256_permute2f128_pd(lo, hi, 0x20));
    _mm256_storeu_pd(data + 2 * k + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
    const __m256d jlo = _mm256_unpacklo_pd(u.reJ, u.imJ), jhi = _mm256_unpackhi_pd(u.reJ, u.imJ);
    _mm256_storeu_pd(data + 2 * (m - k - 1), _mm256_permute2f128_pd(jhi, jlo, 0x20));
    _mm256_storeu_pd(data + 2 * (m - k - 3), _mm256_permute2f128_pd(jhi, jlo, 0x31));
}

// c = 0.5 cos, d = 0.5 - 0.5 sin of the bins.
inline __attribute__((always_inline)) SplitQuad forwardQuad(const SplitQuad& z, __m256d c, __m256d d)
{
    const __m256d a = _mm256_sub_pd(z.reK, z.reJ), b = _mm256_add_pd(z.imK, z.imJ);
    const __m256d t = _mm256_add_pd(_mm256_mul_pd(c, b), _mm256_mul_pd(d, a));
    const __m256d u = _mm256_sub_pd(_mm256_mul_pd(d, b), _mm256_mul_pd(c, a));
    return {_mm256_add_pd(z.reJ, t), _mm256_sub_pd(u, z.imJ), _mm256_sub_pd(z.reK, t), _mm256_sub_pd(u, z.imK)};
}

// C = cos, S = -sin of the bins.
inline __attribute__((always_inline)) SplitQuad inverseQuad(const SplitQuad& x, __m256d C, __m256d S)
{
    const __m256d a = _mm256_sub_pd(x.reK, x.reJ), b = _mm256_add_pd(x.imK, x.imJ);
    const __m256d s = _mm256_add_pd(x.reK, x.reJ), d = _mm256_sub_pd(x.imK, x.imJ);
    const __m256d p = _mm256_sub_pd(_mm256_mul_pd(S, a), _mm256_mul_pd(C, b));
    const __m256d q = _mm256_add_pd(_mm256_mul_pd(C, a), _mm256_mul_pd(S, b));
    return {_mm256_add_pd(s, p), _mm256_add_pd(q, d), _mm256_sub_pd(s, p), _mm256_sub_pd(q, d)};
}

template <bool Forward>
void splitQuads(const double* src, double* dst, int64_t m, const double* table)
{
    for (int64_t k = 1; k < m / 2; k += 4, table += 8) {
        const __m256d t0 = _mm256_loadu_pd(table), t1 = _mm256_loadu_pd(table + 4);
        const __m256d c = _mm256_permute2f128_pd(t0, t1, 0x20), s = _mm256_permute2f128_pd(t0, t1, 0x31);
        const SplitQuad z = loadSplitQuad(src, k, m);
        storeSplitQuad(dst, k, m, Forward ? forwardQuad(z, c, s) : inverseQuad(z, c, s));
    }
}

} // namespace

void realSplitForward_avx(double* data, int32_t halfLength, const double* table)
{
    ZYN_KERNEL_ASSERT(data && table && halfLength >= 16 && (halfLength & (halfLength - 1)) == 0);
    if (halfLength < kTwoLevelSplitBins_avx)
        splitQuads<true>(data, data, halfLength, table);
    else
        fft_sse2::realSplitForward<kTwoLevelSplitBins_avx>(data, halfLength, table);
}

void realSplitInverse_avx(const double* src, double* dst, int32_t halfLength, const double* table)
{
    ZYN_KERNEL_ASSERT(src && dst && table && halfLength >= 16 && (halfLength & (halfLength - 1)) == 0);
    if (halfLength < kTwoLevelSplitBins_avx)
        splitQuads<false>(src, dst, halfLength, table);
    else
        fft_sse2::realSplitInverse<kTwoLevelSplitBins_avx>(src, dst, halfLength, table);
}

KernelStatus realFftForward_avx(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return realFftDriver<AvxClass, true>(src, dst, spec, work);
}

KernelStatus realFftInverse_avx(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return realFftDriver<AvxClass, false>(src, dst, spec, work);
}

KernelStatus realFftForwardInPlace_avx(double* data, const void* spec, uint8_t* work)
{
    return realFftForward_avx(data, data, spec, work);
}

KernelStatus realFftInverseInPlace_avx(double* data, const void* spec, uint8_t* work)
{
    return realFftInverse_avx(data, data, spec, work);
}

} // namespace zyn
