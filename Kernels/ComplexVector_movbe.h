#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// dst[k] = a[k] * b[k]: the bits of complexMul_sse2, streaming stores for
// long vectors included. The member of the SSSE3-with-MOVBE class.
KernelStatus complexMul_movbe(const double* a, const double* b, double* dst, int32_t len);

} // namespace zyn
