#include "Kernels/ComplexFft_sse41.h"

#include "Kernels/ComplexFftPasses_sse2.h"
#include "Kernels/KernelAssert.h"

#include <xmmintrin.h>

namespace zyn {

using namespace fft_sse2;

namespace {

struct PlanSse41
{
    static constexpr int32_t passes(int32_t k, int32_t (&radices)[8]) { return complexFftPassPlan_ssse3(k, radices); }
};

// The lengths the real transforms pass (up to 2^16 values) run with the
// length fixed at compile time.
constexpr int32_t kLongestWhole_sse41 = 16;

// From 4096 values the source no longer fits the first-level cache beside the
// work area, and the first pass reads it line by line.
constexpr int32_t kLineGatherOrder_sse41 = 12;

// From 512 values the first pass runs two butterflies per step.
constexpr int32_t kPairGatherOrder_sse41 = 9;

// First-pass butterflies g and g + n/(2R) side by side (g < n/(2R)), two
// lanes of one pair-split butterfly: their columns are the adjacent values t
// and t + 1, read as one 32-byte pair; the outputs go to positions Rg and
// R(g + n/(2R)). Per lane the operations of the shared firstPassGather.
template <bool Forward, int R, bool Aligned>
ZYN_FFT_INLINE void gatherButterflyPair_sse41(const double* src, double* wa, int64_t n, const int32_t* table, int64_t g)
{
    const int64_t legStride = n / R;
    const int64_t t = int64_t(uint32_t(table[g * (R == 8 ? 2 : 1)]) >> 1);
    CP y[R], z[R];
#pragma GCC unroll 8
    for (int s = 0; s < R; ++s) {
        const double* p = src + 2 * (t + s * legStride);
        const __m128d v0 = Aligned ? _mm_load_pd(p) : _mm_loadu_pd(p);
        const __m128d v1 = Aligned ? _mm_load_pd(p + 2) : _mm_loadu_pd(p + 2);
        y[s] = {_mm_unpacklo_pd(v0, v1), _mm_unpackhi_pd(v0, v1)};
    }
    dftR<Forward, R>(y, z);
    double* low = wa + 2 * R * g;
    double* high = wa + 2 * R * (g + n / (2 * R));
#pragma GCC unroll 4
    for (int s = 0; s < R; s += 2) {
        _mm_store_pd(low + 2 * s, _mm_unpacklo_pd(z[s].re, z[s + 1].re));
        _mm_store_pd(low + 2 * s + 2, _mm_unpacklo_pd(z[s].im, z[s + 1].im));
        _mm_store_pd(high + 2 * s, _mm_unpackhi_pd(z[s].re, z[s + 1].re));
        _mm_store_pd(high + 2 * s + 2, _mm_unpackhi_pd(z[s].im, z[s + 1].im));
    }
}

// The whole first pass two butterflies per step; from kLineGatherOrder_sse41
// the two steps that share the source lines (columns c .. c + 3) run
// together.
template <bool Forward, int R, int32_t K, bool Aligned>
ZYN_FFT_INLINE void gatherPairs_sse41(const double* src, double* wa, const int32_t* table)
{
    constexpr int64_t n = int64_t(1) << K;
    constexpr int64_t half = n / (2 * R);
    if constexpr (K >= kLineGatherOrder_sse41) {
        for (int64_t j = 0; j < half / 2; ++j) {
            gatherButterflyPair_sse41<Forward, R, Aligned>(src, wa, n, table, j);
            gatherButterflyPair_sse41<Forward, R, Aligned>(src, wa, n, table, j + half / 2);
        }
    } else {
        for (int64_t j = 0; j < half; ++j)
            gatherButterflyPair_sse41<Forward, R, Aligned>(src, wa, n, table, j);
    }
}

// From 4096 values the working area outgrows the first-level cache: the
// passes behind the first whose butterflies stay inside one tile of
// kTileValues_sse41 values run tile by tile, each tile through all of them
// while it is in the cache, instead of each pass streaming the whole area.
// The same butterflies with the same twiddles in another order of work.
constexpr int32_t kTiledOrder_sse41 = 12;
constexpr int64_t kTileValues_sse41 = 512;

// Where the passes that fit a tile end: the first pass left, its span and
// the offset of its twiddles.
struct TileEnd_sse41
{
    int32_t pass;
    int64_t span;
    int64_t twiddleOffset;
};

template <int32_t K>
constexpr TileEnd_sse41 tileEndOf_sse41()
{
    constexpr PassPlan plan = passPlanOf<PlanSse41>(K);
    TileEnd_sse41 end{1, plan.radices[0], 0};
    while (end.pass + 1 < plan.passes && end.span * plan.radices[end.pass] <= kTileValues_sse41) {
        end.twiddleOffset += 2 * (plan.radices[end.pass] - 1) * end.span;
        end.span *= plan.radices[end.pass];
        ++end.pass;
    }
    return end;
}

// Passes P onwards that fit a tile, on one tile.
template <bool Forward, int32_t K, int32_t P, int64_t A>
ZYN_FFT_INLINE void tilePasses_sse41(double* tile, const double* tw)
{
    constexpr PassPlan plan = passPlanOf<PlanSse41>(K);
    if constexpr (P < tileEndOf_sse41<K>().pass) {
        constexpr int R = plan.radices[P];
        laterPass<Forward, R, Output::PairSplit>(tile, tile, kTileValues_sse41, A, tw);
        tilePasses_sse41<Forward, K, P + 1, A * R>(tile, tw + 2 * (R - 1) * A);
    }
}

template <bool Forward, int32_t K>
ZYN_FFT_INLINE void passesAfterFirst_sse41(double* wa, double* dst, const double* twiddles)
{
    constexpr int R0 = passPlanOf<PlanSse41>(K).radices[0];
    if constexpr (K >= kTiledOrder_sse41) {
        constexpr TileEnd_sse41 end = tileEndOf_sse41<K>();
        for (int64_t base = 0; base < (int64_t(1) << K); base += kTileValues_sse41)
            tilePasses_sse41<Forward, K, 1, R0>(wa + 2 * base, twiddles);
        runFixedPasses<PlanSse41, Forward, K, end.pass, end.span>(wa, dst, twiddles + end.twiddleOffset);
    } else {
        runFixedPasses<PlanSse41, Forward, K, 1, R0>(wa, dst, twiddles);
    }
}

template <bool Forward, int32_t K>
void wholeFixed_sse41(const double* src, double* dst, const double* twiddles, const int32_t* table, uint8_t* work)
{
    if constexpr (K >= kPairGatherOrder_sse41) {
        constexpr int R0 = passPlanOf<PlanSse41>(K).radices[0];
        double* wa = (src != dst && aligned16(dst)) ? dst : reinterpret_cast<double*>(work);
        if (aligned16(src))
            gatherPairs_sse41<Forward, R0, K, true>(src, wa, table);
        else
            gatherPairs_sse41<Forward, R0, K, false>(src, wa, table);
        passesAfterFirst_sse41<Forward, K>(wa, dst, twiddles);
    } else {
        wholeTransformFixed<PlanSse41, Forward, K>(src, dst, twiddles, table, work);
    }
}

template <bool Forward, int32_t K>
ZYN_FFT_INLINE bool wholeOfLength_sse41(const double* src, double* dst, int64_t n, const double* twiddles,
                                        const int32_t* table, uint8_t* work)
{
    if (n == (int64_t(1) << K)) {
        wholeFixed_sse41<Forward, K>(src, dst, twiddles, table, work);
        return true;
    }
    if constexpr (K < kLongestWhole_sse41)
        return wholeOfLength_sse41<Forward, K + 1>(src, dst, n, twiddles, table, work);
    else
        return false;
}

template <bool Forward>
void whole_sse41(const double* src, double* dst, int64_t n, const double* twiddles, const int32_t* table,
                 uint8_t* work)
{
    if (!wholeOfLength_sse41<Forward, 6>(src, dst, n, twiddles, table, work))
        wholeTransform<PlanSse41, Forward, kLongestWhole_sse41>(src, dst, n, twiddles, table, work);
}

// The first pass of the block transform over consecutive values: aligned
// loads and a prefetch 512 bytes ahead per line read when the block is
// aligned, else unaligned loads without prefetch.
template <bool Forward, int R, bool Aligned>
void firstPassBlock_sse41(const double* data, double* wa, int64_t n)
{
    for (int64_t base = 0; base < n; base += R) {
        const double* in = data + 2 * base;
        if constexpr (Aligned) {
            _mm_prefetch(reinterpret_cast<const char*>(in + 64), _MM_HINT_T0);
            if constexpr (R == 8)
                _mm_prefetch(reinterpret_cast<const char*>(in + 72), _MM_HINT_T0);
        }
        CI y[R], z[R];
#pragma GCC unroll 8
        for (int s = 0; s < R; ++s)
            y[s].v = Aligned ? _mm_load_pd(in + 2 * revSlot<R>(s)) : _mm_loadu_pd(in + 2 * revSlot<R>(s));
        dftR<Forward, R>(y, z);
        storeGroupPairSplit<R>(wa, base, z);
    }
}

template <bool Forward>
void block_sse41(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    const bool inPlace = aligned16(data);
    double* wa = inPlace ? data : reinterpret_cast<double*>(work);
    const bool radix4 = firstRadix<PlanSse41>(n) == 4;
    if (inPlace && radix4)
        firstPassBlock_sse41<Forward, 4, true>(data, wa, n);
    else if (inPlace)
        firstPassBlock_sse41<Forward, 8, true>(data, wa, n);
    else if (radix4)
        firstPassBlock_sse41<Forward, 4, false>(data, wa, n);
    else
        firstPassBlock_sse41<Forward, 8, false>(data, wa, n);
    const Output out = last == 1 ? Output::Interleaved : inPlace ? Output::PairSplit : Output::PairSplitUnaligned;
    runPasses<PlanSse41, Forward>(wa, data, out, n, log2Of(n), twiddles);
}

[[maybe_unused]] bool validWhole_sse41(const double* src, double* dst, int64_t n, const double* twiddles,
                                       const int32_t* bitReverse, const uint8_t* work)
{
    const bool workInDst = src != dst && (reinterpret_cast<uintptr_t>(dst) & 15) == 0;
    return src && dst && twiddles && bitReverse && n >= 64 && n <= (int64_t(1) << kLongestWhole_sse41) &&
           (n & (n - 1)) == 0 && bitReverse[n / 4] == 0 &&
           (workInDst || (work && (reinterpret_cast<uintptr_t>(work) & 15) == 0));
}

[[maybe_unused]] bool validBlock_sse41(const double* data, int64_t n, const double* twiddles, const uint8_t* work)
{
    return data && twiddles && n >= 64 && (n & (n - 1)) == 0 &&
           (aligned16(data) || (work && (reinterpret_cast<uintptr_t>(work) & 15) == 0));
}

} // namespace

void complexFftForward_sse41(const double* src, double* dst, int64_t n, const double* twiddles,
                             const int32_t* bitReverse, uint8_t* work)
{
    ZYN_KERNEL_ASSERT(validWhole_sse41(src, dst, n, twiddles, bitReverse, work));
    whole_sse41<true>(src, dst, n, twiddles, bitReverse, work);
}

void complexFftInverse_sse41(const double* src, double* dst, int64_t n, const double* twiddles,
                             const int32_t* bitReverse, uint8_t* work)
{
    ZYN_KERNEL_ASSERT(validWhole_sse41(src, dst, n, twiddles, bitReverse, work));
    whole_sse41<false>(src, dst, n, twiddles, bitReverse, work);
}

void complexFftBlockForward_sse41(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    ZYN_KERNEL_ASSERT(validBlock_sse41(data, n, twiddles, work));
    block_sse41<true>(data, n, twiddles, work, last);
}

void complexFftBlockInverse_sse41(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    ZYN_KERNEL_ASSERT(validBlock_sse41(data, n, twiddles, work));
    block_sse41<false>(data, n, twiddles, work, last);
}

} // namespace zyn
