#pragma once

// Four complex positions in two 256-bit vectors (their four real parts, then
// their four imaginary parts) and the operations every four-lane pass of the
// AVX class shares. Only files built with AVX include this. Internal linkage:
// each of them compiles its own copy, so no caller without AVX can be linked
// to one.

#include <immintrin.h>

#define ZYN_QUAD_INLINE inline __attribute__((always_inline))

namespace zyn::quad_avx {
namespace {

struct CQuad
{
    __m256d re;
    __m256d im;
};

ZYN_QUAD_INLINE CQuad operator+(CQuad a, CQuad b)
{
    return {_mm256_add_pd(a.re, b.re), _mm256_add_pd(a.im, b.im)};
}
ZYN_QUAD_INLINE CQuad operator-(CQuad a, CQuad b)
{
    return {_mm256_sub_pd(a.re, b.re), _mm256_sub_pd(a.im, b.im)};
}

ZYN_QUAD_INLINE CQuad loadQuad(const double* p)
{
    return {_mm256_loadu_pd(p), _mm256_loadu_pd(p + 4)};
}

ZYN_QUAD_INLINE void storeQuad(double* p, CQuad v)
{
    _mm256_storeu_pd(p, v.re);
    _mm256_storeu_pd(p + 4, v.im);
}

// Multiplication by -i (forward) or +i (inverse): an exchange and a sign flip.
template <bool Forward>
ZYN_QUAD_INLINE CQuad rotQuarter(CQuad a)
{
    const __m256d flip = _mm256_set1_pd(-0.0);
    if constexpr (Forward)
        return {a.im, _mm256_xor_pd(a.re, flip)};
    else
        return {_mm256_xor_pd(a.im, flip), a.re};
}

// Forward product by the stored twiddle w = (c, t), t = -sin, or the inverse
// product by its conjugate.
template <bool Forward>
ZYN_QUAD_INLINE CQuad mulTwiddle(CQuad a, __m256d c, __m256d t)
{
    if constexpr (Forward)
        return {_mm256_sub_pd(_mm256_mul_pd(a.re, c), _mm256_mul_pd(a.im, t)),
                _mm256_add_pd(_mm256_mul_pd(a.re, t), _mm256_mul_pd(a.im, c))};
    else
        return {_mm256_add_pd(_mm256_mul_pd(a.re, c), _mm256_mul_pd(a.im, t)),
                _mm256_sub_pd(_mm256_mul_pd(a.im, c), _mm256_mul_pd(a.re, t))};
}

} // namespace
} // namespace zyn::quad_avx
