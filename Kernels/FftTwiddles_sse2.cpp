/*
 * Builds a quarter-wave sine table and derives from it the pass and real-split twiddles, so that
 * std::sin and std::cos run only while the sine table is filled. That table must therefore exist
 * before any other builder here is called, with an order d no smaller than that of the table
 * wanted. Pass builders walk a radix plan and write factors in groups of two or four lanes, and
 * split builders write pairs of bins. Each class's split builder is a thin wrapper that adds only
 * its two-level threshold to a shared routine.
 */
#include "Kernels/FftTwiddles_sse2.h"

#include "Kernels/FftPassPlans.h"

#include <cmath>

namespace zyn {

// Every negated table value is formed as 0 minus the value, so a negated
// zero (the sine of angle 0) is stored as +0.0, never -0.0.

namespace {

uint8_t* alignUp32(const void* p)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t(31));
}

// Four doubles per split entry for k = 1, 3, 5 .. N/4 - 1 (bins k and k + 1).
template <typename EntryFn>
double* writeSplitPairs(double* out, int64_t kEnd, EntryFn&& entry)
{
    // Bin 0 gets no entry. Since each step covers k and k + 1, an even kEnd is itself the last bin
    // written: kEnd = 512 ends with the pair 511, 512 after 1024 doubles.
    for (int64_t k = 1; k < kEnd; k += 2) {
        entry(k, out);
        out += 4;
    }
    return out;
}

// Reads the angle 2 pi k / N of bin k directly from the sine table, without the quadrant folding
// of sineTableAngle. This holds only for k from 0 to N/4; beyond that the cosine index would turn
// negative.
struct SplitAngles
{
    const double* sine;
    int64_t quarterIndex; // index of the angle pi / 2 in the sine table
    int64_t stride;       // sine-table steps per bin

    double cosOf(int64_t k) const { return sine[(quarterIndex / stride - k) * stride]; }
    double sinOf(int64_t k) const { return sine[k * stride]; }
};

SplitAngles splitAngles(int32_t order, const double* sine, int32_t d)
{
    // Both shifts need d to be at least 2 and at least order. Order 12 on a table with d = 14
    // gives quarterIndex 4096 and stride 4.
    return {sine, int64_t(1) << (d - 2), int64_t(1) << (d - order)};
}

// The fine part (inverse single-level layout for k = 1 .. 512) and the coarse
// part (cos, -sin of 512 j) shared by both directions from the two-level order.
uint8_t* buildTwoLevelSplit(int32_t order, const double* sine, int32_t d, double* dst)
{
    const SplitAngles a = splitAngles(order, sine, d);
    double* out = writeSplitPairs(dst, 512, [&](int64_t k, double* e) {
        e[0] = a.cosOf(k);
        e[1] = a.cosOf(k + 1);
        e[2] = 0.0 - a.sinOf(k);
        e[3] = 0.0 - a.sinOf(k + 1);
    });
    // The fine part covers offsets 1 to 512 rather than 0 to 511, so a bin is 512 j + f with f at
    // least 1: bin 1024 is j = 1, f = 512. For order 17 the 64 coarse entries end at 512 * 63, and
    // f = 512 then reaches the last bin, 32768 = N/4.
    const int64_t coarse = (int64_t(1) << order) / 2048;
    for (int64_t j = 0; j < coarse; ++j) {
        out[0] = a.cosOf(512 * j);
        out[1] = 0.0 - a.sinOf(512 * j);
        out += 2;
    }
    return alignUp32(out);
}

} // namespace

// Each branch subtracts whole quarter turns and swaps or negates the two lookups, so that indices
// stay between 0 and 2^d / 4. With d = 10, S = 16 and x = 5, stride is 64, q is 4 and y is 1: the
// cosine is -sine[64] and the sine is sine[192]. S must be at least 4, or q would be 0 and the
// folding would fail.
TwiddleAngle sineTableAngle(const double* sine, int32_t d, int64_t x, int64_t S)
{
    const int64_t stride = (int64_t(1) << d) / S;
    const int64_t q = S / 4;
    if (x <= q)
        return {sine[(q - x) * stride], sine[x * stride]};
    if (x <= 2 * q) {
        const int64_t y = x - q;
        return {0.0 - sine[y * stride], sine[(q - y) * stride]};
    }
    if (x < 3 * q) {
        const int64_t y = x - 2 * q;
        return {0.0 - sine[(q - y) * stride], 0.0 - sine[y * stride]};
    }
    const int64_t y = x - 3 * q;
    return {sine[y * stride], 0.0 - sine[(q - y) * stride]};
}

