#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// Scaling flags of the real FFT spec record.
enum : int32_t
{
    realFftScaleForward = 1, // forward by 1/N
    realFftScaleInverse = 2, // inverse by 1/N
    realFftScaleBoth = 4,    // both by 1/sqrt(N)
    realFftScaleNone = 8,
};

constexpr int32_t kRealFftHighestOrder_sse2 = 28;

KernelStatus realFftGetBufferSizes_sse2(int32_t order, int32_t flag, int32_t hint, int32_t* specSize,
                                        int32_t* initSize, int32_t* workSize);
KernelStatus realFftInitSpec_sse2(void** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                                  uint8_t* initBuf);

} // namespace zyn
