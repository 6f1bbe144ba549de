#pragma once

// The large-order complex FFT of the classes whose plans join split blocks
// by column passes over a 32 x 32-tiled bit reversal (the SSSE3, SSE4.1 and
// AVX classes), parameterised by the class's plan: a struct of
//   kOuterOrder[m], kChunkOrder[m], kBlockFftLimit, kTiledBitReverseOrder,
//   kTiledBitReverseWork
//   kGatherFromSourceUpTo    out of place, the highest complex order whose
//                            tiles are gathered from the source; above it
//                            the source is copied first, in pieces of
//   kCopyPieceValues         values
//   kBlockLast               what the block transforms leave: the split
//                            blocks that the class's column passes read
//   bitReverseInPlace, bitReverseCopy, bitReverseTile, checkedBlockCopy,
//   blockForward, blockInverse, scale, gatherRows, scatterRows,
//   radix4Forward, radix4Inverse, radix8Forward, radix8Inverse
//                            the class's members
//   stepForward, stepInverse the class's nested level (runLevel below)
// Internal linkage: every file that includes this compiles its own copy with
// its own instruction-set flags.

#include "Kernels/KernelAssert.h"
#include "Kernels/RealFftSpec.h"

#include <cstdint>

namespace zyn::fft_sse2 {
namespace {

// 32 x 32 tiles: the plans of every class that includes this tile so.
constexpr int64_t kTileSide = 32;
constexpr int64_t kTileElements = kTileSide * kTileSide;
constexpr int64_t kSecondTileOffsetBytes = 16 * kTileElements;

// The tile of columns c .. c + 31 of all 32 rows, reversed in the first work tile.
template <class Plan>
void gatherReversedTile(const double* data, int64_t column, int64_t rowStride, double* tile, const int32_t* swap)
{
    Plan::gatherRows(data + 2 * column, tile, rowStride, kTileSide, kTileSide);
    Plan::bitReverseTile(tile, kTileElements, swap);
}

template <class Plan>
void scatterTile(double* data, int64_t column, int64_t rowStride, const double* tile)
{
    Plan::scatterRows(data + 2 * column, tile, rowStride, kTileSide, kTileSide, 0);
}

// Puts the 2^n elements into bit-reversed order in dst. From complex order
// 18 the array is seen as 32 rows of 2^n / 32 elements: tile i (columns 32 i
// to 32 i + 31) and its partner exchange places while each is reversed
// within itself, so element (r, i, c) lands at (rev5(c), rev(i), rev5(r)).
template <class Plan>
void bitReverseWhole(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work)
{
    const int64_t count = int64_t(1) << n;
    const int32_t* table = spec->bitReverseTable;
    if (n < Plan::kTiledBitReverseOrder) {
        if (src == dst)
            Plan::bitReverseInPlace(dst, count, table);
        else
            Plan::bitReverseCopy(src, dst, count, table);
        return;
    }
    if (src != dst && n > Plan::kGatherFromSourceUpTo) {
        static_assert(16 * Plan::kCopyPieceValues <= INT32_MAX);
        for (int64_t e = 0; e < count; e += Plan::kCopyPieceValues)
            Plan::checkedBlockCopy(src + 2 * e, dst + 2 * e, int32_t(16 * Plan::kCopyPieceValues));
        src = dst;
    }
    const int64_t tiles = count / kTileElements;
    const int64_t rowStride = count / kTileSide;
    const int32_t* swap = table + tiles;
    double* first = reinterpret_cast<double*>(work);
    double* second = reinterpret_cast<double*>(work + kSecondTileOffsetBytes);
    if (src != dst) {
        for (int64_t i = 0; i < tiles; ++i) {
            gatherReversedTile<Plan>(src, table[i], rowStride, first, swap);
            scatterTile<Plan>(dst, kTileSide * i, rowStride, first);
        }
        return;
    }
    for (int64_t i = 0; i < tiles; ++i) {
        const int64_t column = kTileSide * i, partner = table[i];
        if (column > partner)
            continue;
        gatherReversedTile<Plan>(dst, column, rowStride, first, swap);
        if (column == partner) {
            scatterTile<Plan>(dst, column, rowStride, first);
            continue;
        }
        gatherReversedTile<Plan>(dst, partner, rowStride, second, swap);
        scatterTile<Plan>(dst, partner, rowStride, first);
        scatterTile<Plan>(dst, column, rowStride, second);
    }
}

// One level of 2^m bit-reversed elements in place: its blocks, then the
// column passes over its outer bits, chunk by chunk in the work area.
template <class Plan, bool Forward>
void runLevel(const RealFftSpec* spec, double* data, int32_t m, int32_t depth, uint8_t* work)
{
    // The plans never nest deeper than the record has tables for; the test
    // keeps the optimiser from assuming otherwise.
    ZYN_KERNEL_ASSERT(depth < kLevelTwiddleDepths);
    if (depth >= kLevelTwiddleDepths)
        return;
    const int32_t outer = Plan::kOuterOrder[m];
    const int64_t g = int64_t(1) << (m - outer);
    const int64_t rows = int64_t(1) << outer;
    const bool scaled = (Forward ? spec->forwardScaled : spec->inverseScaled) != 0;
    for (int64_t b = 0; b < rows; ++b) {
        double* block = data + 2 * b * g;
        if (m - outer > Plan::kBlockFftLimit) {
            if constexpr (Forward)
                Plan::stepForward(spec, block, m - outer, depth + 1, work);
            else
                Plan::stepInverse(spec, block, m - outer, depth + 1, work);
            continue;
        }
        if constexpr (Forward)
            Plan::blockForward(block, g, spec->complexTwiddles, work, Plan::kBlockLast);
        else
            Plan::blockInverse(block, g, spec->complexTwiddles, work, Plan::kBlockLast);
        if (scaled)
            Plan::scale(spec->scale, block, int32_t(2 * g));
    }
    const int64_t columns = int64_t(1) << (Plan::kChunkOrder[m] - outer);
    double* chunk = reinterpret_cast<double*>(work);
    const double* cursor = spec->levelTwiddles[depth];
    ZYN_KERNEL_ASSERT(cursor);
    for (int64_t c0 = 0; c0 < g; c0 += columns) {
        Plan::gatherRows(data + 2 * c0, chunk, g, rows, columns);
        int64_t t = columns, groups = rows;
        for (int32_t done = 0; done < outer;) {
            const int32_t rest = outer - done;
            if (rest == 2 || rest == 4 || rest == 6) {
                groups /= 4;
                cursor = Forward ? Plan::radix4Forward(chunk, t, groups, cursor)
                                 : Plan::radix4Inverse(chunk, t, groups, cursor);
                t *= 4;
                done += 2;
            } else {
                groups /= 8;
                cursor = Forward ? Plan::radix8Forward(chunk, t, groups, cursor)
                                 : Plan::radix8Inverse(chunk, t, groups, cursor);
                t *= 8;
                done += 3;
            }
        }
        Plan::scatterRows(data + 2 * c0, chunk, g, rows, columns, depth == 0 ? 1 : 0);
    }
}

template <class Plan>
[[maybe_unused]] bool validLarge(const RealFftSpec* spec, const double* src, const double* dst, int32_t n,
                                 const uint8_t* work)
{
    return spec && src && dst && work && (reinterpret_cast<uintptr_t>(work) & 31) == 0 && n >= 17 && n <= 27 &&
           spec->order == n + 1 && spec->bitReverseTable && spec->complexTwiddles && spec->levelTwiddles[0] &&
           spec->workSize >= Plan::kTiledBitReverseWork;
}

template <class Plan, bool Forward>
void largeTransform(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work)
{
    ZYN_KERNEL_ASSERT(validLarge<Plan>(spec, src, dst, n, work));
    bitReverseWhole<Plan>(spec, src, dst, n, work);
    runLevel<Plan, Forward>(spec, dst, n, 0, work);
}

} // namespace
} // namespace zyn::fft_sse2