double* writeTwiddlePair(double* out, const double* sine, int32_t d, int64_t x0, int64_t x1, int64_t S)
{
    const TwiddleAngle w0 = sineTableAngle(sine, d, x0, S);
    const TwiddleAngle w1 = sineTableAngle(sine, d, x1, S);
    out[0] = w0.c;
    out[1] = w1.c;
    out[2] = 0.0 - w0.s;
    out[3] = 0.0 - w1.s;
    return out + 4;
}

uint8_t* buildSinCosTable_sse2(int32_t order, double* table)
{
    const int64_t n = int64_t(1) << order;
    const double step = 6.283185307179586 / double(n);
    const int64_t eighth = n / 8;
    const int64_t quarter = n / 4;
    // Up to an eighth of a turn the sine is taken directly, above it as the cosine of the
    // complement, which keeps the arguments within pi/4. For order 11, entry 257 is cos(255 step),
    // and the last entry, 512, is cos(0), exactly 1.
    for (int64_t i = 0; i <= eighth; ++i)
        table[i] = std::sin(double(i) * step);
    for (int64_t i = eighth + 1; i <= quarter; ++i)
        table[i] = std::cos(double(quarter - i) * step);
    return alignUp32(table + quarter + 1);
}

// The radices must multiply to 2^k. A pass writes (r - 1) * span complex factors, which is S -
// span, so the sum over the passes is 2^k - radices[0] and fits the reserved size: k = 6 with
// radices 4, 4, 4 writes 120 of 128 doubles.
uint8_t* buildPassTwiddles(int32_t k, const int32_t* radices, int32_t passes, const double* sine, int32_t d,
                           double* dst)
{
    // So small a transform gets no table: dst comes back unchanged, without being rounded to 32
    // bytes.
    if (k <= 3)
        return reinterpret_cast<uint8_t*>(dst);
    double* out = dst;
    int64_t span = radices[0];
    for (int32_t p = 1; p < passes; ++p) {
        const int64_t r = radices[p];
        const int64_t S = r * span;
        // Two neighbouring positions share one entry, so span has to be even. The largest
        // exponent, (r - 1) * (span - 1), stays below S as sineTableAngle requires.
        for (int64_t j = 0; j < span; j += 2) {
            for (int64_t s = 1; s < r; ++s) {
                out = writeTwiddlePair(out, sine, d, s * j, s * (j + 1), S);
            }
        }
        span = S;
    }
    return alignUp32(dst + 2 * (int64_t(1) << k));
}

uint8_t* buildComplexTwiddles_sse2(int32_t k, const double* sine, int32_t d, double* dst)
{
    int32_t radices[8] = {};
    // For k up to 3 the plan is not requested; the zeroed radices are harmless because
    // buildPassTwiddles returns before reading them.
    const int32_t passes = k <= 3 ? 0 : complexFftPassPlan_sse2(k, radices);
    return buildPassTwiddles(k, radices, passes, sine, d, dst);
}

uint8_t* buildComplexTwiddles_ssse3(int32_t k, const double* sine, int32_t d, double* dst)
{
    int32_t radices[8] = {};
    const int32_t passes = k <= 3 ? 0 : complexFftPassPlan_ssse3(k, radices);
    return buildPassTwiddles(k, radices, passes, sine, d, dst);
}

// The AVX class's four-lane entries: for positions j .. j + 3 and each power
// s = 1 .. r - 1, the four real parts, then the four imaginary parts.
uint8_t* buildComplexTwiddles_avx(int32_t k, const double* sine, int32_t d, double* dst)
{
    if (k <= 3)
        return reinterpret_cast<uint8_t*>(dst);
    int32_t radices[8] = {};
    const int32_t passes = complexFftPassPlan_avx(k, radices);
    double* out = dst;
    int64_t span = radices[0];
    for (int32_t p = 1; p < passes; ++p) {
        const int64_t r = radices[p];
        const int64_t S = r * span;
        // Four positions are consumed per step, so every span, starting with radices[0], must be a
        // multiple of 4; otherwise the groups would run past the pass and the table would outgrow
        // its count.
        for (int64_t j = 0; j < span; j += 4) {
            for (int64_t s = 1; s < r; ++s) {
                for (int64_t q = 0; q < 4; ++q) {
                    const TwiddleAngle w = sineTableAngle(sine, d, s * (j + q), S);
                    out[q] = w.c;
                    out[4 + q] = 0.0 - w.s;
                }
                out += 8;
            }
        }
        span = S;
    }
    return alignUp32(dst + 2 * (int64_t(1) << k));
}

