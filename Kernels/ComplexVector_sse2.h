#pragma once

#include "Kernels/KernelStatus.h"

#include <cstdint>

namespace zyn {

// dst[k] = a[k] * b[k] over len interleaved complex elements.
KernelStatus complexMul_sse2(const double* a, const double* b, double* dst, int32_t len);
// dst[k] = dst[k] + a[k] * b[k], the first partial product added first.
KernelStatus complexMulAdd_sse2(const double* a, const double* b, double* dst, int32_t len);
// Two products summed in one pass, each element's bits those of complexMul_sse2
// (a1, b1) followed by complexMulAdd_sse2 (a2, b2): dst may be neither source.
KernelStatus complexMulPair_sse2(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                                 int32_t len);
// The bits of complexMulAdd_sse2 (a1, b1) followed by complexMulAdd_sse2 (a2, b2).
KernelStatus complexMulAddPair_sse2(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                                    int32_t len);
// x[i] = x[i] * c; unchecked, the callers pass a valid x and n >= 1.
void mulConstInPlace_sse2(double c, double* x, int32_t n);

} // namespace zyn
