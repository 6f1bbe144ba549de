#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

// Size query and spec set-up of the SSE4.1 class (dispatch index 4). Not
// compiled with instruction-set flags; the set-up clears the header with the
// zero fill this class shares with the SSSE3 class.

namespace zyn {

KernelStatus realFftGetBufferSizes_sse41(int32_t order, int32_t flag, int32_t hint, int32_t* specSize,
                                         int32_t* initSize, int32_t* workSize);
KernelStatus realFftInitSpec_sse41(void** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                                   uint8_t* initBuf);

} // namespace zyn
