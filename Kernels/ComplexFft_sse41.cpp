#include "Kernels/ComplexFft_sse41.h"

#include "Kernels/ComplexFftPasses_sse2.h"
#include "Kernels/KernelAssert.h"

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

// Values per chunk: 1024 values fill 16 KiB, so that the leading passes of a
// chunk, their twiddles and the gathered source lines stay in the first-level
// cache instead of sweeping the whole array once per pass.
constexpr int64_t kChunkValues_sse41 = 1024;

constexpr int32_t kLineGatherOrder_sse41 = 12;

// The leading passes, the first included, that run chunk by chunk: those
// whose groups fit a chunk, never the last pass (it writes the destination).
constexpr int32_t chunkedPassCount(const PassPlan& plan)
{
    int64_t span = 1;
    int32_t count = 0;
    while (count + 1 < plan.passes && span * plan.radices[count] <= kChunkValues_sse41)
        span *= plan.radices[count++];
    return count;
}

// The span after the first `passes` passes and the twiddle sub-table of the
// next pass (doubles from the table's start).
constexpr int64_t spanAfter(const PassPlan& plan, int32_t passes)
{
    int64_t span = 1;
    for (int32_t p = 0; p < passes; ++p)
        span *= plan.radices[p];
    return span;
}

constexpr int64_t twiddleOffsetOf(const PassPlan& plan, int32_t pass)
{
    int64_t offset = 0;
    int64_t span = plan.radices[0];
    for (int32_t p = 1; p < pass; ++p) {
        offset += 2 * (plan.radices[p] - 1) * span;
        span *= plan.radices[p];
    }
    return offset;
}

// The first pass for the butterflies g0 .. g1 - 1 only: the same gather and
// butterfly as the whole first pass, so that a chunk's values come out of it
// without touching the rest of the work area.
template <bool Forward, int R>
ZYN_FFT_INLINE void gatherButterflies_sse41(const double* src, double* wa, int64_t n, const int32_t* table,
                                            int64_t g0, int64_t g1)
{
    const int64_t legStride = n / R;
    const int step = R == 8 ? 2 : 1;
    for (int64_t g = g0; g < g1; ++g) {
        // Entries are non-negative double offsets.
        const int64_t t = int64_t(uint32_t(table[g * step]) >> 1);
        CI y[R], z[R];
#pragma GCC unroll 8
        for (int s = 0; s < R; ++s)
            y[s].v = _mm_loadu_pd(src + 2 * (t + s * legStride));
        dftR<Forward, R>(y, z);
        storeGroupPairSplit<R>(wa, g * R, z);
    }
}

// Passes P .. Last - 1 of one chunk of the fixed length 2^K, in place in the
// chunk's part of the work area (A is the span before pass P).
template <bool Forward, int32_t K, int32_t P, int32_t Last, int64_t A>
ZYN_FFT_INLINE void chunkPasses_sse41(double* chunk, const double* tw)
{
    constexpr PassPlan plan = passPlanOf<PlanSse41>(K);
    if constexpr (P < Last) {
        constexpr int R = plan.radices[P];
        laterPass<Forward, R, Output::PairSplit>(chunk, chunk, kChunkValues_sse41, A, tw);
        chunkPasses_sse41<Forward, K, P + 1, Last, A * R>(chunk, tw + 2 * (R - 1) * A);
    }
}

// The whole first pass, four butterflies per step whose columns are c, c + 1,
// c + 2 and c + 3 (butterflies j, j + n/(2R), j + n/(4R), j + 3n/(4R) for
// j < n/(4R)): every source line a step reads is used whole while it is in
// the cache, where the bit-reversed order would fetch it four times.
template <bool Forward, int R>
ZYN_FFT_INLINE void gatherByLines_sse41(const double* src, double* wa, int64_t n, const int32_t* table)
{
    const int64_t quarter = n / (4 * R);
    for (int64_t j = 0; j < quarter; ++j) {
        gatherButterflies_sse41<Forward, R>(src, wa, n, table, j, j + 1);
        gatherButterflies_sse41<Forward, R>(src, wa, n, table, j + 2 * quarter, j + 2 * quarter + 1);
        gatherButterflies_sse41<Forward, R>(src, wa, n, table, j + quarter, j + quarter + 1);
        gatherButterflies_sse41<Forward, R>(src, wa, n, table, j + 3 * quarter, j + 3 * quarter + 1);
    }
}

