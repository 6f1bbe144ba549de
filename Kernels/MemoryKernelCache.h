#pragma once

#include <cstdint>

namespace zyn {

// Largest cache for the copy and fill kernels, asked afresh on every call
// (see KernelCpuFeatures.h); 0 when the processor names none.
int32_t memoryKernelCacheSize();

} // namespace zyn
