/*
 * Sizes and builds the tables of the large-order plan for the SSE4.1 class by handing one plan
 * struct to the shared templates of LargeFftPlanSteps.h. The size functions and the builders take
 * the same struct, so the bytes reserved follow the same level split as the tables later laid out.
 * Sizes must be asked for first, since the builders write from start without checking any room.
 */
#include "Kernels/LargeFftPlanSse41.h"

#include "Kernels/FftTwiddles_sse2.h"
#include "Kernels/LargeFftPlanSteps.h"

namespace zyn {

namespace {

struct Sse41LargePlan
{
    static constexpr const int32_t* kOuterOrder = kLargePlanOuterOrder_sse41;
    static constexpr const int32_t* kChunkOrder = kLargePlanChunkOrder_sse41;
    static constexpr int32_t kBlockFftLimit = kBlockFftLimit_sse41;
    static constexpr int32_t kTiledBitReverseOrder = kTiledBitReverseOrder_sse41;
    static constexpr int32_t kBitReverseTileBits = kBitReverseTileBits_sse41;
    static constexpr int32_t kTiledBitReverseWork = kTiledBitReverseWork_sse41;
    static constexpr auto buildBlockTwiddles = buildComplexTwiddles_ssse3;
    static constexpr auto writeLevelTable = writePairedLevelTable;
};

} // namespace

// The depth is ignored because a level's size follows from v alone; a v within the block limit
// yields just the innermost block's share.
void realFftLargeSizesLevel_sse41(int32_t v, int32_t /*depth*/, int32_t* specPart, int32_t* initPart, int32_t* workPart)
{
    writePairedPlanParts(pairedPlanLevelSizes<Sse41LargePlan>(v), specPart, initPart, workPart);
}

void realFftLargeSizes_sse41(int32_t L, int32_t* specPart, int32_t* initPart, int32_t* workPart)
{
    pairedPlanSizes<Sse41LargePlan>(L, specPart, initPart, workPart);
}

uint8_t* initLargeFftPlanLevel_sse41(RealFftSpec* spec, int32_t v, const double* sine, int32_t d, int32_t depth,
                                     uint8_t* start)
{
    return pairedPlanLevel<Sse41LargePlan>(spec, v, sine, d, depth, start);
}

uint8_t* initLargeFftPlan_sse41(RealFftSpec* spec, int32_t L, const double* sine, int32_t d, uint8_t* start)
{
    return pairedPlan<Sse41LargePlan>(spec, L, sine, d, start);
}

} // namespace zyn