template <bool Forward, int32_t K>
void wholeFixed_sse41(const double* src, double* dst, const double* twiddles, const int32_t* table, uint8_t* work)
{
    constexpr int64_t n = int64_t(1) << K;
    constexpr PassPlan plan = passPlanOf<PlanSse41>(K);
    constexpr int32_t chunked = chunkedPassCount(plan);
    if constexpr (K >= kLineGatherOrder_sse41) {
        constexpr int R0 = plan.radices[0];
        double* wa = (src != dst && aligned16(dst)) ? dst : reinterpret_cast<double*>(work);
        gatherByLines_sse41<Forward, R0>(src, wa, n, table);
        runFixedPasses<PlanSse41, Forward, K, 1, R0>(wa, dst, twiddles);
    } else if constexpr (n <= kChunkValues_sse41 || chunked < 2) {
        wholeTransformFixed<PlanSse41, Forward, K>(src, dst, twiddles, table, work);
    } else {
        constexpr int R0 = plan.radices[0];
        double* wa = (src != dst && aligned16(dst)) ? dst : reinterpret_cast<double*>(work);
        for (int64_t c0 = 0; c0 < n; c0 += kChunkValues_sse41) {
            gatherButterflies_sse41<Forward, R0>(src, wa, n, table, c0 / R0, (c0 + kChunkValues_sse41) / R0);
            chunkPasses_sse41<Forward, K, 1, chunked, R0>(wa + 2 * c0, twiddles);
        }
        runFixedPasses<PlanSse41, Forward, K, chunked, spanAfter(plan, chunked)>(
            wa, dst, twiddles + twiddleOffsetOf(plan, chunked));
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

// The block transform: the first pass and the passes whose groups fit a
// chunk run chunk by chunk, the rest over the whole block.
template <bool Forward>
void block_sse41(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    int32_t radices[8];
    const int32_t passes = PlanSse41::passes(log2Of(n), radices);
    const bool inPlace = aligned16(data);
    double* wa = inPlace ? data : reinterpret_cast<double*>(work);
    const int64_t chunk = n < kChunkValues_sse41 ? n : kChunkValues_sse41;
    int32_t chunked = 1;
    int64_t span = radices[0];
    while (chunked + 1 < passes && span * radices[chunked] <= chunk)
        span *= radices[chunked++];
    for (int64_t c0 = 0; c0 < n; c0 += chunk) {
        if (radices[0] == 4)
            firstPassBlock<Forward, 4>(data + 2 * c0, wa + 2 * c0, chunk);
        else
            firstPassBlock<Forward, 8>(data + 2 * c0, wa + 2 * c0, chunk);
        const double* tw = twiddles;
        int64_t a = radices[0];
        for (int32_t p = 1; p < chunked; ++p) {
            runLaterPass<Forward, Output::PairSplit>(radices[p], wa + 2 * c0, wa + 2 * c0, chunk, a, tw);
            tw += 2 * (radices[p] - 1) * a;
            a *= radices[p];
        }
    }
    const double* tw = twiddles;
    int64_t a = radices[0];
    for (int32_t p = 1; p < chunked; ++p) {
        tw += 2 * (radices[p] - 1) * a;
        a *= radices[p];
    }
    const Output lastOutput = last == 1 ? Output::Interleaved : inPlace ? Output::PairSplit : Output::PairSplitUnaligned;
    for (int32_t p = chunked; p < passes; ++p) {
        const int r = radices[p];
        if (p + 1 < passes)
            runLaterPass<Forward, Output::PairSplit>(r, wa, wa, n, a, tw);
        else if (lastOutput == Output::Interleaved)
            runLaterPass<Forward, Output::Interleaved>(r, wa, data, n, a, tw);
        else if (lastOutput == Output::PairSplit)
            runLaterPass<Forward, Output::PairSplit>(r, wa, data, n, a, tw);
        else
            runLaterPass<Forward, Output::PairSplitUnaligned>(r, wa, data, n, a, tw);
        tw += 2 * (r - 1) * a;
        a *= r;
    }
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
