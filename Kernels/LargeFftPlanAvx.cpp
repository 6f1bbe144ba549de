/*
 * Sizes and builds the AVX class's large-order tables by handing one struct of plan constants and
 * table builders to plan templates. The size functions and the builders are given the same struct,
 * so a changed order reaches both.
 */
#include "Kernels/LargeFftPlanAvx.h"

#include "Kernels/FftTwiddles_sse2.h"
#include "Kernels/LargeFftPlanSteps.h"

namespace zyn {

namespace {

// The column-pass twiddles of one level in the class's four-lane grouping.
double* writeQuadLevelTable(int32_t v, int32_t outerBits, int32_t chunkBits, const double* sine, int32_t d, double* out)
{
    // The 4 has to match the lane count of the passes that read the table, or real and imaginary
    // parts would be mixed up.
    return writeLevelTableInLanes(v, outerBits, chunkBits, sine, d, 4, out);
}

struct AvxLargePlan
{
    // Order 22 has outer order 8 and chunk order 13: 256 blocks of 2^14 elements, joined in chunks
    // of 256 rows by 32 columns. Order 26 leaves 2^18, above the block limit, so it nests a second
    // level.
    static constexpr const int32_t* kOuterOrder = kLargePlanOuterOrder_avx;
    static constexpr const int32_t* kChunkOrder = kLargePlanChunkOrder_avx;
    static constexpr int32_t kBlockFftLimit = kBlockFftLimit_avx;
    static constexpr int32_t kTiledBitReverseOrder = kTiledBitReverseOrder_avx;
    static constexpr int32_t kBitReverseTileBits = kBitReverseTileBits_avx;
    static constexpr int32_t kTiledBitReverseWork = kTiledBitReverseWork_avx;
    static constexpr auto buildBlockTwiddles = buildComplexTwiddles_avx;
    static constexpr auto writeLevelTable = writeQuadLevelTable;
};

} // namespace

void realFftLargeSizesLevel_avx(int32_t v, int32_t /*depth*/, int32_t* specPart, int32_t* initPart, int32_t* workPart)
{
    writePairedPlanParts(pairedPlanLevelSizes<AvxLargePlan>(v), specPart, initPart, workPart);
}

void realFftLargeSizes_avx(int32_t L, int32_t* specPart, int32_t* initPart, int32_t* workPart)
{
    pairedPlanSizes<AvxLargePlan>(L, specPart, initPart, workPart);
}

uint8_t* initLargeFftPlanLevel_avx(RealFftSpec* spec, int32_t v, const double* sine, int32_t d, int32_t depth,
                                   uint8_t* start)
{
    return pairedPlanLevel<AvxLargePlan>(spec, v, sine, d, depth, start);
}

uint8_t* initLargeFftPlan_avx(RealFftSpec* spec, int32_t L, const double* sine, int32_t d, uint8_t* start)
{
    return pairedPlan<AvxLargePlan>(spec, L, sine, d, start);
}

} // namespace zyn
