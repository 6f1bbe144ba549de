#pragma once

#include <cstdint>

namespace zyn {

// 32-byte aligned memory the kernels allocate for themselves. The raw block
// address is kept in the 8 bytes before the aligned one.
void* kernelAlignedAlloc(int32_t size);
void kernelAlignedFree(void* block) noexcept;

} // namespace zyn
