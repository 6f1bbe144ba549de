#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// dst[k] = dst[k] + a[k] * b[k], the first partial product added first: the
// bits of complexMulAdd_sse2. The member of the SSSE3 classes (indices 2, 3).
KernelStatus complexMulAdd_ssse3(const double* a, const double* b, double* dst, int32_t len);

} // namespace zyn
