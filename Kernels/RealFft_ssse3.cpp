/*
 * Binds the shared real FFT driver and split templates to the SSSE3 transforms. The public
 * transforms select a direction and pass Ssse3Class, whose members name the functions to run; the
 * split functions fix the bin count at which the table layout changes. That threshold has to agree
 * with the code that builds the tables, as the split reads them by it alone.
 */
#include "Kernels/RealFft_ssse3.h"

#include "Kernels/ComplexFft_ssse3.h"
#include "Kernels/KernelDispatch.h"
#include "Kernels/LargeFft_ssse3.h"
#include "Kernels/LargeFftPlanSsse3.h"
#include "Kernels/RealFftDriver_sse2.h"
#include "Kernels/RealSplitPairs_sse2.h"
#include "Kernels/VectorUtils_sse2.h"
#include "Kernels/VectorUtils_ssse3.h"

namespace zyn {

namespace {

// From this many complex bins (real order 17) the split tables are two-level.
constexpr int64_t kTwoLevelSplitBins = 65536;

// The complex passes, splits and scaling are this class's own, while the work memory functions are
// the baseline ones.
struct Ssse3Class
{
    static constexpr int32_t kForwardRow = kCodeletRowForward_ssse3;
    static constexpr int32_t kInverseRow = kCodeletRowInverse_ssse3;
    static constexpr int32_t kHighestIterativeOrder = kBlockFftLimit_ssse3 + 1;
    // Read only by the order check that a release build asserts away.
    [[maybe_unused]] static constexpr int32_t kHighestOrder = kRealFftHighestOrder;
    static constexpr auto allocateWork = fftWorkAlloc_sse2;
    static constexpr auto releaseWork = fftWorkFree_sse2;
    static constexpr auto complexForward = complexFftForward_ssse3;
    static constexpr auto complexInverse = complexFftInverse_ssse3;
    static constexpr auto largeForward = complexFftLargeForward_ssse3;
    static constexpr auto largeInverse = complexFftLargeInverse_ssse3;
    static constexpr auto splitForward = realSplitForward_ssse3;
    static constexpr auto splitInverse = realSplitInverse_ssse3;
    static constexpr auto scale = scaleVector_ssse3;
};

} // namespace

void realSplitForward_ssse3(double* data, int32_t halfLength, const double* table)
{
    // The single-level table holds two cosine terms and then two sine terms for each bin pair, so
    // a table ordered bin by bin does not fit here. At 65536 bins the two-level walk starts, with
    // 64 coarse blocks of 512 bins.
    ZYN_KERNEL_ASSERT(data && table && halfLength >= 32 && (halfLength & (halfLength - 1)) == 0);
    fft_sse2::realSplitForward<kTwoLevelSplitBins>(data, halfLength, table);
}

void realSplitInverse_ssse3(const double* src, double* dst, int32_t halfLength, const double* table)
{
    // Fills bins 1 to M - 1 with twice Z. Element 0 of dst is not touched and has to be set
    // separately.
    ZYN_KERNEL_ASSERT(src && dst && table && halfLength >= 32 && (halfLength & (halfLength - 1)) == 0);
    fft_sse2::realSplitInverse<kTwoLevelSplitBins>(src, dst, halfLength, table);
}

KernelStatus realFftForward_ssse3(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return realFftDriver<Ssse3Class, true>(src, dst, spec, work);
}

KernelStatus realFftInverse_ssse3(const double* src, double* dst, const void* spec, uint8_t* work)
{
    return realFftDriver<Ssse3Class, false>(src, dst, spec, work);
}

KernelStatus realFftForwardInPlace_ssse3(double* data, const void* spec, uint8_t* work)
{
    return realFftForward_ssse3(data, data, spec, work);
}

KernelStatus realFftInverseInPlace_ssse3(double* data, const void* spec, uint8_t* work)
{
    return realFftInverse_ssse3(data, data, spec, work);
}

} // namespace zyn
