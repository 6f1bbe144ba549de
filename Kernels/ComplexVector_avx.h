#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// The complex products of the AVX class (dispatch index 5).
// complexMul_avx: the bits of complexMul_sse2. When dst overlaps a or b (in
// place, or in part) every element is computed alone in ascending order, its
// inputs read before its result is written.
KernelStatus complexMul_avx(const double* a, const double* b, double* dst, int32_t len);
// dst[k] = a[k] * b[k] + dst[k]: the product first, then the sum, so the
// last bit may differ from the other classes' member.
KernelStatus complexMulAdd_avx(const double* a, const double* b, double* dst, int32_t len);

} // namespace zyn
