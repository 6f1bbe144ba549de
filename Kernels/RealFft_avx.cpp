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
    // Read only by the order check that a release build asserts away.
    [[maybe_unused]] static constexpr int32_t kHighestOrder = kRealFftHighestOrder;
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

// The single-level split two bins at a time, interleaved as they are
// stored: bins k, k + 1 in one vector and their mirrors M - k, M - k - 1 in
// another, put together from two 16-byte loads, so that nothing moves across
// 128-bit halves.
// The products pair each lane with the other part of its bin, the signs go on
// by exclusive or, and every sum is the pair form's own (a sum commuted, a
// difference added negated), so the bits are the pair form's. The table
// holds per pair of bins two cosines and two sines.
inline __attribute__((always_inline)) __m256d splitImSign()
{
    return _mm256_set_pd(-0.0, 0.0, -0.0, 0.0);
}

// Each of the two table values of a pair of bins in both lanes of its bin.
inline __attribute__((always_inline)) __m256d splitTableLanes(const double* t)
{
    return _mm256_permute_pd(_mm256_broadcast_pd(reinterpret_cast<const __m128d*>(t)), 12);
}

template <bool Forward>
void splitDuos(const double* src, double* dst, int64_t m, const double* table)
{
    const __m256d imSign = splitImSign();
    for (int64_t k = 1; k < m / 2; k += 2, table += 4) {
        const __m256d f = _mm256_loadu_pd(src + 2 * k);
        // The mirrors in the bins' order, loaded half by half; then (re J, -im J).
        const __m256d g = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(src + 2 * (m - k))),
                                               _mm_loadu_pd(src + 2 * (m - k - 1)), 1);
        const __m256d gc = _mm256_xor_pd(g, imSign);
        const __m256d c = splitTableLanes(table), d = splitTableLanes(table + 2);
        const __m256d ab = _mm256_sub_pd(f, gc); // (re K - re J, im K + im J)
        const __m256d ba = _mm256_permute_pd(ab, 5);
        __m256d outK, outJ;
        if constexpr (Forward) {
            // c = cos / 2, d = 1/2 - sin / 2: (t, u) = (d a + c b, d b - c a).
            const __m256d tu = _mm256_add_pd(_mm256_mul_pd(d, ab), _mm256_mul_pd(_mm256_xor_pd(c, imSign), ba));
            outK = _mm256_add_pd(gc, tu);
            // (re K - t, -im K + u): the real lanes subtract, the others add.
            outJ = _mm256_addsub_pd(_mm256_xor_pd(f, imSign), tu);
        } else {
            // c = cos, d = -sin: (p, q) = (d a - c b, d b + c a).
            const __m256d sd = _mm256_add_pd(f, gc);
            const __m256d pq = _mm256_addsub_pd(_mm256_mul_pd(d, ab), _mm256_mul_pd(c, ba));
            outK = _mm256_add_pd(sd, pq);
            outJ = _mm256_addsub_pd(_mm256_xor_pd(sd, imSign), pq);
        }
        // The bins first, then the mirrors: where they meet (bin M / 2) the
        // mirror's value stays, as in the pair form.
        // Stored half by half: the mirrors come out reversed without a
        // shuffle, and no store straddles two cache lines (bin k is odd).
        _mm_storeu_pd(dst + 2 * k, _mm256_castpd256_pd128(outK));
        _mm_storeu_pd(dst + 2 * k + 2, _mm256_extractf128_pd(outK, 1));
        _mm_storeu_pd(dst + 2 * (m - k), _mm256_castpd256_pd128(outJ));
        _mm_storeu_pd(dst + 2 * (m - k - 1), _mm256_extractf128_pd(outJ, 1));
    }
}

} // namespace

void realSplitForward_avx(double* data, int32_t halfLength, const double* table)
{
    ZYN_KERNEL_ASSERT(data && table && halfLength >= 16 && (halfLength & (halfLength - 1)) == 0);
    if (halfLength < kTwoLevelSplitBins_avx)
        splitDuos<true>(data, data, halfLength, table);
    else
        fft_sse2::realSplitForward<kTwoLevelSplitBins_avx>(data, halfLength, table);
}

void realSplitInverse_avx(const double* src, double* dst, int32_t halfLength, const double* table)
{
    ZYN_KERNEL_ASSERT(src && dst && table && halfLength >= 16 && (halfLength & (halfLength - 1)) == 0);
    if (halfLength < kTwoLevelSplitBins_avx)
        splitDuos<false>(src, dst, halfLength, table);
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
