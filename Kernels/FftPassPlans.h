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

} // namespace
} // namespace zyn
