/*
 * Declares the SSE2 size query and spec build; call the query first, since the build takes no
 * buffer lengths to check.
 */
#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

KernelStatus realFftGetBufferSizes_sse2(int32_t order, int32_t flag, int32_t hint, int32_t* specSize,
                                        int32_t* initSize, int32_t* workSize);
KernelStatus realFftInitSpec_sse2(void** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                                  uint8_t* initBuf);

} // namespace zyn
