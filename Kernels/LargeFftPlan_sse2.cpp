/*
 * Plans the large complex orders for the SSE2 class: it splits an order into levels, adds up the
 * memory they need and writes their tables. Sizing and building walk the same recursion, down to a
 * block the iterative transform can take and then back out, so a change to one must be matched in
 * the other. In memory the bit-reversal table comes first, then the block twiddles, then the level
 * tables from the innermost outwards.
 */
#include "Kernels/LargeFftPlan_sse2.h"

#include "Kernels/BitReverseTables.h"
#include "Kernels/FftTwiddles_sse2.h"

#include <algorithm>

namespace zyn {

namespace {

// Indexed by v - 15, one row per order. Up to 22 one level reaches a block of at most 2^14; from
// 23 on the remainder needs a second level, as in 27 - 8 = 19, then 19 - 6 = 13.
constexpr LargeFftLevel kPlan[] = {
    {4, 8},  // 15
    {4, 10}, // 16
    {4, 10}, // 17
    {4, 10}, // 18
    {6, 13}, // 19
    {6, 13}, // 20
    {8, 14}, // 21
    {8, 14}, // 22
    {8, 14}, // 23
    {8, 14}, // 24
    {8, 14}, // 25
    {8, 14}, // 26
    {8, 14}, // 27
};

struct SizeParts
{
    int64_t spec = 0;
    int64_t work = 0;
};

// Table bytes add up over the levels, while work is the largest single need because the levels
// share one area. For v = 15 the block of 2^11 takes 32800 bytes and the level 262144, together
// 294944; work stays at the block's 32768.
SizeParts levelSizes(int32_t v)
{
    SizeParts parts;
    if (v > kBlockFftLimit_sse2) {
        const LargeFftLevel level = largeFftLevel_sse2(v);
        parts = levelSizes(v - level.n);
        parts.spec += 8 * (int64_t(1) << v);
        parts.work = std::max(parts.work, 16 * (int64_t(1) << level.B));
    } else {
        parts.spec = 16 * (int64_t(1) << v) + 32;
        parts.work = 16 * (int64_t(1) << v);
    }
    return parts;
}

void writeParts(const SizeParts& parts, int32_t* specPart, int32_t* initPart, int32_t* workPart)
{
    *specPart = int32_t(parts.spec);
    *initPart = 0;
    *workPart = int32_t(parts.work);
}

} // namespace

double* writeLevelTableInLanes(int32_t v, int32_t outerBits, int32_t chunkBits, const double* sine, int32_t d,
                               int32_t lanes, double* out)
{
    const int64_t g = int64_t(1) << (v - outerBits);
    const int64_t m = int64_t(1) << (chunkBits - outerBits);
    // The innermost loops step by lanes, so lanes must divide m, the columns of one chunk.
    for (int64_t q = 0; q < g; q += m) {
        int32_t done = 0;
        int64_t u = 1;
        while (done < outerBits) {
            const int32_t rest = outerBits - done;
            // Splits 4 bits into radices 4, 4, then 6 into 4, 4, 4 and 8 into 8, 8, 4: an 8 leaves
            // 5, which is not in the list, and then 2.
            const int32_t bits = (rest == 2 || rest == 4 || rest == 6) ? 2 : 3;
            const int64_t r = int64_t(1) << bits;
            const int64_t S = g * u * r;
            const bool halfPass = done + bits == outerBits && r == 4 && u > 1;
            const int64_t positions = halfPass ? u / 2 : u;
            const int64_t slots = halfPass ? 2 : r - 1;
            for (int64_t p = 0; p < positions; ++p) {
                for (int64_t c = q; c < q + m; c += lanes) {
                    // Index of the element within its sub-transform of g * u values; slot s turns
                    // by s times this index out of S steps.
                    const int64_t f = c + p * g;
                    for (int64_t s = 1; s <= slots; ++s) {
                        for (int32_t l = 0; l < lanes; ++l) {
                            const TwiddleAngle w = sineTableAngle(sine, d, s * (f + l), S);
                            out[l] = w.c;
                            out[lanes + l] = 0.0 - w.s;
                        }
                        out += 2 * lanes;
                    }
                }
            }
            done += bits;
            u *= r;
        }
    }
    return out;
}

double* writePairedLevelTable(int32_t v, int32_t outerBits, int32_t chunkBits, const double* sine, int32_t d,
                              double* out)
{
    return writeLevelTableInLanes(v, outerBits, chunkBits, sine, d, 2, out);
}

LargeFftLevel largeFftLevel_sse2(int32_t v)
{
    return kPlan[v - kLargeFftLowestExponent_sse2];
}

void realFftLargeSizesLevel_sse2(int32_t v, int32_t /*depth*/, int32_t* specPart, int32_t* initPart,
                                 int32_t* workPart)
{
    writeParts(levelSizes(v), specPart, initPart, workPart);
}

void realFftLargeSizes_sse2(int32_t L, int32_t* specPart, int32_t* initPart, int32_t* workPart)
{
    SizeParts parts = levelSizes(L);
    if (L < kTiledBitReverseExponent_sse2) {
        parts.spec += (int64_t(1) << L) + 32;
    } else {
        // One 4-byte entry for each 64 x 64 tile, 2^(L - 12) of them, plus a fixed part.
        parts.spec += 4 * (int64_t(1) << (L - 12)) + 4128;
        parts.work = std::max<int64_t>(parts.work, kTiledBitReverseWork_sse2);
    }
    writeParts(parts, specPart, initPart, workPart);
}

uint8_t* initLargeFftPlanLevel_sse2(RealFftSpec* spec, int32_t v, const double* sine, int32_t d, int32_t depth,
                                    uint8_t* start)
{
    const LargeFftLevel level = largeFftLevel_sse2(v);
    const int32_t r = v - level.n;
    uint8_t* q = start;
    if (r <= kBlockFftLimit_sse2) {
        spec->complexTwiddles = reinterpret_cast<const double*>(q);
        q = buildComplexTwiddles_sse2(r, sine, d, reinterpret_cast<double*>(q));
        spec->workSize = 16 * (int32_t(1) << r);
    } else {
        // The nested level writes its tables first and sets workSize, which the lines below then
        // raise if this level's chunk needs more.
        q = initLargeFftPlanLevel_sse2(spec, r, sine, d, depth + 1, q);
    }
    spec->levelTwiddles[depth] = reinterpret_cast<const double*>(q);
    writePairedLevelTable(v, level.n, level.B, sine, d, reinterpret_cast<double*>(q));
    // Advances by the reserved size, not by the writer's return value: the halved last pass leaves
    // the table g complex values short of it. With v = 15 that is 229376 bytes used of 262144.
    q += 16 * (int64_t(1) << (v - 1));
    spec->workSize = std::max(spec->workSize, 16 * (int32_t(1) << level.B));
    return q;
}

uint8_t* initLargeFftPlan_sse2(RealFftSpec* spec, int32_t L, const double* sine, int32_t d, uint8_t* start)
{
    int32_t* table = reinterpret_cast<int32_t*>(start);
    spec->bitReverseTable = table;
    uint8_t* q = L < kTiledBitReverseExponent_sse2
                     ? initBitReverseTable(L, table)
                     : buildBitReverseIndexTable(L, kBitReverseTileExponent_sse2, table);
    q = initLargeFftPlanLevel_sse2(spec, L, sine, d, 0, q);
    if (L >= kTiledBitReverseExponent_sse2)
        spec->workSize = std::max(spec->workSize, kTiledBitReverseWork_sse2);
    return q;
}

} // namespace zyn
