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

// Two products summed in one pass, each element's bits those of complexMul_avx
// (a1, b1) followed by complexMulAdd_avx (a2, b2), or of complexMulAdd_avx
// twice: dst may be neither source.
KernelStatus complexMulPair_avx(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                                int32_t len);
KernelStatus complexMulAddPair_avx(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                                   int32_t len);

} // namespace zyn
