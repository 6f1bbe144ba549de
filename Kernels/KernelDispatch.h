#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// Reads the processor's features once and fixes the CPU class that every
// dispatched kernel runs. Called by library start-up before any kernel runs;
// the warnings only say how the class was found.
KernelStatus initKernelDispatch();

// The CPU class the dispatched operations run: 0 until initKernelDispatch.
int32_t getKernelDispatchIndex();

// Complex vectors are interleaved doubles (real, imaginary), len elements.
KernelStatus complexMul(const double* a, const double* b, double* dst, int32_t len);
KernelStatus complexMulAdd(const double* a, const double* b, double* dst, int32_t len);

// Real FFT of 2^order doubles in place, packed spectrum layout. The work
// buffer may be null (the transform then allocates for the call).
KernelStatus realFftForwardInPlace(double* data, const void* spec, uint8_t* work);
KernelStatus realFftInverseInPlace(double* data, const void* spec, uint8_t* work);

// Byte counts the caller provides for realFftInitSpec and the transforms.
KernelStatus realFftGetBufferSizes(int32_t order, int32_t flag, int32_t hint, int32_t* specSize,
                                   int32_t* initSize, int32_t* workSize);
// Builds the FFT spec record in specMem; *spec receives it only on success.
KernelStatus realFftInitSpec(void** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                             uint8_t* initBuf);

} // namespace zyn
