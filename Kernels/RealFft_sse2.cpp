/*
 * Provides the baseline real FFT entry points, which add no arithmetic of their own. The
 * transforms pass BaselineClass to the shared realFftDriver, with a template flag for the
 * direction. The split functions hand over to the pair-form templates with this class's two-level
 * threshold, and they are also members of BaselineClass, so a direct caller and the driver's class
 * run the same split.
 */
#include "Kernels/RealFft_sse2.h"

#include "Kernels/ComplexFft_sse2.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/LargeFft_sse2.h"
#include "Kernels/RealFftDriver_sse2.h"
#include "Kernels/RealSplitPairs_sse2.h"
#include "Kernels/VectorUtils_sse2.h"

namespace zyn {

namespace {

// From this many complex bins the split tables are two-level.
constexpr int64_t kTwoLevelSplitBins = 131072;

struct BaselineClass
{
    static constexpr int32_t kForwardRow = kCodeletRowForward_sse2;
    static constexpr int32_t kInverseRow = kCodeletRowInverse_sse2;
    static constexpr int32_t kHighestIterativeOrder = 15;
    // Read only by the order check that a release build asserts away.
    [[maybe_unused]] static constexpr int32_t kHighestOrder = kRealFftHighestOrder;
    // The two work functions form a pair: memory obtained from the first has to go back through
    // the second.
    static constexpr auto allocateWork = fftWorkAlloc_sse2;
    static constexpr auto releaseWork = fftWorkFree_sse2;
    static constexpr auto complexForward = complexFftForward_sse2;
    static constexpr auto complexInverse = complexFftInverse_sse2;
    static constexpr auto largeForward = complexFftLargeForward_sse2;
    static constexpr auto largeInverse = complexFftLargeInverse_sse2;
    static constexpr auto splitForward = realSplitForward_sse2;
    static constexpr auto splitInverse = realSplitInverse_sse2;
    static constexpr auto scale = scaleVector_sse2;
};

} // namespace

void realSplitForward_sse2(double* data, int32_t halfLength, const double* table)
{
    // At M = 131072 the template walks M / 1024 = 128 coarse blocks of 512 bins, which covers bins
    // 1 to M / 2. Its table loads are aligned ones, so table must lie on a 16-byte boundary; data
    // need not.
    fft_sse2::realSplitForward<kTwoLevelSplitBins>(data, halfLength, table);
}

void realSplitInverse_sse2(const double* src, double* dst, int32_t halfLength, const double* table)
{
    fft_sse2::realSplitInverse<kTwoLevelSplitBins>(src, dst, halfLength, table);
}

KernelStatus realFftForward_sse2(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return realFftDriver<BaselineClass, true>(src, dst, spec, work);
}

KernelStatus realFftInverse_sse2(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return realFftDriver<BaselineClass, false>(src, dst, spec, work);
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
