#include "Kernels/RealFft_avx.h"

#include "Kernels/ComplexFft_avx.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/LargeFftPlanAvx.h"
#include "Kernels/LargeFft_avx.h"
#include "Kernels/RealFftDriver_sse2.h"
#include "Kernels/RealSplitPairs_sse2.h"
#include "Kernels/VectorUtils_avx.h"
#include "Kernels/VectorUtils_sse2.h"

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

} // namespace

void realSplitForward_avx(double* data, int32_t halfLength, const double* table)
{
    ZYN_KERNEL_ASSERT(data && table && halfLength >= 16 && (halfLength & (halfLength - 1)) == 0);
    fft_sse2::realSplitForward<kTwoLevelSplitBins_avx>(data, halfLength, table);
}

void realSplitInverse_avx(const double* src, double* dst, int32_t halfLength, const double* table)
{
    ZYN_KERNEL_ASSERT(src && dst && table && halfLength >= 16 && (halfLength & (halfLength - 1)) == 0);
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
