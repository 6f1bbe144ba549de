/*
 * Feeds the SSE2 bounds and builders to the shared size query and spec build, so both choose
 * between codelet, whole and large-order tables alike.
 */
#include "Kernels/RealFftSetup_sse2.h"

#include "Kernels/BitReverseTables.h"
#include "Kernels/LargeFftPlan_sse2.h"
#include "Kernels/RealFftSetupSteps.h"
#include "Kernels/VectorUtils_sse2.h"

namespace zyn {

namespace {

struct BaselineSetup
{
    static constexpr int32_t kHighestOrder = kRealFftHighestOrder;
    // Order 15 is 16384 complex points: 262144 bytes of work in the spec, 262176 from the query
    // with alignment slack. Order 16 takes the large plan.
    static constexpr int32_t kHighestIterativeOrder = 15;
    static constexpr int32_t kTwoLevelSplitOrder = kTwoLevelSplitOrder_sse2;
    static constexpr bool kIterativeWork = true;
    static constexpr auto clearHeader = zeroFillBytesChecked_sse2;
    static constexpr auto buildBitReverse = initBitReverseTable;
    static constexpr auto buildComplexTwiddles = buildComplexTwiddles_sse2;
    static constexpr auto largeSizes = realFftLargeSizes_sse2;
    static constexpr auto initLargePlan = initLargeFftPlan_sse2;
    static constexpr auto buildSplitForward = buildSplitTwiddlesForward_sse2;
    static constexpr auto buildSplitInverse = buildSplitTwiddlesInverse_sse2;
};

} // namespace

KernelStatus realFftGetBufferSizes_sse2(int32_t order, int32_t flag, int32_t /*hint*/, int32_t* specSize,
                                        int32_t* initSize, int32_t* workSize)
{
    return realFftBufferSizes<BaselineSetup>(order, flag, specSize, initSize, workSize);
}

// The spec returned is specMem rounded up to 32 bytes, and it holds pointers into that memory, so
// the block must not be moved or copied elsewhere.
KernelStatus realFftInitSpec_sse2(void** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                                  uint8_t* initBuf)
{
    return realFftBuildSpec<BaselineSetup>(spec, order, flag, hint, specMem, initBuf);
}

} // namespace zyn
