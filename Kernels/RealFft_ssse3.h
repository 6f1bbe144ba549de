#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// The real FFT of the SSSE3 class (dispatch index 2): the contracts of
// RealFft_sse2.h with spec records that realFftInitSpec_ssse3 built.
KernelStatus realFftForward_ssse3(const double* src, double* dst, const void* spec, uint8_t* work);
KernelStatus realFftInverse_ssse3(const double* src, double* dst, const void* spec, uint8_t* work);

KernelStatus realFftForwardInPlace_ssse3(double* data, const void* spec, uint8_t* work);
KernelStatus realFftInverseInPlace_ssse3(double* data, const void* spec, uint8_t* work);

// The real split with this class's tables (two-level from 65536 bins).
void realSplitForward_ssse3(double* data, int32_t halfLength, const double* table);
void realSplitInverse_ssse3(const double* src, double* dst, int32_t halfLength, const double* table);

} // namespace zyn
