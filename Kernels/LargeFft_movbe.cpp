/*
 * Computes large complex FFTs in place in dst for the MOVBE class. The data is first put into
 * bit-reversed order, then short blocks are transformed, and then column passes join them level by
 * level. Complex order 13 is the exception: two blocks and one radix-2 combine, with no work area.
 * Every stage reads its tables from the spec, and the tile swap, the nested levels and the chunks
 * take turns using the same work memory.
 */
#include "Kernels/LargeFft_movbe.h"

#include "Kernels/BitReverse_movbe.h"
#include "Kernels/ComplexFft_movbe.h"
#include "Kernels/FftButterflies_movbe.h"
#include "Kernels/KernelAssert.h"
#include "Kernels/LargeFftPasses_sse2.h"
#include "Kernels/LargeFftPlanMovbe.h"
#include "Kernels/VectorUtils_movbe.h"

namespace zyn {

using namespace fft_movbe;

namespace {

constexpr int64_t kTileSide = int64_t(1) << kBitReverseTileBits_movbe;
constexpr int64_t kTileElements = kTileSide * kTileSide;
// A tile is 32 x 32 = 1024 elements of 16 bytes, so the second one starts at byte 16384 and both
// together fill the 32768 bytes of kTiledBitReverseWork_movbe.
constexpr int64_t kSecondTileOffsetBytes = 16 * kTileElements;
// Out of place the tiles are gathered from the source up to this complex
// order; above it the source is copied first, in pieces of 32 MiB.
constexpr int32_t kGatherFromSourceUpTo = 20;
constexpr int64_t kCopyPieceElements = int64_t(1) << 21;
// The half length of the complex order without outer levels, and the run
// length (in doubles) of its combine.
constexpr int64_t kCombineBlock = 4096;
constexpr int32_t kCombineRun = 128;

// Collects 32 neighbouring columns from 32 rows spread over the whole array into one compact tile,
// then reverses it there. Strides count elements, whereas data is indexed in doubles, hence the
// factor 2.
void gatherReversedTile(const double* data, int64_t column, int64_t rowStride, double* tile, const int32_t* swap)
{
    fft_sse2::gatherRowsPairs(data + 2 * column, tile, rowStride, kTileSide, kTileSide);
    bitReverseTile_movbe(tile, kTileElements, swap);
}

void scatterTile(double* data, int64_t column, int64_t rowStride, const double* tile)
{
    fft_sse2::scatterRowsPairs(data + 2 * column, tile, rowStride, kTileSide, kTileSide, 0);
}

// Puts the 2^n elements into bit-reversed order in dst: the swap-pair table
// of the whole length at complex order 13, 32 x 32 tiles from 14 on (the
// array seen as 32 rows; tile i and its partner exchange places while each
// is reversed within itself).
void bitReverseWhole(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work)
{
    const int64_t count = int64_t(1) << n;
    const int32_t* table = spec->bitReverseTable;
    if (n < kTiledBitReverseOrder_movbe) {
        if (src == dst)
            bitReverseInPlace_movbe(dst, count, table);
        else
            bitReverseCopy_movbe(src, dst, count, table);
        return;
    }
    if (src != dst && n > kGatherFromSourceUpTo) {
        // This path starts at order 21, so the length is a whole number of 2^21-element pieces and
        // the last copy does not run past the end.
        for (int64_t e = 0; e < count; e += kCopyPieceElements)
            checkedBlockCopy_movbe(src + 2 * e, dst + 2 * e, int32_t(16 * kCopyPieceElements));
        // From here the copy in dst is the input, which selects the in-place exchange below.
        src = dst;
    }
    const int64_t tiles = count / kTileElements;
    const int64_t rowStride = count / kTileSide;
    // The table holds one partner per tile, followed by the swap list used inside a tile. At n =
    // 14 there are 16 partners and the rows lie 512 elements apart.
    const int32_t* swap = table + tiles;
    double* first = reinterpret_cast<double*>(work);
    double* second = reinterpret_cast<double*>(work + kSecondTileOffsetBytes);
    if (src != dst) {
        for (int64_t i = 0; i < tiles; ++i) {
            gatherReversedTile(src, table[i], rowStride, first, swap);
            scatterTile(dst, kTileSide * i, rowStride, first);
        }
        return;
    }
    for (int64_t i = 0; i < tiles; ++i) {
        // Partners are stored as starting columns, not tile numbers: at n = 14 tile 1 pairs with
        // tile 8, whose entry is 256.
        const int64_t column = kTileSide * i, partner = table[i];
        // Each pair is handled once, from its lower column; visiting it again from the other side
        // would undo the exchange.
        if (column > partner)
            continue;
        gatherReversedTile(dst, column, rowStride, first, swap);
        if (column == partner) {
            scatterTile(dst, column, rowStride, first);
            continue;
        }
        // The second tile has to be read before the first is written over it.
        gatherReversedTile(dst, partner, rowStride, second, swap);
        scatterTile(dst, partner, rowStride, first);
        scatterTile(dst, column, rowStride, second);
    }
}

template <bool Forward>
void transformBlock(const RealFftSpec* spec, double* block, int64_t length)
{
    if constexpr (Forward)
        complexFftForward_movbe(block, length, spec->complexTwiddles);
    else
        complexFftInverse_movbe(block, length, spec->complexTwiddles);
    // Scaling happens here, on the innermost blocks, and not in the column passes, so each element
    // is scaled once however many levels follow.
    if ((Forward ? spec->forwardScaled : spec->inverseScaled) != 0)
        scaleVector_movbe(spec->scale, block, int32_t(2 * length));
}

// One level of 2^m bit-reversed elements in place: its blocks, then its
// radix-4 column passes, chunk by chunk in the work area, every triple of
// the level's table multiplied in.
template <bool Forward>
void runLevel(const RealFftSpec* spec, double* data, int32_t m, int32_t depth, uint8_t* work)
{
    // Order 20 shows the nesting: 6 outer bits leave rows of 2^14, which exceed the block limit
    // and split again into 16 blocks of 2^10.
    const int32_t outer = kLargePlanOuterOrder_movbe[m];
    const int64_t g = int64_t(1) << (m - outer);
    const int64_t rows = int64_t(1) << outer;
    for (int64_t b = 0; b < rows; ++b) {
        double* block = data + 2 * b * g;
        // Nested levels may reuse work because this level puts nothing there until all its rows
        // are done.
        if (m - outer > kBlockFftLimit_movbe)
            runLevel<Forward>(spec, block, m - outer, depth + 1, work);
        else
            transformBlock<Forward>(spec, block, g);
    }
    const int64_t columns = int64_t(1) << (kLargePlanChunkOrder_movbe[m] - outer);
    const int64_t chunkLength = rows * columns;
    double* chunk = reinterpret_cast<double*>(work);
    // The cursor runs on from chunk to chunk and is never reset, so chunks and passes must keep
    // the order in which the table was written.
    const double* cursor = spec->levelTwiddles[depth];
    ZYN_KERNEL_ASSERT(cursor);
    for (int64_t c0 = 0; c0 < g; c0 += columns) {
        fft_sse2::gatherRowsPairs(data + 2 * c0, chunk, g, rows, columns);
        // At order 14 a chunk has 16 rows of 64 columns, and t takes the values 64 and 256: two
        // radix-4 passes join the 4 outer bits.
        for (int64_t t = columns; t < chunkLength; t *= 4) {
            radix4Pass<Forward, true>(chunk, chunkLength, t, cursor, 1);
            // Each pass consumes three twiddles of two doubles for each of its t positions.
            cursor += 6 * t;
        }
        fft_sse2::scatterRowsPairs(data + 2 * c0, chunk, g, rows, columns, 0);
    }
}

[[maybe_unused]] bool validLarge(const RealFftSpec* spec, const double* src, const double* dst, int32_t n,
                                 const uint8_t* work)
{
    const bool combined = kLargePlanOuterOrder_movbe[n] == 0;
    // The spec carries the real order, one above the complex order n. Work is required, and must
    // be 32-byte aligned, when the plan has outer levels.
    return spec && src && dst && n >= 13 && n <= 26 && spec->order == n + 1 && spec->bitReverseTable &&
           spec->complexTwiddles && (combined ? spec->combineTwiddles != nullptr
                                              : (work && (reinterpret_cast<uintptr_t>(work) & 31) == 0 &&
                                                 spec->levelTwiddles[0] &&
                                                 spec->workSize >= kTiledBitReverseWork_movbe));
}

template <bool Forward>
void largeTransform(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work)
{
    ZYN_KERNEL_ASSERT(validLarge(spec, src, dst, n, work));
    // Reordering comes first since every later step works in place on dst and expects bit-reversed
    // input.
    bitReverseWhole(spec, src, dst, n, work);
    if (kLargePlanOuterOrder_movbe[n] != 0) {
        runLevel<Forward>(spec, dst, n, 0, work);
        return;
    }
    // Order 13 holds 8192 elements: both halves of 4096 must be finished before the combine mixes
    // them.
    transformBlock<Forward>(spec, dst, kCombineBlock);
    transformBlock<Forward>(spec, dst + 2 * kCombineBlock, kCombineBlock);
    if constexpr (Forward)
        fftRadix2CombineFwd_movbe(dst, 2 * kCombineBlock, kCombineBlock, spec->combineTwiddles, kCombineRun);
    else
        fftRadix2CombineInv_movbe(dst, 2 * kCombineBlock, kCombineBlock, spec->combineTwiddles, kCombineRun);
}

} // namespace

void complexFftLargeForward_movbe(const RealFftSpec* spec, const double* src, double* dst, int32_t n,
                                  uint8_t* work)
{
    largeTransform<true>(spec, src, dst, n, work);
}

void complexFftLargeInverse_movbe(const RealFftSpec* spec, const double* src, double* dst, int32_t n,
                                  uint8_t* work)
{
    largeTransform<false>(spec, src, dst, n, work);
}

void complexFftLargeStepForward_movbe(const RealFftSpec* spec, double* block, int32_t m, int32_t depth,
                                      uint8_t* work)
{
    // Depth stays below 3 because the longest chains have three levels, such as 26 to 20 to 14,
    // ending in blocks of 2^10.
    ZYN_KERNEL_ASSERT(spec && block && work && m >= 14 && m <= 26 && depth >= 0 && depth < 3);
    runLevel<true>(spec, block, m, depth, work);
}

void complexFftLargeStepInverse_movbe(const RealFftSpec* spec, double* block, int32_t m, int32_t depth,
                                      uint8_t* work)
{
    ZYN_KERNEL_ASSERT(spec && block && work && m >= 14 && m <= 26 && depth >= 0 && depth < 3);
    runLevel<false>(spec, block, m, depth, work);
}

void gatherRows_movbe(const double* src, double* tile, int64_t stride, int64_t rows, int64_t cols)
{
    ZYN_KERNEL_ASSERT(cols % 4 == 0 && (reinterpret_cast<uintptr_t>(tile) & 15) == 0);
    fft_sse2::gatherRowsPairs(src, tile, stride, rows, cols);
}

// The chunk goes back in the layout it was gathered in: convert must be 0 here, and cols a
// multiple of 4.
void scatterRows_movbe(double* dst, const double* tile, int64_t stride, int64_t rows, int64_t cols,
                       int32_t convert)
{
    ZYN_KERNEL_ASSERT(cols % 4 == 0 && (reinterpret_cast<uintptr_t>(tile) & 15) == 0 && convert == 0);
    fft_sse2::scatterRowsPairs(dst, tile, stride, rows, cols, convert);
}

} // namespace zyn
