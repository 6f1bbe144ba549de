/*
 * Binds the AVX order bounds and table builders to the shared set-up steps; the size query and the
 * spec build read the same struct, so the bytes reported and the tables laid out follow the same
 * bounds.
 */
#include "Kernels/RealFftSetupAvx.h"

#include "Kernels/BitReverseTables.h"
#include "Kernels/LargeFftPlanAvx.h"
#include "Kernels/RealFftSetupSteps.h"
#include "Kernels/VectorUtils_avx.h"

namespace zyn {

namespace {

struct AvxSetup
{
    // Orders 0 to 4 set the header alone, 5 to 7 add the split tables; the AVX driver's codelet
    // bounds must match, since it reads the split tables from order 5.
    static constexpr int32_t kHeaderOnlyOrder = 4;
    static constexpr int32_t kSplitOnlyOrder = 7;
    static constexpr int32_t kHighestOrder = kRealFftHighestOrder;
    // The block limit counts complex orders, and the complex transform has half the real length,
    // hence one more.
    static constexpr int32_t kHighestIterativeOrder = kBlockFftLimit_avx + 1;
    static constexpr int32_t kTwoLevelSplitOrder = kTwoLevelSplitOrder_avx;
    static constexpr bool kIterativeWork = true;
    static constexpr auto clearHeader = zeroFillBytesChecked_avx;
    static constexpr auto buildBitReverse = initBitReverseTable;
    static constexpr auto buildComplexTwiddles = buildComplexTwiddles_avx;
    static constexpr auto largeSizes = realFftLargeSizes_avx;
    static constexpr auto initLargePlan = initLargeFftPlan_avx;
    static constexpr auto buildSplitForward = buildSplitTwiddlesForward_avx;
    static constexpr auto buildSplitInverse = buildSplitTwiddlesInverse_avx;
};

} // namespace

KernelStatus realFftGetBufferSizes_avx(int32_t order, int32_t flag, int32_t /*hint*/, int32_t* specSize,
                                       int32_t* initSize, int32_t* workSize)
{
    return realFftBufferSizes<AvxSetup>(order, flag, specSize, initSize, workSize);
}

KernelStatus realFftInitSpec_avx(void** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                                 uint8_t* initBuf)
{
    return realFftBuildSpec<AvxSetup>(spec, order, flag, hint, specMem, initBuf);
}

} // namespace zyn
