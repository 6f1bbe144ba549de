#pragma once

// The bit-reversal permutations over whole-length tables (4 x 4 blocks of
// elements, four consecutive elements per row) and over swap-pair lists, for
// the CPU classes whose tables have these forms. Internal linkage: every file
// that includes this compiles its own copy with its own instruction-set flags.

#include <emmintrin.h>

#include <cstdint>

namespace zyn::bitrev_sse2 {
namespace {

constexpr int kRev2[4] = {0, 2, 1, 3};
constexpr int kRev3[8] = {0, 4, 2, 6, 1, 5, 3, 7};

inline __m128d loadElement(const double* base, int64_t element)
{
    return _mm_loadu_pd(base + 2 * element);
}

inline void storeElement(double* base, int64_t element, __m128d v)
{
    _mm_storeu_pd(base + 2 * element, v);
}

// The 4 x 4 block of c: rows t are 4 consecutive elements, n/4 elements apart.
inline void loadBlock(const double* base, int64_t quarter, int64_t first, __m128d (&b)[4][4])
{
    for (int t = 0; t < 4; ++t)
        for (int l = 0; l < 4; ++l)
            b[t][l] = loadElement(base, t * quarter + first + l);
}

// Row t, column l of the destination block takes row rev2(l), column rev2(t).
inline void storeBlockPermuted(double* base, int64_t quarter, int64_t first, const __m128d (&b)[4][4])
{
    for (int t = 0; t < 4; ++t)
        for (int l = 0; l < 4; ++l)
            storeElement(base, t * quarter + first + l, b[kRev2[l]][kRev2[t]]);
}

inline void swapElements(double* base, int64_t i, int64_t j)
{
    const __m128d a = loadElement(base, i);
    const __m128d b = loadElement(base, j);
    storeElement(base, i, b);
    storeElement(base, j, a);
}

// Entry c of the whole-length table is 8 c', c' = rev(c) the partner block.
inline void bitReverseInPlaceBlocks(double* data, int64_t n, const int32_t* table)
{
    if (n == 8) {
        swapElements(data, 1, 4);
        swapElements(data, 3, 6);
        return;
    }
    const int64_t quarter = n / 4;
    __m128d a[4][4];
    __m128d b[4][4];
    for (int64_t c = n / 16 - 1; c >= 0; --c) {
        const int64_t partner = table[c] / 8;
        if (partner < c)
            continue;
        loadBlock(data, quarter, 4 * c, a);
        if (partner == c) {
            storeBlockPermuted(data, quarter, 4 * c, a);
        } else {
            loadBlock(data, quarter, 4 * partner, b);
            storeBlockPermuted(data, quarter, 4 * partner, a);
            storeBlockPermuted(data, quarter, 4 * c, b);
        }
    }
}

// ReadThroughTable: every destination block in turn takes its partner's
// source block; otherwise every source block in turn goes to its partner's
// place. The same arrangement either way.
template <bool ReadThroughTable>
void bitReverseCopyBlocks(const double* src, double* dst, int64_t n, const int32_t* table)
{
    if (n == 8) {
        for (int i = 0; i < 8; ++i)
            storeElement(dst, i, loadElement(src, kRev3[i]));
        return;
    }
    const int64_t quarter = n / 4;
    __m128d a[4][4];
    for (int64_t c = n / 16 - 1; c >= 0; --c) {
        const int64_t partner = table[c] / 8;
        if constexpr (ReadThroughTable) {
            loadBlock(src, quarter, 4 * partner, a);
            storeBlockPermuted(dst, quarter, 4 * c, a);
        } else {
            loadBlock(src, quarter, 4 * c, a);
            storeBlockPermuted(dst, quarter, 4 * partner, a);
        }
    }
}

// The swap-pair list of log2 n bits: pairs (4k, 4c), a 0 standing for k = 0,
// the self-reversed 4k up to the closing 0.
inline void bitReverseBySwapPairs(double* tile, int64_t n, const int32_t* swapTable)
{
    if (n < 4)
        return;
    const int64_t h = n / 2;
    const int32_t* entry = swapTable;
    for (; entry[0] > 0; entry += 2) {
        const int64_t e = entry[0] / 2;
        const int64_t f = entry[1] / 2;
        const __m128d e0 = loadElement(tile, e), e1 = loadElement(tile, e + 1);
        const __m128d e2 = loadElement(tile, h + e), e3 = loadElement(tile, h + e + 1);
        const __m128d f0 = loadElement(tile, f), f1 = loadElement(tile, f + 1);
        const __m128d f2 = loadElement(tile, h + f), f3 = loadElement(tile, h + f + 1);
        storeElement(tile, e, f0);
        storeElement(tile, e + 1, f2);
        storeElement(tile, h + e, f1);
        storeElement(tile, h + e + 1, f3);
        storeElement(tile, f, e0);
        storeElement(tile, f + 1, e2);
        storeElement(tile, h + f, e1);
        storeElement(tile, h + f + 1, e3);
    }
    do {
        const int64_t e = entry[0] / 2;
        swapElements(tile, e + 1, h + e);
        ++entry;
    } while (entry[0] != 0);
}

// The same permutation from src into a distinct dst: each element is read
// once and written once. Below 8 elements no table is read.
inline void bitReverseCopyBySwapPairs(const double* src, double* dst, int64_t n, const int32_t* swapTable)
{
    if (n < 8) {
        storeElement(dst, 0, loadElement(src, 0));
        if (n > 2) {
            storeElement(dst, 1, loadElement(src, 2));
            storeElement(dst, 2, loadElement(src, 1));
        }
        if (n > 1)
            storeElement(dst, n - 1, loadElement(src, n - 1));
        return;
    }
    const int64_t h = n / 2;
    const int32_t* entry = swapTable;
    for (; entry[0] > 0; entry += 2) {
        const int64_t e = entry[0] / 2;
        const int64_t f = entry[1] / 2;
        storeElement(dst, f, loadElement(src, e));
        storeElement(dst, f + 1, loadElement(src, h + e));
        storeElement(dst, h + f, loadElement(src, e + 1));
        storeElement(dst, h + f + 1, loadElement(src, h + e + 1));
        storeElement(dst, e, loadElement(src, f));
        storeElement(dst, e + 1, loadElement(src, h + f));
        storeElement(dst, h + e, loadElement(src, f + 1));
        storeElement(dst, h + e + 1, loadElement(src, h + f + 1));
    }
    do {
        const int64_t e = entry[0] / 2;
        storeElement(dst, e, loadElement(src, e));
        storeElement(dst, e + 1, loadElement(src, h + e));
        storeElement(dst, h + e, loadElement(src, e + 1));
        storeElement(dst, h + e + 1, loadElement(src, h + e + 1));
        ++entry;
    } while (entry[0] != 0);
}

} // namespace
} // namespace zyn::bitrev_sse2
