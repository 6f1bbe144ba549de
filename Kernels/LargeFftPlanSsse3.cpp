#include "Kernels/LargeFftPlanSsse3.h"

#include "Kernels/BitReverseTables.h"
#include "Kernels/FftTwiddles_sse2.h"
#include "Kernels/LargeFftPlan_sse2.h"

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

// A level's table reserves half a complex value per element; the innermost
// block its twiddles and, when it is not 16-byte aligned, its own length of
// work.
SizeParts levelSizes(int32_t v)
{
    SizeParts parts;
    if (v > kBlockFftLimit_ssse3) {
        parts = levelSizes(v - kLargePlanOuterOrder_ssse3[v]);
        parts.spec += 8 * (int64_t(1) << v);
        parts.work = larger(parts.work, 16 * (int64_t(1) << kLargePlanChunkOrder_ssse3[v]));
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

void realFftLargeSizesLevel_ssse3(int32_t v, int32_t /*depth*/, int32_t* specPart, int32_t* initPart,
                                  int32_t* workPart)
{
    writeParts(levelSizes(v), specPart, initPart, workPart);
}

void realFftLargeSizes_ssse3(int32_t L, int32_t* specPart, int32_t* initPart, int32_t* workPart)
{
    SizeParts parts = levelSizes(L);
    if (L < kTiledBitReverseOrder_ssse3) {
        parts.spec += (int64_t(1) << L) + 32;
    } else {
        // Partner entries, then the 257 entries of the tile's swap list.
        parts.spec += 4 * (int64_t(1) << (L - 2 * kBitReverseTileBits_ssse3)) + 1056;
        parts.work = larger(parts.work, kTiledBitReverseWork_ssse3);
    }
    writeParts(parts, specPart, initPart, workPart);
}

uint8_t* initLargeFftPlanLevel_ssse3(RealFftSpec* spec, int32_t v, const double* sine, int32_t d, int32_t depth,
                                     uint8_t* start)
{
    const int32_t outer = kLargePlanOuterOrder_ssse3[v];
    const int32_t chunk = kLargePlanChunkOrder_ssse3[v];
    const int32_t r = v - outer;
    uint8_t* q = start;
    if (r <= kBlockFftLimit_ssse3) {
        spec->complexTwiddles = reinterpret_cast<const double*>(q);
        q = buildComplexTwiddles_ssse3(r, sine, d, reinterpret_cast<double*>(q));
        spec->workSize = 16 * (int32_t(1) << r);
    } else {
        q = initLargeFftPlanLevel_ssse3(spec, r, sine, d, depth + 1, q);
    }
    spec->levelTwiddles[depth] = reinterpret_cast<const double*>(q);
    writePairedLevelTable(v, outer, chunk, sine, d, reinterpret_cast<double*>(q));
    q += 8 * (int64_t(1) << v);
    spec->workSize = int32_t(larger(spec->workSize, 16 * (int64_t(1) << chunk)));
    return q;
}

uint8_t* initLargeFftPlan_ssse3(RealFftSpec* spec, int32_t L, const double* sine, int32_t d, uint8_t* start)
{
    int32_t* table = reinterpret_cast<int32_t*>(start);
    spec->bitReverseTable = table;
    uint8_t* q = L < kTiledBitReverseOrder_ssse3 ? initBitReverseTable(L, table)
                                                 : buildBitReverseIndexTable(L, kBitReverseTileBits_ssse3, table);
    q = initLargeFftPlanLevel_ssse3(spec, L, sine, d, 0, q);
    if (L >= kTiledBitReverseOrder_ssse3)
        spec->workSize = int32_t(larger(spec->workSize, kTiledBitReverseWork_ssse3));
    return q;
}

} // namespace zyn
