#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// data[i] *= scale over count doubles.
KernelStatus scaleVector_sse2(double scale, double* data, int32_t count);
void* zeroFillBytes_sse2(void* dst, int32_t count);
KernelStatus zeroFillBytesChecked_sse2(void* dst, int32_t count);
// The areas must not overlap.
KernelStatus checkedBlockCopy_sse2(const void* src, void* dst, int32_t count);
void* blockCopy_sse2(const void* src, void* dst, int32_t count);
// Work buffer of one transform call: 32-byte aligned, null on failure.
void* fftWorkAlloc_sse2(int32_t count);
void fftWorkFree_sse2(void* block) noexcept;

} // namespace zyn
