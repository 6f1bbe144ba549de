#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// dst[k] = a[k] * b[k] over len interleaved complex elements.
KernelStatus complexMul_sse2(const double* a, const double* b, double* dst, int32_t len);
// dst[k] = dst[k] + a[k] * b[k], the first partial product added first.
KernelStatus complexMulAdd_sse2(const double* a, const double* b, double* dst, int32_t len);
// x[i] = x[i] * c; unchecked, the callers pass a valid x and n >= 1.
void mulConstInPlace_sse2(double c, double* x, int32_t n);

} // namespace zyn
