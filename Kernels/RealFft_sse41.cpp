/*
 * Binds the shared real FFT driver and split templates to the SSE4.1 transforms. Sse41Class
 * gathers the codelet rows, order limits and functions as compile-time constants, and the forward
 * and inverse entry points differ just in the flag they pass beside it. The in-place forms hand
 * the same array over as source and destination.
 */
#include "Kernels/RealFft_sse41.h"

#include "Kernels/ComplexFft_sse41.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/LargeFftPlanSse41.h"
#include "Kernels/LargeFft_sse41.h"
#include "Kernels/RealFftDriver_sse2.h"
#include "Kernels/RealSplitPairs_sse2.h"
#include "Kernels/VectorUtils_sse2.h"
#include "Kernels/VectorUtils_sse41.h"

namespace zyn {

namespace {

// From this many complex bins (real order 19) the split tables are two-level.
constexpr int64_t kTwoLevelSplitBins_sse41 = 262144;

// The middle orders run this class's own whole transform on the pass plan and
// twiddle table it shares with the SSSE3 class.
struct Sse41Class
{
    static constexpr int32_t kForwardRow = kCodeletRowForward_sse41;
    static constexpr int32_t kInverseRow = kCodeletRowInverse_sse41;
    // The + 1 turns a limit on the complex order into one on the real order, since 2^order doubles
    // form 2^(order - 1) complex elements.
    static constexpr int32_t kHighestIterativeOrder = kBlockFftLimit_sse41 + 1;
    // Read only by the order check that a release build asserts away.
    [[maybe_unused]] static constexpr int32_t kHighestOrder = kRealFftHighestOrder;
    // Work memory uses the baseline pair, so both members have to change together.
    static constexpr auto allocateWork = fftWorkAlloc_sse2;
    static constexpr auto releaseWork = fftWorkFree_sse2;
    static constexpr auto complexForward = complexFftForward_sse41;
    static constexpr auto complexInverse = complexFftInverse_sse41;
    static constexpr auto largeForward = complexFftLargeForward_sse41;
    static constexpr auto largeInverse = complexFftLargeInverse_sse41;
    static constexpr auto splitForward = realSplitForward_sse41;
    static constexpr auto splitInverse = realSplitInverse_sse41;
    static constexpr auto scale = scaleVector_sse41;
};

} // namespace

void realSplitForward_sse41(double* data, int32_t halfLength, const double* table)
{
    // The single-level loop takes four bins per step up to M / 2: M = 32 gives k = 1, 5, 9, 13 and
    // ends exactly on the middle bin 16.
    ZYN_KERNEL_ASSERT(data && table && halfLength >= 32 && (halfLength & (halfLength - 1)) == 0);
    fft_sse2::realSplitForward<kTwoLevelSplitBins_sse41>(data, halfLength, table);
}

void realSplitInverse_sse41(const double* src, double* dst, int32_t halfLength, const double* table)
{
    // src and dst may be equal, because each step loads its bins and their mirrors before it
    // stores them.
    ZYN_KERNEL_ASSERT(src && dst && table && halfLength >= 32 && (halfLength & (halfLength - 1)) == 0);
    fft_sse2::realSplitInverse<kTwoLevelSplitBins_sse41>(src, dst, halfLength, table);
}

KernelStatus realFftForward_sse41(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return realFftDriver<Sse41Class, true>(src, dst, spec, work);
}

KernelStatus realFftInverse_sse41(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return realFftDriver<Sse41Class, false>(src, dst, spec, work);
}

KernelStatus realFftForwardInPlace_sse41(double* data, const void* spec, uint8_t* work)
{
    return realFftForward_sse41(data, data, spec, work);
}

KernelStatus realFftInverseInPlace_sse41(double* data, const void* spec, uint8_t* work)
{
    return realFftInverse_sse41(data, data, spec, work);
}

} // namespace zyn
