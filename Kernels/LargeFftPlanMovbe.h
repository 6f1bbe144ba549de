#pragma once

#include "Kernels/RealFftSpec.h"

#include <cstdint>

// The large-order plan of the SSSE3-with-MOVBE class (complex orders 13 to
// 26): sizes and tables. Not compiled with instruction-set flags, so that the
// tables can be built and checked on any processor.

namespace zyn {

// Plan by complex order n (read for n = 13 to 26): the outer levels P(n),
// joined by radix-4 column passes (0: two blocks joined by one radix-2
// level), and the chunk order R(n). Each file that reads them holds its own
// copy.
constexpr int32_t kLargePlanOuterOrder_movbe[27] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                    4, 6, 6, 6, 6, 4, 6, 6, 6, 6, 6, 6, 6};
constexpr int32_t kLargePlanChunkOrder_movbe[27] = {0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
                                                    10, 10, 10, 10, 10, 10, 10, 10, 12, 12, 12, 12, 12};
// Longest block the iterative transform handles (2^12 elements).
constexpr int32_t kBlockFftLimit_movbe = 12;
// From this complex order the bit reversal runs in 32 x 32 tiles.
constexpr int32_t kTiledBitReverseOrder_movbe = 14;
constexpr int32_t kBitReverseTileBits_movbe = 5;
constexpr int32_t kTiledBitReverseWork_movbe = 32768;
// The highest order of the class's real FFT.
constexpr int32_t kRealFftHighestOrder_movbe = 27;

// Spec, initialisation and work parts of the large orders (complex order L =
// 13 to 26); the initialisation part is always 0.
void realFftLargeSizes_movbe(int32_t L, int32_t* specPart, int32_t* initPart, int32_t* workPart);
void realFftLargeSizesLevel_movbe(int32_t v, int32_t depth, int32_t* specPart, int32_t* initPart,
                                  int32_t* workPart);

// Builds the bit-reversal table, block twiddles and level tables (or, at
// complex order 13, the combine twiddles) from start (directly behind the
// header) and sets the spec's table pointers and workSize. Returns the
// address behind the last table.
uint8_t* initLargeFftPlan_movbe(RealFftSpec* spec, int32_t L, const double* sine, int32_t d, uint8_t* start);
uint8_t* initLargeFftPlanLevel_movbe(RealFftSpec* spec, int32_t v, const double* sine, int32_t d, int32_t depth,
                                     uint8_t* start);

} // namespace zyn
