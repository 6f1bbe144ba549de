#pragma once

// The passes of the iterative complex FFT in the pair-split layout, for the
// CPU classes whose transforms share them (radix-8 and radix-4 decimation in
// time with the bit reversal fused into the first pass), parameterised by the
// class's pass plan: a struct with a constexpr passes(k, radices) of
// FftPassPlans.h. Internal linkage: every file that includes this compiles
// its own copy with its own instruction-set flags.

#include "Kernels/FftButterflies_sse2.h"
#include "Kernels/FftPassPlans.h"

#include <cstdint>

namespace zyn::fft_sse2 {
namespace {

constexpr int kRev2[4] = {0, 2, 1, 3};
constexpr int kRev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};

template <int R>
constexpr int revSlot(int s)
{
    return R == 4 ? kRev2[s] : kRev3[s];
}

ZYN_FFT_INLINE bool aligned16(const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

enum class Output
{
    PairSplit,          // 16-byte aligned working area
    PairSplitUnaligned, // a block's own data at an 8-byte boundary
    Interleaved,
};

template <bool Forward, int R>
ZYN_FFT_INLINE void dftR(const CP (&y)[R], CP (&z)[R])
{
    if constexpr (R == 4)
        dft4<Forward>(y[0], y[1], y[2], y[3], z);
    else
        dft8<Forward>(y, z);
}

template <bool Forward, int R>
ZYN_FFT_INLINE void dftR(const CI (&y)[R], CI (&z)[R])
{
    if constexpr (R == 4)
        dft4<Forward>(y[0], y[1], y[2], y[3], z);
    else
        dft8<Forward>(y, z);
}

// Writes one group's R outputs (interleaved vectors) to positions base .. base
// + R - 1 of the pair-split working area.
template <int R>
ZYN_FFT_INLINE void storeGroupPairSplit(double* wa, int64_t base, const CI (&z)[R])
{
    #pragma GCC unroll 8
    for (int u = 0; u < R; u += 2) {
        double* p = wa + 2 * (base + u);
        _mm_store_pd(p, _mm_unpacklo_pd(z[u].v, z[u + 1].v));
        _mm_store_pd(p + 2, _mm_unpackhi_pd(z[u].v, z[u + 1].v));
    }
}

// First pass of the whole transforms: the inputs are gathered through the
// bit-reversal table, which folds the permutation into the butterflies.
template <bool Forward, int R>
ZYN_FFT_INLINE void firstPassGather(const double* src, double* wa, int64_t n, const int32_t* table)
{
    const int64_t legStride = n / R;
    const int64_t groups = n / R;
    const int step = R == 8 ? 2 : 1;
    for (int64_t g = 0; g < groups; ++g) {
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

// First pass of the block transforms on data already in bit-reversed order.
template <bool Forward, int R>
void firstPassBlock(const double* data, double* wa, int64_t n)
{
    for (int64_t base = 0; base < n; base += R) {
        CI y[R], z[R];
        #pragma GCC unroll 8
        for (int s = 0; s < R; ++s)
            y[s].v = _mm_loadu_pd(data + 2 * (base + revSlot<R>(s)));
        dftR<Forward, R>(y, z);
        storeGroupPairSplit<R>(wa, base, z);
    }
}

template <Output Out>
ZYN_FFT_INLINE void storeOutput(double* p, CP v)
{
    if constexpr (Out == Output::PairSplit)
        storePair(p, v);
    else if constexpr (Out == Output::PairSplitUnaligned)
        storePairUnaligned(p, v);
    else
        storeInterleaved(p, v);
}

ZYN_FFT_INLINE CP loadTwiddled(const double* in, const double* tw, bool forward)
{
    const CP x = loadPair(in);
    return forward ? mulTwiddle<true>(x, _mm_load_pd(tw), _mm_load_pd(tw + 2))
                   : mulTwiddle<false>(x, _mm_load_pd(tw), _mm_load_pd(tw + 2));
}

// One pass after the first: joins R sub-transforms of span a. Block q of a
// group holds the sub-transform of slot rev(q). Radix 8 runs as the 4-point
// transform of the even slots (blocks 0 to 3), then that of the odd slots
// (blocks 4 to 7), joined by the powers of e^(-+ i pi/4): the same operations
// as dft8, ordered so that fewer values are live at once.
template <bool Forward, int R, Output Out>
ZYN_FFT_INLINE void laterPass(const double* in, double* out, int64_t n, int64_t a, const double* twiddles)
{
    for (int64_t g0 = 0; g0 < n; g0 += R * a) {
        const double* tw = twiddles;
        for (int64_t k = 0; k < a; k += 2, tw += 4 * (R - 1)) {
            const double* base = in + 2 * (g0 + k);
            double* dst = out + 2 * (g0 + k);
            const int64_t leg = 2 * a;
            if constexpr (R == 4) {
                CP z[4];
                dft4<Forward>(loadPair(base), loadTwiddled(base + 2 * leg, tw, Forward),
                              loadTwiddled(base + leg, tw + 4, Forward), loadTwiddled(base + 3 * leg, tw + 8, Forward),
                              z);
#pragma GCC unroll 4
                for (int u = 0; u < 4; ++u)
                    storeOutput<Out>(dst + u * leg, z[u]);
            } else {
                // Slot s twiddle at tw + 4 (s - 1); slot s sits in block rev3(s).
                CP e[4], o[4];
                dft4<Forward>(loadPair(base), loadTwiddled(base + 2 * leg, tw + 4, Forward),
                              loadTwiddled(base + leg, tw + 12, Forward), loadTwiddled(base + 3 * leg, tw + 20, Forward),
                              e);
                dft4<Forward>(loadTwiddled(base + 4 * leg, tw, Forward), loadTwiddled(base + 6 * leg, tw + 8, Forward),
                              loadTwiddled(base + 5 * leg, tw + 16, Forward),
                              loadTwiddled(base + 7 * leg, tw + 24, Forward), o);
                const CP p1 = rotEighth<Forward>(o[1]);
                const CP p2 = rotQuarter<Forward>(o[2]);
                const CP p3 = rotThreeEighths<Forward>(o[3]);
                storeOutput<Out>(dst, e[0] + o[0]);
                storeOutput<Out>(dst + 4 * leg, e[0] - o[0]);
                storeOutput<Out>(dst + leg, e[1] + p1);
                storeOutput<Out>(dst + 5 * leg, e[1] - p1);
                storeOutput<Out>(dst + 2 * leg, e[2] + p2);
                storeOutput<Out>(dst + 6 * leg, e[2] - p2);
                storeOutput<Out>(dst + 3 * leg, e[3] + p3);
                storeOutput<Out>(dst + 7 * leg, e[3] - p3);
            }
        }
    }
}

template <bool Forward, Output Out>
__attribute__((noinline)) void runLaterPass(int radix, const double* in, double* out, int64_t n, int64_t a, const double* tw)
{
    if (radix == 4)
        laterPass<Forward, 4, Out>(in, out, n, a, tw);
    else
        laterPass<Forward, 8, Out>(in, out, n, a, tw);
}

// The passes behind the first, in the working area; the last one writes out.
template <class Plan, bool Forward>
void runPasses(double* wa, double* out, Output lastOutput, int64_t n, int32_t k, const double* twiddles)
{
    int32_t radices[8];
    const int32_t passes = Plan::passes(k, radices);
    int64_t a = radices[0];
    const double* tw = twiddles;
    for (int32_t p = 1; p < passes; ++p) {
        const int r = radices[p];
        if (p + 1 < passes)
            runLaterPass<Forward, Output::PairSplit>(r, wa, wa, n, a, tw);
        else if (lastOutput == Output::Interleaved)
            runLaterPass<Forward, Output::Interleaved>(r, wa, out, n, a, tw);
        else if (lastOutput == Output::PairSplit)
            runLaterPass<Forward, Output::PairSplit>(r, wa, out, n, a, tw);
        else
            runLaterPass<Forward, Output::PairSplitUnaligned>(r, wa, out, n, a, tw);
        tw += 2 * (r - 1) * a;
        a *= r;
    }
}

ZYN_FFT_INLINE int32_t log2Of(int64_t n)
{
    int32_t k = 0;
    while ((int64_t(1) << k) < n)
        ++k;
    return k;
}

template <class Plan>
ZYN_FFT_INLINE int firstRadix(int64_t n)
{
    int32_t radices[8];
    Plan::passes(log2Of(n), radices);
    return radices[0];
}

template <bool Forward, int R>
__attribute__((noinline)) void runFirstPassGather(const double* src, double* wa, int64_t n, const int32_t* table)
{
    firstPassGather<Forward, R>(src, wa, n, table);
}

struct PassPlan
{
    int32_t passes;
    int32_t radices[8];
};

template <class Plan>
constexpr PassPlan passPlanOf(int32_t k)
{
    PassPlan plan{};
    plan.passes = Plan::passes(k, plan.radices);
    return plan;
}

// Passes P onwards of the fixed length 2^K, the span a of the sub-transforms
// so far and the twiddles of pass P known.
template <class Plan, bool Forward, int32_t K, int32_t P, int64_t A>
ZYN_FFT_INLINE void runFixedPasses(double* wa, double* out, const double* tw)
{
    constexpr PassPlan plan = passPlanOf<Plan>(K);
    if constexpr (P < plan.passes) {
        constexpr int R = plan.radices[P];
        constexpr int64_t n = int64_t(1) << K;
        if constexpr (P + 1 < plan.passes) {
            laterPass<Forward, R, Output::PairSplit>(wa, wa, n, A, tw);
            runFixedPasses<Plan, Forward, K, P + 1, A * R>(wa, out, tw + 2 * (R - 1) * A);
        } else {
            laterPass<Forward, R, Output::Interleaved>(wa, out, n, A, tw);
        }
    }
}

// The whole transform of the lengths the real transforms use, with the
// length, the spans and the radices fixed at compile time: the strides become
// constant offsets and the loops of the small lengths unroll. The operations
// are those of the general path.
template <class Plan, bool Forward, int32_t K>
void wholeTransformFixed(const double* src, double* dst, const double* twiddles, const int32_t* table,
                         uint8_t* work)
{
    constexpr int64_t n = int64_t(1) << K;
    constexpr PassPlan plan = passPlanOf<Plan>(K);
    double* wa = (src != dst && aligned16(dst)) ? dst : reinterpret_cast<double*>(work);
    firstPassGather<Forward, plan.radices[0]>(src, wa, n, table);
    runFixedPasses<Plan, Forward, K, 1, plan.radices[0]>(wa, dst, twiddles);
}

// The fixed-length transform of 2^K elements when n is one of the lengths K
// to Last; false otherwise.
template <class Plan, bool Forward, int32_t K, int32_t Last>
ZYN_FFT_INLINE bool wholeTransformOfLength(const double* src, double* dst, int64_t n, const double* twiddles,
                                           const int32_t* table, uint8_t* work)
{
    if (n == (int64_t(1) << K)) {
        wholeTransformFixed<Plan, Forward, K>(src, dst, twiddles, table, work);
        return true;
    }
    if constexpr (K < Last)
        return wholeTransformOfLength<Plan, Forward, K + 1, Last>(src, dst, n, twiddles, table, work);
    else
        return false;
}

// The lengths from 64 to 2^LastFixed run with the length fixed at compile
// time; 8 points in one butterfly; any other length through the general passes.
template <class Plan, bool Forward, int32_t LastFixed>
void wholeTransform(const double* src, double* dst, int64_t n, const double* twiddles, const int32_t* table,
                    uint8_t* work)
{
    if (wholeTransformOfLength<Plan, Forward, 6, LastFixed>(src, dst, n, twiddles, table, work))
        return;
    if (n == 8) {
        CI y[8], z[8];
        #pragma GCC unroll 8
        for (int s = 0; s < 8; ++s)
            y[s].v = _mm_loadu_pd(src + 2 * s);
        dft8<Forward>(y, z);
        #pragma GCC unroll 8
        for (int u = 0; u < 8; ++u)
            _mm_storeu_pd(dst + 2 * u, z[u].v);
        return;
    }
    double* wa = (src != dst && aligned16(dst)) ? dst : reinterpret_cast<double*>(work);
    if (firstRadix<Plan>(n) == 4)
        runFirstPassGather<Forward, 4>(src, wa, n, table);
    else
        runFirstPassGather<Forward, 8>(src, wa, n, table);
    runPasses<Plan, Forward>(wa, dst, Output::Interleaved, n, log2Of(n), twiddles);
}

template <class Plan, bool Forward>
void blockTransform(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    const bool inPlace = aligned16(data);
    double* wa = inPlace ? data : reinterpret_cast<double*>(work);
    if (firstRadix<Plan>(n) == 4)
        firstPassBlock<Forward, 4>(data, wa, n);
    else
        firstPassBlock<Forward, 8>(data, wa, n);
    const Output out = last == 1 ? Output::Interleaved : inPlace ? Output::PairSplit : Output::PairSplitUnaligned;
    runPasses<Plan, Forward>(wa, data, out, n, log2Of(n), twiddles);
}

} // namespace
} // namespace zyn::fft_sse2
