#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// The real FFT of the AVX class (dispatch index 5): the contracts of
// RealFft_sse2.h with spec records that realFftInitSpec_avx built.
KernelStatus realFftForward_avx(const double* src, double* dst, const void* spec, uint8_t* work);
KernelStatus realFftInverse_avx(const double* src, double* dst, const void* spec, uint8_t* work);

KernelStatus realFftForwardInPlace_avx(double* data, const void* spec, uint8_t* work);
KernelStatus realFftInverseInPlace_avx(double* data, const void* spec, uint8_t* work);

// The real split with this class's tables (two-level from 65536 bins).
void realSplitForward_avx(double* data, int32_t halfLength, const double* table);
void realSplitInverse_avx(const double* src, double* dst, int32_t halfLength, const double* table);

} // namespace zyn
