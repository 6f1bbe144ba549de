#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// The real FFT of the SSE4.1 class (dispatch index 4): the contracts of
// RealFft_sse2.h with spec records that realFftInitSpec_sse41 built.
KernelStatus realFftForward_sse41(const double* src, double* dst, const void* spec, uint8_t* work);
KernelStatus realFftInverse_sse41(const double* src, double* dst, const void* spec, uint8_t* work);

KernelStatus realFftForwardInPlace_sse41(double* data, const void* spec, uint8_t* work);
KernelStatus realFftInverseInPlace_sse41(double* data, const void* spec, uint8_t* work);

// The real split with this class's tables (two-level from 262144 bins).
void realSplitForward_sse41(double* data, int32_t halfLength, const double* table);
void realSplitInverse_sse41(const double* src, double* dst, int32_t halfLength, const double* table);

} // namespace zyn