uint8_t* buildPairedSplitTwiddlesForward(int32_t order, int32_t twoLevelOrder, const double* sine, int32_t d,
                                         double* dst)
{
    // From the threshold on, forward and inverse get the same plain (cos, -sin) values; the halved
    // forward form exists only below it. A transform reading the table has to switch layout at the
    // same order.
    if (order >= twoLevelOrder)
        return buildTwoLevelSplit(order, sine, d, dst);
    const SplitAngles a = splitAngles(order, sine, d);
    const int64_t quarter = (int64_t(1) << order) / 4;
    return alignUp32(writeSplitPairs(dst, quarter, [&](int64_t k, double* e) {
        e[0] = 0.5 * a.cosOf(k);
        e[1] = 0.5 * a.cosOf(k + 1);
        e[2] = 0.5 - 0.5 * a.sinOf(k);
        e[3] = 0.5 - 0.5 * a.sinOf(k + 1);
    }));
}

uint8_t* buildPairedSplitTwiddlesInverse(int32_t order, int32_t twoLevelOrder, const double* sine, int32_t d,
                                         double* dst)
{
    if (order >= twoLevelOrder)
        return buildTwoLevelSplit(order, sine, d, dst);
    const SplitAngles a = splitAngles(order, sine, d);
    const int64_t quarter = (int64_t(1) << order) / 4;
    return alignUp32(writeSplitPairs(dst, quarter, [&](int64_t k, double* e) {
        e[0] = a.cosOf(k);
        e[1] = a.cosOf(k + 1);
        e[2] = 0.0 - a.sinOf(k);
        e[3] = 0.0 - a.sinOf(k + 1);
    }));
}

// The thresholds differ by class, so tables cannot be exchanged between classes by order alone: at
// order 18 this class has a two-level table, while the SSE4.1 wrapper still writes a single-level
// one.
uint8_t* buildSplitTwiddlesForward_sse2(int32_t order, const double* sine, int32_t d, double* dst)
{
    return buildPairedSplitTwiddlesForward(order, kTwoLevelSplitOrder_sse2, sine, d, dst);
}

uint8_t* buildSplitTwiddlesInverse_sse2(int32_t order, const double* sine, int32_t d, double* dst)
{
    return buildPairedSplitTwiddlesInverse(order, kTwoLevelSplitOrder_sse2, sine, d, dst);
}

uint8_t* buildSplitTwiddlesForward_ssse3(int32_t order, const double* sine, int32_t d, double* dst)
{
    return buildPairedSplitTwiddlesForward(order, kTwoLevelSplitOrder_ssse3, sine, d, dst);
}

uint8_t* buildSplitTwiddlesInverse_ssse3(int32_t order, const double* sine, int32_t d, double* dst)
{
    return buildPairedSplitTwiddlesInverse(order, kTwoLevelSplitOrder_ssse3, sine, d, dst);
}

uint8_t* buildSplitTwiddlesForward_sse41(int32_t order, const double* sine, int32_t d, double* dst)
{
    return buildPairedSplitTwiddlesForward(order, kTwoLevelSplitOrder_sse41, sine, d, dst);
}

uint8_t* buildSplitTwiddlesInverse_sse41(int32_t order, const double* sine, int32_t d, double* dst)
{
    return buildPairedSplitTwiddlesInverse(order, kTwoLevelSplitOrder_sse41, sine, d, dst);
}

uint8_t* buildSplitTwiddlesForward_avx(int32_t order, const double* sine, int32_t d, double* dst)
{
    return buildPairedSplitTwiddlesForward(order, kTwoLevelSplitOrder_avx, sine, d, dst);
}

uint8_t* buildSplitTwiddlesInverse_avx(int32_t order, const double* sine, int32_t d, double* dst)
{
    return buildPairedSplitTwiddlesInverse(order, kTwoLevelSplitOrder_avx, sine, d, dst);
}

} // namespace zyn
