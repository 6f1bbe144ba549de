#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// The memory kernels of the SSSE3-with-MOVBE class: the contracts of
// VectorUtils_ssse3.h, with this class's own block copy.
KernelStatus scaleVector_movbe(double scale, double* data, int32_t count);
KernelStatus zeroFillDoubles_movbe(double* data, int32_t count);
void* zeroFillBytes_movbe(void* dst, int32_t bytes);
KernelStatus zeroFillBytesChecked_movbe(void* dst, int32_t bytes);
// The areas must not overlap.
KernelStatus checkedBlockCopy_movbe(const void* src, void* dst, int32_t bytes);
void* blockCopy_movbe(const void* src, void* dst, int32_t bytes);
// Work buffer of one transform call: 32-byte aligned, null on failure or for
// a count below 1.
void* fftWorkAlloc_movbe(int32_t bytes);
void fftWorkFree_movbe(void* block) noexcept;

} // namespace zyn
