#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// The memory kernels of the SSE4.1 class. Counts are bytes (doubles for
// zeroFillDoubles_sse41); the checked forms report a null pointer before a
// count below 1 and write nothing on either. scale 1 leaves the data, scale 0
// (either sign) zero-fills it. Copies take areas that do not overlap.
// Non-temporal stores bypass the caches for fills above 512 KiB that reach
// the largest leaf-2 cache, and for copies of 1 MiB or more that reach half
// of it; the processor is asked afresh on every such call.
KernelStatus scaleVector_sse41(double scale, double* data, int32_t count);
KernelStatus zeroFillDoubles_sse41(double* data, int32_t count);
void* zeroFillBytes_sse41(void* dst, int32_t bytes);
KernelStatus zeroFillBytesChecked_sse41(void* dst, int32_t bytes);
KernelStatus checkedBlockCopy_sse41(const void* src, void* dst, int32_t bytes);
void* blockCopy_sse41(const void* src, void* dst, int32_t bytes);

// Test seam: the XOR of every source byte the streaming copy has read ahead
// so far in this process (the value shows the reads took place, and where).
uint32_t blockCopyReadAheadXorForTesting_sse41();

} // namespace zyn
