/*
 * Works out how many bytes the large-order tables and the work area need, and writes those tables
 * one behind the other while pointing the spec at them. A plan is either two half-length blocks
 * with a combine table, or levels of column passes nested around blocks within the block limit.
 * Sizing and building follow the same recursion separately, so a change to one layout has to be
 * made in both.
 */
#include "Kernels/LargeFftPlanMovbe.h"

#include "Kernels/BitReverseTables.h"
#include "Kernels/FftTwiddlesMovbe.h"

namespace zyn {

namespace {

struct SizeParts
{
    int64_t spec = 0;
    int64_t work = 0;
};

int64_t larger(int64_t a, int64_t b)
{
    return a > b ? a : b;
}

// A level's table reserves one complex value per element; the innermost
// blocks need their twiddles and no work (they are transformed in place).
SizeParts levelSizes(int32_t v)
{
    SizeParts parts;
    if (v > kBlockFftLimit_movbe) {
        // Table bytes add up over the nested levels, while work bytes take the maximum. Each order
        // above the block limit needs a non-zero outer order, or the recursion would not end.
        parts = levelSizes(v - kLargePlanOuterOrder_movbe[v]);
        parts.spec += 16 * (int64_t(1) << v);
        // A chunk order of 9, for instance, asks for 16 * 512 = 8192 bytes.
        parts.work = larger(parts.work, 16 * (int64_t(1) << kLargePlanChunkOrder_movbe[v]));
    } else {
        parts.spec = 16 * (int64_t(1) << v) + 32;
    }
    return parts;
}

// The sums are 64-bit and narrowed here without a check, so totals must stay below 2^31.
void writeParts(const SizeParts& parts, int32_t* specPart, int32_t* initPart, int32_t* workPart)
{
    *specPart = int32_t(parts.spec);
    *initPart = 0;
    *workPart = int32_t(parts.work);
}

} // namespace

void realFftLargeSizesLevel_movbe(int32_t v, int32_t /*depth*/, int32_t* specPart, int32_t* initPart,
                                  int32_t* workPart)
{
    writeParts(levelSizes(v), specPart, initPart, workPart);
}

void realFftLargeSizes_movbe(int32_t L, int32_t* specPart, int32_t* initPart, int32_t* workPart)
{
    SizeParts parts;
    if (kLargePlanOuterOrder_movbe[L] == 0) {
        // Two blocks of half the length, their twiddles and the combine's
        // quarter table; the whole-length swap-pair table.
        parts.spec = 16 * (int64_t(1) << (L - 1)) + 32 + 4 * (int64_t(1) << L) + (int64_t(1) << L) + 32;
        writeParts(parts, specPart, initPart, workPart);
        return;
    }
    // The 257 four-byte swap entries take 1028 bytes; 1056 is the next multiple of 32.
    parts = levelSizes(L);
    // Partner entries, then the 257 entries of the tile's swap list.
    parts.spec += 4 * (int64_t(1) << (L - 2 * kBitReverseTileBits_movbe)) + 1056;
    parts.work = larger(parts.work, kTiledBitReverseWork_movbe);
    writeParts(parts, specPart, initPart, workPart);
}

uint8_t* initLargeFftPlanLevel_movbe(RealFftSpec* spec, int32_t v, const double* sine, int32_t d, int32_t depth,
                                     uint8_t* start)
{
    const int32_t outer = kLargePlanOuterOrder_movbe[v];
    const int32_t chunk = kLargePlanChunkOrder_movbe[v];
    const int32_t r = v - outer;
    uint8_t* q = start;
    // Inner tables are written first: memory holds the block twiddles, then the level tables from
    // the deepest outwards, with depth 0 last.
    if (r <= kBlockFftLimit_movbe) {
        spec->complexTwiddles = reinterpret_cast<const double*>(q);
        q = buildComplexTwiddles_movbe(r, sine, d, reinterpret_cast<double*>(q));
    } else {
        q = initLargeFftPlanLevel_movbe(spec, r, sine, d, depth + 1, q);
    }
    spec->levelTwiddles[depth] = reinterpret_cast<const double*>(q);
    writeTripleLevelTable(v, outer, chunk, sine, d, reinterpret_cast<double*>(q));
    // Steps over the full size that levelSizes reserves for this level, not over what the writer
    // reports.
    q += 16 * (int64_t(1) << v);
    spec->workSize = int32_t(larger(spec->workSize, 16 * (int64_t(1) << chunk)));
    return q;
}

uint8_t* initLargeFftPlan_movbe(RealFftSpec* spec, int32_t L, const double* sine, int32_t d, uint8_t* start)
{
    int32_t* table = reinterpret_cast<int32_t*>(start);
    spec->bitReverseTable = table;
    // Cleared before the levels run, because each one raises it to a maximum; the half-length plan
    // leaves it 0.
    spec->workSize = 0;
    if (kLargePlanOuterOrder_movbe[L] == 0) {
        uint8_t* q = buildBitReverseSwapPairs(L, table);
        spec->complexTwiddles = reinterpret_cast<const double*>(q);
        q = buildComplexTwiddles_movbe(L - 1, sine, d, reinterpret_cast<double*>(q));
        spec->combineTwiddles = reinterpret_cast<const double*>(q);
        return buildCombineTwiddles_movbe(L, sine, d, reinterpret_cast<double*>(q));
    }
    uint8_t* q = buildBitReverseIndexTable(L, kBitReverseTileBits_movbe, table);
    q = initLargeFftPlanLevel_movbe(spec, L, sine, d, 0, q);
    spec->workSize = int32_t(larger(spec->workSize, kTiledBitReverseWork_movbe));
    return q;
}

} // namespace zyn
