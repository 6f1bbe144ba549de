#include "Kernels/LargeFftPlanAvx.h"

#include "Kernels/FftTwiddles_sse2.h"
#include "Kernels/LargeFftPlanSteps.h"

namespace zyn {

namespace {

// The column-pass twiddles of one level in the class's four-lane grouping:
// the values and order of writePairedLevelTable (LargeFftPlan_sse2.h), four
// positions per group, each power as four cosines and then four negated
// sines.
double* writeQuadLevelTable(int32_t v, int32_t outerBits, int32_t chunkBits, const double* sine, int32_t d, double* out)
{
    constexpr int64_t kLanes = 4;
    const int64_t g = int64_t(1) << (v - outerBits);
    const int64_t width = int64_t(1) << (chunkBits - outerBits);
    for (int64_t c0 = 0; c0 < g; c0 += width) {
        int32_t done = 0;
        int64_t spans = 1;
        while (done < outerBits) {
            const int32_t rest = outerBits - done;
            const int32_t bits = (rest == 2 || rest == 4 || rest == 6) ? 2 : 3;
            const int64_t radix = int64_t(1) << bits;
            const int64_t period = g * spans * radix;
            const bool lastHalf = done + bits == outerBits && radix == 4 && spans > 1;
            const int64_t rows = lastHalf ? spans / 2 : spans;
            const int64_t powers = lastHalf ? 2 : radix - 1;
            for (int64_t u = 0; u < rows; ++u) {
                for (int64_t c = c0; c < c0 + width; c += kLanes) {
                    const int64_t f = c + u * g;
                    for (int64_t p = 1; p <= powers; ++p) {
                        for (int64_t l = 0; l < kLanes; ++l) {
                            const TwiddleAngle w = sineTableAngle(sine, d, p * (f + l), period);
                            out[l] = w.c;
                            out[kLanes + l] = -w.s;
                        }
                        out += 2 * kLanes;
                    }
                }
            }
            done += bits;
            spans *= radix;
        }
    }
    return out;
}

struct AvxLargePlan
{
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
