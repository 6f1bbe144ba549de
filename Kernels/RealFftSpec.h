#pragma once

#include <cstddef>
#include <cstdint>

namespace zyn {

// Prepared description of one real FFT length, built by realFftInitSpec in
// the caller's memory (at its first 32-byte boundary, tables behind it) and
// only read by the transforms.
struct RealFftSpec
{
    int32_t specId;        // kRealFftSpecId once the scaling flag was accepted
    int32_t order;         // log2 of the real length N
    int32_t forwardScaled; // 1: the forward result is multiplied by scale
    int32_t inverseScaled; // 1: the inverse result is multiplied by scale
    double scale;
    int32_t hint;     // stored, never read
    int32_t workSize; // bytes of work one call needs, without alignment slack
    int32_t reserved0;
    const int32_t* bitReverseTable;
    const double* complexTwiddles;
    const double* combineTwiddles;
    const void* reserved1;
    const double* splitTwiddlesForward;
    const double* splitTwiddlesInverse;
    const void* reserved2[3];
    const double* levelTwiddles[3]; // column-pass twiddles per recursion depth
};

// Large-order plans nest at most this deep: one column-pass table per depth.
constexpr int32_t kLevelTwiddleDepths = 3;

constexpr int32_t kRealFftSpecId = 9;
constexpr int32_t kRealFftSpecHeaderSize = 136;

static_assert(sizeof(RealFftSpec) == kRealFftSpecHeaderSize);
static_assert(offsetof(RealFftSpec, bitReverseTable) == 40);
static_assert(offsetof(RealFftSpec, splitTwiddlesForward) == 72);
static_assert(offsetof(RealFftSpec, levelTwiddles) == 112);

} // namespace zyn
