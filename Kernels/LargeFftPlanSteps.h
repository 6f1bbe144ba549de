#pragma once

// The sizes and tables of the large-order plan of the classes whose levels
// are joined by split-block column passes over a 32 x 32-tiled bit reversal
// (the SSSE3, SSE4.1 and AVX classes), parameterised by the class's plan: a
// struct of
//   kOuterOrder[v], kChunkOrder[v]     the plan by complex order
//   kBlockFftLimit, kTiledBitReverseOrder, kBitReverseTileBits, kTiledBitReverseWork
//   buildBlockTwiddles(k, sine, d, dst) the iterative transform's table
//   writeLevelTable(v, outer, chunk, sine, d, dst) a level's column-pass
//                                       twiddles in the class's split grouping
// Internal linkage: each class's plan file compiles its own copy.

#include "Kernels/BitReverseTables.h"
#include "Kernels/LargeFftPlan_sse2.h"
#include "Kernels/KernelAssert.h"
#include "Kernels/RealFftSpec.h"

#include <cstdint>

namespace zyn {
namespace {

struct PairedPlanSizeParts
{
    int64_t spec = 0;
    int64_t work = 0;
};

inline int64_t pairedPlanLarger(int64_t a, int64_t b)
{
    return a > b ? a : b;
}

// A level's table reserves half a complex value per element; the innermost
// block its twiddles and, when it is not 16-byte aligned, its own length of
// work.
template <class Plan>
PairedPlanSizeParts pairedPlanLevelSizes(int32_t v)
{
    PairedPlanSizeParts parts;
    if (v > Plan::kBlockFftLimit) {
        parts = pairedPlanLevelSizes<Plan>(v - Plan::kOuterOrder[v]);
        parts.spec += 8 * (int64_t(1) << v);
        parts.work = pairedPlanLarger(parts.work, 16 * (int64_t(1) << Plan::kChunkOrder[v]));
    } else {
        parts.spec = 16 * (int64_t(1) << v) + 32;
        parts.work = 16 * (int64_t(1) << v);
    }
    return parts;
}

inline void writePairedPlanParts(const PairedPlanSizeParts& parts, int32_t* specPart, int32_t* initPart,
                                 int32_t* workPart)
{
    *specPart = int32_t(parts.spec);
    *initPart = 0;
    *workPart = int32_t(parts.work);
}

template <class Plan>
void pairedPlanSizes(int32_t L, int32_t* specPart, int32_t* initPart, int32_t* workPart)
{
    PairedPlanSizeParts parts = pairedPlanLevelSizes<Plan>(L);
    if (L < Plan::kTiledBitReverseOrder) {
        parts.spec += (int64_t(1) << L) + 32;
    } else {
        // Partner entries, then the 257 entries of the tile's swap list.
        parts.spec += 4 * (int64_t(1) << (L - 2 * Plan::kBitReverseTileBits)) + 1056;
        parts.work = pairedPlanLarger(parts.work, Plan::kTiledBitReverseWork);
    }
    writePairedPlanParts(parts, specPart, initPart, workPart);
}

template <class Plan>
uint8_t* pairedPlanLevel(RealFftSpec* spec, int32_t v, const double* sine, int32_t d, int32_t depth, uint8_t* start)
{
    // The plans never nest deeper than the record has tables for; the test
    // keeps the optimiser from assuming otherwise.
    ZYN_KERNEL_ASSERT(depth < kLevelTwiddleDepths);
    if (depth >= kLevelTwiddleDepths)
        return start;
    const int32_t outer = Plan::kOuterOrder[v];
    const int32_t chunk = Plan::kChunkOrder[v];
    const int32_t r = v - outer;
    uint8_t* q = start;
    if (r <= Plan::kBlockFftLimit) {
        spec->complexTwiddles = reinterpret_cast<const double*>(q);
        q = Plan::buildBlockTwiddles(r, sine, d, reinterpret_cast<double*>(q));
        spec->workSize = 16 * (int32_t(1) << r);
    } else {
        q = pairedPlanLevel<Plan>(spec, r, sine, d, depth + 1, q);
    }
    spec->levelTwiddles[depth] = reinterpret_cast<const double*>(q);
    Plan::writeLevelTable(v, outer, chunk, sine, d, reinterpret_cast<double*>(q));
    q += 8 * (int64_t(1) << v);
    spec->workSize = int32_t(pairedPlanLarger(spec->workSize, 16 * (int64_t(1) << chunk)));
    return q;
}

template <class Plan>
uint8_t* pairedPlan(RealFftSpec* spec, int32_t L, const double* sine, int32_t d, uint8_t* start)
{
    int32_t* table = reinterpret_cast<int32_t*>(start);
    spec->bitReverseTable = table;
    uint8_t* q = L < Plan::kTiledBitReverseOrder ? initBitReverseTable(L, table)
                                                 : buildBitReverseIndexTable(L, Plan::kBitReverseTileBits, table);
    q = pairedPlanLevel<Plan>(spec, L, sine, d, 0, q);
    if (L >= Plan::kTiledBitReverseOrder)
        spec->workSize = int32_t(pairedPlanLarger(spec->workSize, Plan::kTiledBitReverseWork));
    return q;
}

} // namespace
} // namespace zyn
