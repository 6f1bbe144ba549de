#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// The memory kernels of the SSSE3 class: the contracts of VectorUtils_sse2.h.
// scale 1 leaves the data, scale 0 zero-fills it.
KernelStatus scaleVector_ssse3(double scale, double* data, int32_t count);
KernelStatus zeroFillDoubles_ssse3(double* data, int32_t count);
void* zeroFillBytes_ssse3(void* dst, int32_t bytes);
KernelStatus zeroFillBytesChecked_ssse3(void* dst, int32_t bytes);
// The areas must not overlap.
KernelStatus checkedBlockCopy_ssse3(const void* src, void* dst, int32_t bytes);
void* blockCopy_ssse3(const void* src, void* dst, int32_t bytes);

} // namespace zyn
