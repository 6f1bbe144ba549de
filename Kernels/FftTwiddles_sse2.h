#pragma once

#include <cstdint>

namespace zyn {

// Quarter-wave sine table Q[k] = sin(2 pi k / 2^d), k = 0 .. 2^d / 4.
// The constant one has d = 10 and serves the orders up to 10.
const double* constantSineTable1024();
constexpr int32_t kConstantSineTableOrder = 10;

struct TwiddleAngle
{
    double c; // cos(2 pi x / S)
    double s; // sin(2 pi x / S)
};

// cos and sin of 2 pi x / S (0 <= x < S, S a power of two dividing 2^d), read
// from Q by folding the angle into the first quadrant.
TwiddleAngle sineTableAngle(const double* sine, int32_t d, int64_t x, int64_t S);

// Writes the pair-split twiddles e^(-2 pi i x / S) of two positions:
// cos x0, cos x1, -sin x0, -sin x1. Returns the address behind them.
double* writeTwiddlePair(double* out, const double* sine, int32_t d, int64_t x0, int64_t x1, int64_t S);

// Sine table of order d = order (11 to 28) into table (32-byte aligned).
// Returns the first 32-byte boundary behind its last entry.
uint8_t* buildSinCosTable_sse2(int32_t order, double* table);

// Pass twiddles of the iterative complex FFT of 2^k elements, pair-split, in
// the order the passes read them; 16 * 2^k bytes reserved. The baseline
// member uses the baseline pass plan, the SSSE3 member (shared with the
// SSE4.1 class) the SSSE3 plan of FftPassPlans.h.
uint8_t* buildComplexTwiddles_sse2(int32_t k, const double* sine, int32_t d, double* dst);
uint8_t* buildComplexTwiddles_ssse3(int32_t k, const double* sine, int32_t d, double* dst);
// The AVX class's pass plan over the same pair layout (k up to 17).
uint8_t* buildComplexTwiddles_avx(int32_t k, const double* sine, int32_t d, double* dst);
// The same for any plan: passes radices, the first of them without twiddles.
uint8_t* buildPassTwiddles(int32_t k, const int32_t* radices, int32_t passes, const double* sine, int32_t d,
                           double* dst);

// Real-split twiddles of a real FFT of 2^order points, in pairs of bins, as
// one table of N/4 entries below twoLevelOrder and from it as the fine and
// coarse parts shared by both directions.
uint8_t* buildPairedSplitTwiddlesForward(int32_t order, int32_t twoLevelOrder, const double* sine, int32_t d,
                                         double* dst);
uint8_t* buildPairedSplitTwiddlesInverse(int32_t order, int32_t twoLevelOrder, const double* sine, int32_t d,
                                         double* dst);

// From these orders on the split tables have a fine and a coarse part.
constexpr int32_t kTwoLevelSplitOrder_sse2 = 18;
constexpr int32_t kTwoLevelSplitOrder_ssse3 = 17;
constexpr int32_t kTwoLevelSplitOrder_sse41 = 19;
constexpr int32_t kTwoLevelSplitOrder_avx = 17;

uint8_t* buildSplitTwiddlesForward_sse2(int32_t order, const double* sine, int32_t d, double* dst);
uint8_t* buildSplitTwiddlesInverse_sse2(int32_t order, const double* sine, int32_t d, double* dst);
uint8_t* buildSplitTwiddlesForward_ssse3(int32_t order, const double* sine, int32_t d, double* dst);
uint8_t* buildSplitTwiddlesInverse_ssse3(int32_t order, const double* sine, int32_t d, double* dst);
uint8_t* buildSplitTwiddlesForward_sse41(int32_t order, const double* sine, int32_t d, double* dst);
uint8_t* buildSplitTwiddlesInverse_sse41(int32_t order, const double* sine, int32_t d, double* dst);
uint8_t* buildSplitTwiddlesForward_avx(int32_t order, const double* sine, int32_t d, double* dst);
uint8_t* buildSplitTwiddlesInverse_avx(int32_t order, const double* sine, int32_t d, double* dst);

} // namespace zyn
