/*
 * Computes a complex FFT of 2^L elements in two stages: a bit reversal from src into dst, then a
 * recursive level that works on dst in place. A level cuts its data into contiguous leaves,
 * transforms them, recursing while a leaf exceeds the block limit, and joins them with radix-8 and
 * radix-4 column passes on tiles gathered into the work area. Both stages and the nested levels
 * share that one work area, so no step may expect its contents to outlive the next.
 */
#include "Kernels/LargeFft_sse2.h"

#include "Kernels/BitReverse_sse2.h"
#include "Kernels/ComplexFft_sse2.h"
#include "Kernels/LargeFftPasses_sse2.h"
#include "Kernels/LargeFftPlan_sse2.h"
#include "Kernels/VectorUtils_sse2.h"

#include <cstring>

namespace zyn {

using namespace fft_sse2;

namespace {

// The copy before an in-place permutation takes a 32-bit byte count.
constexpr int64_t kCopyPieceElements = 524288;
// 64 x 64 elements of 16 bytes fill 65536 bytes, so the second tile starts exactly where the first
// ends; the two constants have to change together.
constexpr int64_t kTileElements = 4096;
constexpr int64_t kSecondTileOffsetBytes = 65536;

template <bool Forward>
void bitReverseWhole(const RealFftSpec* spec, const double* src, double* dst, int32_t L, uint8_t* work)
{
    const int64_t count = int64_t(1) << L;
    const int32_t* table = spec->bitReverseTable;
    if (L < kTiledBitReverseExponent_sse2) {
        if (src == dst) {
            bitReverseInPlace_sse2(dst, count, table);
        } else if (L < 17) {
            bitReverseCopy_sse2(src, dst, count, table);
        } else {
            // The int32_t byte count holds up to L = 26, where 16 * 2^26 is 2^30; 2^27 elements
            // would need 2^31.
            checkedBlockCopy_sse2(src, dst, int32_t(16 * count));
            bitReverseInPlace_sse2(dst, count, table);
        }
        return;
    }
    if (src != dst) {
        for (int64_t e = 0; e < count; e += kCopyPieceElements) {
            const int64_t piece = count - e < kCopyPieceElements ? count - e : kCopyPieceElements;
            checkedBlockCopy_sse2(src + 2 * e, dst + 2 * e, int32_t(16 * piece));
        }
    }
    // Element (r, i, c) (top 6, middle L - 12, low 6 bits) goes to
    // (rev6(c), rev(i), rev6(r)): tile i and its partner swap places while
    // each is reversed within itself.
    constexpr int32_t b = kBitReverseTileExponent_sse2;
    const int64_t tiles = int64_t(1) << (L - 2 * b);
    const int64_t side = int64_t(1) << b;
    const int64_t rowStride = int64_t(1) << (L - b);
    const int32_t* swapTable = table + tiles;
    double* first = reinterpret_cast<double*>(work);
    double* second = reinterpret_cast<double*>(work + kSecondTileOffsetBytes);
    for (int64_t i = 0; i < tiles; ++i) {
        // Bit reversal is its own inverse, so each pair is handled once, at its smaller index.
        // With two middle bits, tiles 1 (01) and 2 (10) swap at i = 1 and i = 2 is skipped, while
        // 0 and 3 are their own partners.
        const int64_t p = table[i] / side;
        if (p < i)
            continue;
        double* tileI = dst + 2 * side * i;
        gatherRows_sse2(tileI, first, rowStride, side, side);
        bitReverseTile_sse2(first, kTileElements, swapTable);
        if (p == i) {
            scatterRows_sse2(tileI, first, rowStride, side, side, 0);
            continue;
        }
        double* tileP = dst + 2 * side * p;
        // Both tiles must be in the work area before either is written back, since each lands on
        // the other's place.
        gatherRows_sse2(tileP, second, rowStride, side, side);
        bitReverseTile_sse2(second, kTileElements, swapTable);
        scatterRows_sse2(tileP, first, rowStride, side, side, 0);
        scatterRows_sse2(tileI, second, rowStride, side, side, 0);
    }
}

// One level on bit-reversed data: leaves, then the column passes over the n
// upper bits, tile by tile in the work area.
template <bool Forward>
void runLevel(const RealFftSpec* spec, double* data, int32_t v, int32_t depth, uint8_t* work, int32_t interleave)
{
    const LargeFftLevel level = largeFftLevel_sse2(v);
    const int64_t g = int64_t(1) << (v - level.n);
    const int64_t rows = int64_t(1) << level.n;
    const bool scaled = Forward ? spec->forwardScaled != 0 : spec->inverseScaled != 0;
    for (int64_t b = 0; b < rows; ++b) {
        double* leaf = data + 2 * b * g;
        // A nested level scales in its own leaves, so an element is multiplied once however deep
        // the recursion goes. It passes interleave 0 because the column passes here work on
        // pair-split data.
        if (v - level.n > kBlockFftLimit_sse2) {
            runLevel<Forward>(spec, leaf, v - level.n, depth + 1, work, 0);
        } else {
            if constexpr (Forward)
                complexFftBlockForward_sse2(leaf, g, spec->complexTwiddles, work, 0);
            else
                complexFftBlockInverse_sse2(leaf, g, spec->complexTwiddles, work, 0);
            if (scaled)
                scaleVector_sse2(spec->scale, leaf, int32_t(2 * g));
        }
    }
    const int64_t m = int64_t(1) << (level.B - level.n);
    // The tile may overwrite the work area only because the leaves, which use it too, are
    // finished.
    double* tile = reinterpret_cast<double*>(work);
    // The cursor is not rewound between tiles: the table is read in the order in which tiles and
    // passes consume it, so a different loop order or radix choice needs a different table.
    const double* cursor = spec->levelTwiddles[depth];
    for (int64_t c0 = 0; c0 < g; c0 += m) {
        gatherRows_sse2(data + 2 * c0, tile, g, rows, m);
        int32_t done = 0;
        int64_t t = m;
        int64_t groups = rows;
        int64_t previous = 1;
        while (done < level.n) {
            const int32_t rest = level.n - done;
            // level.n = 5 runs radix 8, 4; 6 runs 4, 4, 4; 7 runs 8, 4, 4. Taking 3 bits from an
            // odd rest leaves an even one, so a single bit never remains when level.n is at least
            // 2.
            const int32_t bits = (rest == 2 || rest == 4 || rest == 6) ? 2 : 3;
            const int64_t r = int64_t(1) << bits;
            // Legs grow by the previous radix while groups shrink by the current one. 32 rows give
            // t = m with 4 groups of 8, then t = 8m with 1 group of 4; t * r * groups stays the
            // tile size.
            t *= previous;
            groups /= r;
            if (r == 4)
                cursor = radix4Pass<Forward>(tile, t, groups, cursor);
            else
                cursor = radix8Pass<Forward>(tile, t, groups, cursor);
            previous = r;
            done += bits;
        }
        scatterRows_sse2(data + 2 * c0, tile, g, rows, m, interleave);
    }
}

template <bool Forward>
void largeTransform(const RealFftSpec* spec, const double* src, double* dst, int32_t L, uint8_t* work)
{
    bitReverseWhole<Forward>(spec, src, dst, L, work);
    runLevel<Forward>(spec, dst, L, 0, work, 1);
}

} // namespace

void gatherRows_sse2(const double* src, double* tile, int64_t stride, int64_t rows, int64_t rowLength)
{
    gatherRowsPairs(src, tile, stride, rows, rowLength);
}

void scatterRows_sse2(double* dst, const double* tile, int64_t stride, int64_t rows, int64_t rowLength,
                      int32_t interleave)
{
    scatterRowsPairs(dst, tile, stride, rows, rowLength, interleave);
}

// runLevel uses the pass templates directly, so a change made only in this entry or its three
// siblings does not reach the transforms above.
const double* fftRadix8PassFwd_sse2(double* tile, int64_t t, int64_t groups, const double* twiddles)
{
    return radix8Pass<true>(tile, t, groups, twiddles);
}

const double* fftRadix8PassInv_sse2(double* tile, int64_t t, int64_t groups, const double* twiddles)
{
    return radix8Pass<false>(tile, t, groups, twiddles);
}

const double* fftRadix4PassFwd_sse2(double* tile, int64_t t, int64_t groups, const double* twiddles)
{
    return radix4Pass<true>(tile, t, groups, twiddles);
}

const double* fftRadix4PassInv_sse2(double* tile, int64_t t, int64_t groups, const double* twiddles)
{
    return radix4Pass<false>(tile, t, groups, twiddles);
}

void complexFftLargeForward_sse2(const RealFftSpec* spec, const double* src, double* dst, int32_t L,
                                 uint8_t* work)
{
    largeTransform<true>(spec, src, dst, L, work);
}

void complexFftLargeInverse_sse2(const RealFftSpec* spec, const double* src, double* dst, int32_t L,
                                 uint8_t* work)
{
    largeTransform<false>(spec, src, dst, L, work);
}

void complexFftLargeStepForward_sse2(const RealFftSpec* spec, double* data, int32_t L, int32_t depth,
                                     uint8_t* work)
{
    runLevel<true>(spec, data, L, depth, work, 0);
}

void complexFftLargeStepInverse_sse2(const RealFftSpec* spec, double* data, int32_t L, int32_t depth,
                                     uint8_t* work)
{
    runLevel<false>(spec, data, L, depth, work, 0);
}

} // namespace zyn
