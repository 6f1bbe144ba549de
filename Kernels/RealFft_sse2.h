#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// Real FFT of the spec record's order between the same array or disjoint
// arrays; the forward result and the inverse input are packed spectra.
KernelStatus realFftForward_sse2(const double* src, double* dst, const void* spec, uint8_t* work);
KernelStatus realFftInverse_sse2(const double* src, double* dst, const void* spec, uint8_t* work);

KernelStatus realFftForwardInPlace_sse2(double* data, const void* spec, uint8_t* work);
KernelStatus realFftInverseInPlace_sse2(double* data, const void* spec, uint8_t* work);

// The real split between the half-length complex transform Z and the packed
// spectrum X, for bins 1 .. M - 1 of M complex bins.
void realSplitForward_sse2(double* data, int32_t halfLength, const double* table);
void realSplitInverse_sse2(const double* src, double* dst, int32_t halfLength, const double* table);

} // namespace zyn
