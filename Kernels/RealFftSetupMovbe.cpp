/*
 * Supplies the MOVBE class's bounds and builders to the shared size query and spec build, with the
 * default codelet bounds: header alone up to order 5, split tables alone at order 6.
 */
#include "Kernels/RealFftSetupMovbe.h"

#include "Kernels/BitReverseTables.h"
#include "Kernels/FftTwiddlesMovbe.h"
#include "Kernels/LargeFftPlanMovbe.h"
#include "Kernels/RealFftSetupSteps.h"
#include "Kernels/VectorUtils_movbe.h"

namespace zyn {

namespace {

struct MovbeSetup
{
    // The query refuses orders above 30 at once, but one between this bound and 30 only after its
    // pointer and flag checks.
    static constexpr int32_t kHighestOrder = kRealFftHighestOrder_movbe;
    static constexpr int32_t kHighestIterativeOrder = kBlockFftLimit_movbe + 1;
    static constexpr int32_t kTwoLevelSplitOrder = kTwoLevelSplitOrder_movbe;
    // The whole transform runs in place after a separate permutation.
    static constexpr bool kIterativeWork = false;
    static constexpr auto clearHeader = zeroFillBytesChecked_movbe;
    // The swap-pair table of the whole length.
    static constexpr auto buildBitReverse = buildBitReverseSwapPairs;
    // Writes from the address the swap-pair builder returns; both tables must fit the 17 * 2^L +
    // 64 bytes the query reserves for them, 1152 at L = 6.
    static constexpr auto buildComplexTwiddles = buildComplexTwiddles_movbe;
    static constexpr auto largeSizes = realFftLargeSizes_movbe;
    static constexpr auto initLargePlan = initLargeFftPlan_movbe;
    static constexpr auto buildSplitForward = buildSplitTwiddlesForward_movbe;
    static constexpr auto buildSplitInverse = buildSplitTwiddlesInverse_movbe;
};

} // namespace

// The hint changes no size.
KernelStatus realFftGetBufferSizes_movbe(int32_t order, int32_t flag, int32_t /*hint*/, int32_t* specSize,
                                         int32_t* initSize, int32_t* workSize)
{
    return realFftBufferSizes<MovbeSetup>(order, flag, specSize, initSize, workSize);
}

KernelStatus realFftInitSpec_movbe(void** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                                   uint8_t* initBuf)
{
    return realFftBuildSpec<MovbeSetup>(spec, order, flag, hint, specMem, initBuf);
}

} // namespace zyn
