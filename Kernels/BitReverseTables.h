#pragma once

#include <cstdint>

namespace zyn {

// Whole-length table for 2^k complex elements: 2^(k-2) + 1 entries, entry i
// being 2 rev_(k-2)(i) (a position in doubles), closed by 0. Returns the
// first 32-byte boundary behind it; for k below 2 writes nothing.
uint8_t* initBitReverseTable(int32_t k, int32_t* table);

// Swap-pair table for b index bits: pairs (4k, 4 rev(k)) with k < rev(k), a 0,
// the self-reversed 4k filling the rest downwards, a closing 0 in entry
// 2^(b-2). Returns the first 32-byte boundary behind it.
uint8_t* buildBitReverseSwapPairs(int32_t b, int32_t* table);

// Tiled table for 2^L elements and 2^b x 2^b tiles: 2^(L-2b) tile partner
// entries 2^b rev_(L-2b)(i), then the swap-pair table for 2b bits.
uint8_t* buildBitReverseIndexTable(int32_t L, int32_t b, int32_t* table);

} // namespace zyn
