#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// Scaling flags of realFftGetBufferSizes and realFftInitSpec.
enum : int32_t
{
    realFftScaleForward = 1, // forward by 1/N
    realFftScaleInverse = 2, // inverse by 1/N
    realFftScaleBoth = 4,    // both by 1/sqrt(N)
    realFftScaleNone = 8,
};

// Highest order of the real FFT. A CPU class may stop below it; its size
// query and spec set-up then refuse the orders above with kernelErrOrder.
constexpr int32_t kRealFftHighestOrder = 28;

// Reads the processor's features once and fixes the CPU class that every
// dispatched kernel runs. Called by library start-up before any kernel runs;
// the warnings only say how the class was found.
KernelStatus initKernelDispatch();

// The CPU class the dispatched operations run: 0 until initKernelDispatch.
int32_t getKernelDispatchIndex();

// Complex vectors are interleaved doubles (real, imaginary), len elements.
KernelStatus complexMul(const double* a, const double* b, double* dst, int32_t len);
KernelStatus complexMulAdd(const double* a, const double* b, double* dst, int32_t len);
// Two products in one pass, with the bits of complexMul (a1, b1) or
// complexMulAdd (a1, b1) followed by complexMulAdd (a2, b2); dst may be
// neither source.
KernelStatus complexMulPair(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                            int32_t len);
KernelStatus complexMulAddPair(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                               int32_t len);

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

// Whether an in-place transform can run on the buffers a caller holds:
// specBytes readable at spec, dataBytes of data and workBytes of work area
// (at any alignment). kernelOk when the record is a prepared one and the data
// holds its length and the work area what the transform needs, so that it
// never allocates; else kernelErrNullPointer, kernelErrSpec or kernelErrLength.
KernelStatus realFftCheckBuffers(const void* spec, int64_t specBytes, int64_t dataBytes, int64_t workBytes);

} // namespace zyn
