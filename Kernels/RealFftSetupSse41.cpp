/*
 * Runs the shared size query and spec build with the SSE4.1 bounds and builders, the complex
 * twiddles coming from the SSSE3 builder; the query's sizes must be allocated before the build
 * writes its tables.
 */
#include "Kernels/RealFftSetupSse41.h"

#include "Kernels/BitReverseTables.h"
#include "Kernels/LargeFftPlanSse41.h"
#include "Kernels/RealFftSetupSteps.h"
#include "Kernels/VectorUtils_sse41.h"

namespace zyn {

namespace {

struct Sse41Setup
{
    static constexpr int32_t kHighestOrder = kRealFftHighestOrder;
    static constexpr int32_t kHighestIterativeOrder = kBlockFftLimit_sse41 + 1;
    static constexpr int32_t kTwoLevelSplitOrder = kTwoLevelSplitOrder_sse41;
    static constexpr bool kIterativeWork = true;
    // Leaves the table pointers null until a step sets them, so the driver's assertions can catch
    // a missing table.
    static constexpr auto clearHeader = zeroFillBytesChecked_sse41;
    static constexpr auto buildBitReverse = initBitReverseTable;
    static constexpr auto buildComplexTwiddles = buildComplexTwiddles_ssse3;
    static constexpr auto largeSizes = realFftLargeSizes_sse41;
    static constexpr auto initLargePlan = initLargeFftPlan_sse41;
    static constexpr auto buildSplitForward = buildSplitTwiddlesForward_sse41;
    static constexpr auto buildSplitInverse = buildSplitTwiddlesInverse_sse41;
};

} // namespace

KernelStatus realFftGetBufferSizes_sse41(int32_t order, int32_t flag, int32_t /*hint*/, int32_t* specSize,
                                         int32_t* initSize, int32_t* workSize)
{
    return realFftBufferSizes<Sse41Setup>(order, flag, specSize, initSize, workSize);
}

// A refused flag is found only after the header is cleared: specId stays 0 and the caller's spec
// pointer is not written.
KernelStatus realFftInitSpec_sse41(void** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                                   uint8_t* initBuf)
{
    return realFftBuildSpec<Sse41Setup>(spec, order, flag, hint, specMem, initBuf);
}

} // namespace zyn
