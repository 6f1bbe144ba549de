#pragma once

#include "Kernels/RealFftSpec.h"

#include <cstdint>

// The large-order plan of the AVX class (complex orders 18 to 27): sizes
// and tables. Not compiled with instruction-set flags, so that the tables can
// be built and checked on any processor.

namespace zyn {

// Plan by complex order n (entries below 18 are never read): the outer
// levels P(n) joined by column passes and the chunk order R(n) of the
// gathered chunks. Each file that reads them holds its own copy.
constexpr int32_t kLargePlanOuterOrder_avx[31] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                  0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 8, 8, 8, 8, 8};
constexpr int32_t kLargePlanChunkOrder_avx[31] = {0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
                                                  0, 0, 9, 9, 9, 9, 13, 13, 13, 13, 13, 13, 13, 13, 13};
// Longest block the iterative transform handles (2^17 elements).
constexpr int32_t kBlockFftLimit_avx = 17;
// From this complex order the bit reversal runs in 32 x 32 tiles.
constexpr int32_t kTiledBitReverseOrder_avx = 18;
constexpr int32_t kBitReverseTileBits_avx = 5;
// Two tiles of 1024 elements.
constexpr int32_t kTiledBitReverseWork_avx = 32768;

// Spec, initialisation and work parts of the large orders (complex order L =
// 18 to 27); the initialisation part is always 0.
void realFftLargeSizes_avx(int32_t L, int32_t* specPart, int32_t* initPart, int32_t* workPart);
void realFftLargeSizesLevel_avx(int32_t v, int32_t depth, int32_t* specPart, int32_t* initPart, int32_t* workPart);

// Builds the bit-reversal table, block twiddles and level tables from start
// (directly behind the header) and sets the spec's table pointers and
// workSize. The level tables hold the column passes' twiddles in groups of
// four positions (four real parts, four imaginary parts per power), the
// grouping of the class's split blocks. Returns the address behind the last
// table.
uint8_t* initLargeFftPlan_avx(RealFftSpec* spec, int32_t L, const double* sine, int32_t d, uint8_t* start);
uint8_t* initLargeFftPlanLevel_avx(RealFftSpec* spec, int32_t v, const double* sine, int32_t d, int32_t depth,
                                   uint8_t* start);

} // namespace zyn
