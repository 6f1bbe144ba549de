#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

// Size query and spec set-up of the AVX class (dispatch index 5). Not
// compiled with instruction-set flags; the set-up clears the header with the
// class's own zero fill, so it runs where the class runs.

namespace zyn {

KernelStatus realFftGetBufferSizes_avx(int32_t order, int32_t flag, int32_t hint, int32_t* specSize, int32_t* initSize,
                                       int32_t* workSize);
KernelStatus realFftInitSpec_avx(void** spec, int32_t order, int32_t flag, int32_t hint, uint8_t* specMem,
                                 uint8_t* initBuf);

} // namespace zyn
