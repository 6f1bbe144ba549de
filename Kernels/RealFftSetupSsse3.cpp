/*
 * Joins the SSSE3 constants and table builders to the shared set-up steps, which size the caller's
 * buffers and then chain the tables behind the header, each builder returning where the next table
 * may start.
 */
#include "Kernels/RealFftSetupSsse3.h"

#include "Kernels/BitReverseTables.h"
#include "Kernels/LargeFftPlanSsse3.h"
#include "Kernels/RealFftSetupSteps.h"
#include "Kernels/VectorUtils_ssse3.h"

namespace zyn {

namespace {

struct Ssse3Setup
{
    static constexpr int32_t kHighestOrder = kRealFftHighestOrder;
    static constexpr int32_t kHighestIterativeOrder = kBlockFftLimit_ssse3 + 1;
    // Below this order each split table is given 4 * 2^order bytes, from it 2^(order - 7) + 8192;
    // at order 17 that is 524288 against 9216.
    static constexpr int32_t kTwoLevelSplitOrder = kTwoLevelSplitOrder_ssse3;
    static constexpr bool kIterativeWork = true;
    static constexpr auto clearHeader = zeroFillBytesChecked_ssse3;
    static constexpr auto buildBitReverse = initBitReverseTable;
    static constexpr auto buildComplexTwiddles = buildComplexTwiddles_ssse3;
    static constexpr auto largeSizes = realFftLargeSizes_ssse3;
    static constexpr auto initLargePlan = initLargeFftPlan_ssse3;
    // The inverse table starts at the address this returns, with no further rounding.
    static constexpr auto buildSplitForward = buildSplitTwiddlesForward_ssse3;
    static constexpr auto buildSplitInverse = buildSplitTwiddlesInverse_ssse3;
};

} // namespace

KernelStatus realFftGetBufferSizes_ssse3(int32_t order, int32_t flag, int32_t /*hint*/, int32_t* specSize,
                                         int32_t* initSize, int32_t* workSize)
{
    return realFftBufferSizes<Ssse3Setup>(order, flag, specSize, initSize, workSize);
}

KernelStatus realFftInitSpec_ssse3(void** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                                   uint8_t* initBuf)
{
    return realFftBuildSpec<Ssse3Setup>(spec, order, flag, hint, specMem, initBuf);
}

} // namespace zyn
