#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// The memory kernels of the AVX class. Counts are bytes (doubles for
// zeroFillDoubles_avx); the checked forms report a null pointer before a
// count below 1 and write nothing on either. Copies take areas that do not
// overlap. Above 2 MiB (fills) or 1 MiB (copies) the checked forms stream
// with non-temporal stores when the count exceeds the largest cache.
KernelStatus scaleVector_avx(double scale, double* data, int32_t count);
KernelStatus zeroFillDoubles_avx(double* data, int32_t count);
void* zeroFillBytes_avx(void* dst, int32_t bytes);
void* zeroFillBytesStreaming_avx(void* dst, int32_t bytes);
KernelStatus zeroFillBytesChecked_avx(void* dst, int32_t bytes);
KernelStatus checkedBlockCopy_avx(const void* src, void* dst, int32_t bytes);
void* blockCopy_avx(const void* src, void* dst, int32_t bytes);
void* blockCopyStreaming_avx(const void* src, void* dst, int32_t bytes);

} // namespace zyn
