#pragma once

#include "Kernels/RealFftSpec.h"

#include <cstdint>

namespace zyn {

// One level of the large-order complex FFT of 2^v elements: n upper bits are
// joined by column passes over gathered blocks of 2^B elements.
struct LargeFftLevel
{
    int32_t n;
    int32_t B;
};

constexpr int32_t kLargeFftLowestExponent_sse2 = 15;
constexpr int32_t kLargeFftHighestExponent_sse2 = 27;
// Longest block the iterative complex FFT handles (2^14 elements).
constexpr int32_t kBlockFftLimit_sse2 = 14;
// From this complex exponent on the bit reversal runs in 64 x 64 tiles.
constexpr int32_t kTiledBitReverseExponent_sse2 = 19;
constexpr int32_t kBitReverseTileExponent_sse2 = 6;
constexpr int32_t kTiledBitReverseWork_sse2 = 131072;

// Plan entry for v = 15 .. 27.
LargeFftLevel largeFftLevel_sse2(int32_t v);

// Spec record, initialisation and work parts of the large orders (complex
// exponent L = 15 .. 27); the initialisation part is always 0.
void realFftLargeSizes_sse2(int32_t L, int32_t* specPart, int32_t* initPart, int32_t* workPart);
void realFftLargeSizesLevel_sse2(int32_t v, int32_t depth, int32_t* specPart, int32_t* initPart,
                                 int32_t* workPart);

// Builds the bit-reversal table, block twiddles and level tables from start
// (directly behind the header) and sets the spec record's table pointers and
// workSize. Returns the address behind the last table.
uint8_t* initLargeFftPlan_sse2(RealFftSpec* spec, int32_t L, const double* sine, int32_t d, uint8_t* start);
uint8_t* initLargeFftPlanLevel_sse2(RealFftSpec* spec, int32_t v, const double* sine, int32_t d, int32_t depth,
                                    uint8_t* start);

// The column-pass twiddles of one level of 2^v elements whose outerBits upper
// bits are joined over chunks of 2^chunkBits elements, in the order the
// passes read them: per column block, per pass (radix 4 when 2, 4 or 6 bits
// remain, else 8), per position pair, per slot; the last radix-4 pass of a
// level with more than one pass holds half its positions and two slots. The
// layout of the classes whose level tables hold column pairs. Returns the
// address behind the last value.
double* writePairedLevelTable(int32_t v, int32_t outerBits, int32_t chunkBits, const double* sine, int32_t d,
                              double* out);

// The same values and order with `lanes` positions per group (2 or 4), each
// power as `lanes` cosines and then `lanes` negated sines (0 minus the sine,
// so that a zero sine is stored as +0.0).
double* writeLevelTableInLanes(int32_t v, int32_t outerBits, int32_t chunkBits, const double* sine, int32_t d,
                               int32_t lanes, double* out);

} // namespace zyn
