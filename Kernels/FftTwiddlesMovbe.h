#pragma once

#include <cstdint>

// The twiddle tables of the SSSE3-with-MOVBE class, whose transforms read
// single interleaved values (cos, -sin) rather than pairs. Not compiled with
// instruction-set flags, so that they can be built and checked anywhere.

namespace zyn {

// The triple table of the iterative transform of 2^k elements: for j = 0 to
// 2^k / 4 the factors w(j), w(2 j), w(3 j), w(x) = e^(-2 pi i x / 2^k);
// 16 * 2^k bytes reserved. Returns the first 32-byte boundary behind them.
uint8_t* buildComplexTwiddles_movbe(int32_t k, const double* sine, int32_t d, double* dst);

// The quarter table of 2^k: w(j) for j = 0 to 2^k / 4 - 1, the factors of
// the radix-2 combine. Returns the first 32-byte boundary behind it.
uint8_t* buildCombineTwiddles_movbe(int32_t k, const double* sine, int32_t d, double* dst);

// From this order on the split tables have a fine and a coarse part.
constexpr int32_t kTwoLevelSplitOrder_movbe = 18;

// Real-split tables by bin: below the two-level order entry k (k = 0 to
// N/4 - 1) is (0.5 cos, 0.5 - 0.5 sin) of theta(k) forward and (cos, -sin)
// inverse; from it both are 512 fine entries (cos, -sin) of theta(f), then
// N/2048 coarse entries of theta(512 c).
uint8_t* buildSplitTwiddlesForward_movbe(int32_t order, const double* sine, int32_t d, double* dst);
uint8_t* buildSplitTwiddlesInverse_movbe(int32_t order, const double* sine, int32_t d, double* dst);

// The column-pass triples of one level of 2^v elements, outerBits upper bits
// joined in radix-4 passes over chunks of 2^chunkBits elements: per chunk,
// per pass, per sub-row, per column, the factors w^j, w^2j, w^3j of that
// pass. Returns the address behind the last value.
double* writeTripleLevelTable(int32_t v, int32_t outerBits, int32_t chunkBits, const double* sine, int32_t d,
                              double* out);

} // namespace zyn
