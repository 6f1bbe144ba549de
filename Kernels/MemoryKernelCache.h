#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// Largest cache for the copy and fill kernels, asked afresh on every call
// (see KernelCpuFeatures.h); 0 when the processor names none.
int32_t memoryKernelCacheSize();

// The AVX class's largest cache: getLargestCacheSize's answer, kept for the
// process; a processor a test installed for the memory kernels is asked
// afresh instead.
KernelStatus memoryKernelLargestCache(int32_t* size);

} // namespace zyn
