#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// The real FFT of the SSSE3-with-MOVBE class (dispatch index 3, orders 0 to
// 27): the contracts of RealFft_sse2.h with spec records that
// realFftInitSpec_movbe built.
KernelStatus realFftForward_movbe(const double* src, double* dst, const void* spec, uint8_t* work);
KernelStatus realFftInverse_movbe(const double* src, double* dst, const void* spec, uint8_t* work);

KernelStatus realFftForwardInPlace_movbe(double* data, const void* spec, uint8_t* work);
KernelStatus realFftInverseInPlace_movbe(double* data, const void* spec, uint8_t* work);

// The real split with this class's tables (by bin; two-level from 2^17
// bins), one bin pair at a time.
void realSplitForward_movbe(double* data, int32_t halfLength, const double* table);
void realSplitInverse_movbe(const double* src, double* dst, int32_t halfLength, const double* table);

} // namespace zyn
