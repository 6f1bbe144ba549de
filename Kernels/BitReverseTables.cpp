/*
 * Fills caller-supplied memory with the index tables that the bit-reversal kernels walk. Each
 * builder steps a reversed counter beside a plain index, so no entry needs its bits reversed
 * separately. The tiled table ends in an ordinary swap-pair list.
 */
#include "Kernels/BitReverseTables.h"

namespace zyn {

namespace {

uint8_t* alignUp32(const void* p)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t(31));
}

// Advances a counter that runs in bit-reversed order over e = 2 * half values.
inline int32_t nextReversed(int32_t c, int32_t e)
{
    int32_t half = e / 2;
    // Adds one at the top bit and carries downwards: with e = 8, a c of 6 loses 4 and 2 and
    // becomes 1.
    while (half > 0 && half <= c) {
        c -= half;
        half /= 2;
    }
    return c + half;
}

} // namespace

uint8_t* initBitReverseTable(int32_t k, int32_t* table)
{
    if (k < 2)
        return reinterpret_cast<uint8_t*>(table);
    const int32_t e = int32_t(1) << (k - 2);
    int32_t c = 0;
    table[0] = 0;
    for (int32_t i = 1; i < e; ++i) {
        c = nextReversed(c, e);
        table[i] = 2 * c;
    }
    table[e] = 0;
    return alignUp32(table + e + 1);
}

uint8_t* buildBitReverseSwapPairs(int32_t b, int32_t* table)
{
    if (b < 2)
        return reinterpret_cast<uint8_t*>(table);
    const int32_t e = int32_t(1) << (b - 2);
    int32_t front = 0;
    int32_t back = e - 1;
    int32_t c = 0;
    for (int32_t k = 1; k < e; ++k) {
        c = nextReversed(c, e);
        if (k < c) {
            table[front++] = 4 * k;
            table[front++] = 4 * c;
        } else if (k == c) {
            table[back--] = 4 * k;
        }
    }
    // Pairs grow upwards, self-reversed entries downwards, and k = 0 is stored in neither, so
    // exactly one slot is left for this 0: b = 4 gives 4, 8, 0, 12, 0.
    table[front] = 0;
    table[e] = 0;
    return alignUp32(table + e + 1);
}

uint8_t* buildBitReverseIndexTable(int32_t L, int32_t b, int32_t* table)
{
    const int32_t tiles = int32_t(1) << (L - 2 * b);
    int32_t c = 0;
    table[0] = 0;
    for (int32_t i = 1; i < tiles; ++i) {
        c = nextReversed(c, tiles);
        table[i] = c << b;
    }
    return buildBitReverseSwapPairs(2 * b, table + tiles);
}

} // namespace zyn
