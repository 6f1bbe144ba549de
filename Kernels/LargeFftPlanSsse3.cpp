/*
 * Sizes and builds the large-order tables of the SSSE3 class by instantiating the shared plan
 * templates with this class's constants. The struct below is the one link between the two: the
 * templates read the level split, limits and table writers from it and keep no state of their own.
 * What the builders produce is recorded in the spec, as table pointers and a work size.
 */
#include "Kernels/LargeFftPlanSsse3.h"

#include "Kernels/FftTwiddles_sse2.h"
#include "Kernels/LargeFftPlanSteps.h"

namespace zyn {

namespace {

struct Ssse3LargePlan
{
    static constexpr const int32_t* kOuterOrder = kLargePlanOuterOrder_ssse3;
    static constexpr const int32_t* kChunkOrder = kLargePlanChunkOrder_ssse3;
    static constexpr int32_t kBlockFftLimit = kBlockFftLimit_ssse3;
    static constexpr int32_t kTiledBitReverseOrder = kTiledBitReverseOrder_ssse3;
    static constexpr int32_t kBitReverseTileBits = kBitReverseTileBits_ssse3;
    static constexpr int32_t kTiledBitReverseWork = kTiledBitReverseWork_ssse3;
    static constexpr auto buildBlockTwiddles = buildComplexTwiddles_ssse3;
    static constexpr auto writeLevelTable = writePairedLevelTable;
};

} // namespace

void realFftLargeSizesLevel_ssse3(int32_t v, int32_t /*depth*/, int32_t* specPart, int32_t* initPart, int32_t* workPart)
{
    writePairedPlanParts(pairedPlanLevelSizes<Ssse3LargePlan>(v), specPart, initPart, workPart);
}

void realFftLargeSizes_ssse3(int32_t L, int32_t* specPart, int32_t* initPart, int32_t* workPart)
{
    pairedPlanSizes<Ssse3LargePlan>(L, specPart, initPart, workPart);
}

// Here v must lie above the block limit: unlike the size function, the builder splits off the
// outer levels without testing for a plain block first.
uint8_t* initLargeFftPlanLevel_ssse3(RealFftSpec* spec, int32_t v, const double* sine, int32_t d, int32_t depth,
                                     uint8_t* start)
{
    return pairedPlanLevel<Ssse3LargePlan>(spec, v, sine, d, depth, start);
}

uint8_t* initLargeFftPlan_ssse3(RealFftSpec* spec, int32_t L, const double* sine, int32_t d, uint8_t* start)
{
    return pairedPlan<Ssse3LargePlan>(spec, L, sine, d, start);
}

} // namespace zyn
