#pragma once

#include <cstdint>

// The radix of each pass of the iterative complex FFTs of 2^k elements (k of
// 4 or more), one plan per CPU class that uses one; each returns the number
// of passes. The twiddle builders and the transforms read the same plan.
// Internal linkage: flagged and unflagged files each evaluate their own copy.

namespace zyn {
namespace {

// Baseline: the first pass is radix 4 when k is 4 or 6, else radix 8; a later
// pass is radix 4 when the bits still to do are 2 or 4, else radix 8.
constexpr int32_t complexFftPassPlan_sse2(int32_t k, int32_t (&radices)[8])
{
    int32_t count = 0;
    int32_t done = (k == 4 || k == 6) ? 2 : 3;
    radices[count++] = done == 2 ? 4 : 8;
    while (done < k) {
        const int32_t rest = k - done;
        const int32_t bits = (rest == 2 || rest == 4) ? 2 : 3;
        radices[count++] = 1 << bits;
        done += bits;
    }
    return count;
}

// SSSE3 and SSE4.1 classes: the first pass is radix 4 when k is 4, 5, 7, 8
// or 10, else radix 8; a later pass is radix 4 when the bits still to do are
// 2, 4, 5 or 7, else radix 8.
constexpr int32_t complexFftPassPlan_ssse3(int32_t k, int32_t (&radices)[8])
{
    int32_t count = 0;
    int32_t done = (k == 4 || k == 5 || k == 7 || k == 8 || k == 10) ? 2 : 3;
    radices[count++] = done == 2 ? 4 : 8;
    while (done < k) {
        const int32_t rest = k - done;
        const int32_t bits = (rest == 2 || rest == 4 || rest == 5 || rest == 7) ? 2 : 3;
        radices[count++] = 1 << bits;
        done += bits;
    }
    return count;
}

// AVX class. Up to 2^10 elements: the first pass is radix 8; a later pass is
// radix 4 when the bits still to do are 2 or 4 (the last two passes then
// both radix 4), else radix 8. Above: the first pass is radix 4; then, over
// the bits that fit a block of 1024 elements (its sub-transforms S = 2^(10 -
// done) each), radix 4 for even k, radix 8 right after the first pass,
// radix 4 for k = 11, radix 8 while S >= 8, an end at k = 13, else radix 4;
// then radix 4 for even k or 4 bits to do, else radix 8, until a radix-4 last
// pass is left.
constexpr int32_t complexFftPassPlan_avx(int32_t k, int32_t (&radices)[8])
{
    int32_t count = 0;
    if (k <= 10) {
        int32_t done = 3;
        radices[count++] = 8;
        while (done < k) {
            const int32_t bits = (k - done == 2 || k - done == 4) ? 2 : 3;
            radices[count++] = 1 << bits;
            done += bits;
        }
        return count;
    }
    int32_t done = 2;
    radices[count++] = 4;
    while (10 - done >= 2) {
        int32_t bits = 2;
        if (k % 2 == 0)
            bits = 2;
        else if (done == 2)
            bits = 3;
        else if (k == 11)
            bits = 2;
        else if (10 - done >= 3)
            bits = 3;
        else if (k == 13)
            break;
        radices[count++] = 1 << bits;
        done += bits;
    }
    // Read for k up to 17, the longest block of the class (at most 8 passes).
    while (k - done > 2) {
        const int32_t bits = (k % 2 == 0 || k - done == 4) ? 2 : 3;
        radices[count++] = 1 << bits;
        done += bits;
    }
    radices[count++] = 4;
    return count;
}

} // namespace
} // namespace zyn
