#pragma once

// Butterflies shared by the complex FFT passes of the CPU classes that work
// in two-lane vectors. A value is either one complex number in a two-lane
// vector (interleaved: real, imaginary) or two positions in two vectors
// (pair-split: the real parts of both, the imaginary parts of both). The
// arithmetic per lane is the same. Internal linkage: every file that includes
// this compiles its own copy with its own instruction-set flags.

#include <emmintrin.h>

#include <cstdint>

// The butterflies are forced inline: as calls their operands would travel
// through memory.
#define ZYN_FFT_INLINE inline __attribute__((always_inline))

namespace zyn::fft_sse2 {
namespace {

ZYN_FFT_INLINE __m128d signBits(bool low, bool high)
{
    return _mm_castsi128_pd(_mm_set_epi64x(high ? int64_t(0x8000000000000000ull) : 0,
                                           low ? int64_t(0x8000000000000000ull) : 0));
}

struct CI
{
    __m128d v;
};

struct CP
{
    __m128d re;
    __m128d im;
};

ZYN_FFT_INLINE CI operator+(CI a, CI b)
{
    return {_mm_add_pd(a.v, b.v)};
}
ZYN_FFT_INLINE CI operator-(CI a, CI b)
{
    return {_mm_sub_pd(a.v, b.v)};
}
ZYN_FFT_INLINE CI operator*(CI a, __m128d c)
{
    return {_mm_mul_pd(a.v, c)};
}
ZYN_FFT_INLINE CP operator+(CP a, CP b)
{
    return {_mm_add_pd(a.re, b.re), _mm_add_pd(a.im, b.im)};
}
ZYN_FFT_INLINE CP operator-(CP a, CP b)
{
    return {_mm_sub_pd(a.re, b.re), _mm_sub_pd(a.im, b.im)};
}
ZYN_FFT_INLINE CP operator*(CP a, __m128d c)
{
    return {_mm_mul_pd(a.re, c), _mm_mul_pd(a.im, c)};
}

// Multiplication by -i (forward) or +i (inverse): a swap and one sign flip.
template <bool Forward>
ZYN_FFT_INLINE CI rotQuarter(CI a)
{
    const __m128d s = _mm_shuffle_pd(a.v, a.v, 1);
    return {_mm_xor_pd(s, Forward ? signBits(false, true) : signBits(true, false))};
}

template <bool Forward>
ZYN_FFT_INLINE CP rotQuarter(CP a)
{
    const __m128d flip = signBits(true, true);
    if constexpr (Forward)
        return {a.im, _mm_xor_pd(a.re, flip)};
    else
        return {_mm_xor_pd(a.im, flip), a.re};
}

// Rotations by e^(-+ i pi/4) as (v + v') c and by e^(-+ 3 i pi/4) as
// (v - v') (-c), v' being v rotated by -+i and c the square root of one half
// rounded down.
constexpr double kSqrtHalfDown = 0.70710678118654746;

// The column passes of the large orders use the nearest double instead.
constexpr double kSqrtHalfNearest = 0.7071067811865476;

template <bool Forward, typename C>
ZYN_FFT_INLINE C rotEighth(C a, double sqrtHalf = kSqrtHalfDown)
{
    return (a + rotQuarter<Forward>(a)) * _mm_set1_pd(sqrtHalf);
}

template <bool Forward, typename C>
ZYN_FFT_INLINE C rotThreeEighths(C a, double sqrtHalf = kSqrtHalfDown)
{
    return (a - rotQuarter<Forward>(a)) * _mm_set1_pd(-sqrtHalf);
}

// Pair-split product with a stored twiddle (c, t), t = -sin: forward
// (x c - y t) + i (x t + y c); inverse by the conjugate (x c + y t) + i (y c - x t).
template <bool Forward>
ZYN_FFT_INLINE CP mulTwiddle(CP a, __m128d c, __m128d t)
{
    if constexpr (Forward)
        return {_mm_sub_pd(_mm_mul_pd(a.re, c), _mm_mul_pd(a.im, t)),
                _mm_add_pd(_mm_mul_pd(a.re, t), _mm_mul_pd(a.im, c))};
    else
        return {_mm_add_pd(_mm_mul_pd(a.re, c), _mm_mul_pd(a.im, t)),
                _mm_sub_pd(_mm_mul_pd(a.im, c), _mm_mul_pd(a.re, t))};
}

// 4-point DFT of y0 .. y3 in natural slot order.
template <bool Forward, typename C>
ZYN_FFT_INLINE void dft4(C y0, C y1, C y2, C y3, C (&z)[4])
{
    const C s02 = y0 + y2, d02 = y0 - y2, s13 = y1 + y3;
    const C r13 = rotQuarter<Forward>(y1 - y3);
    z[0] = s02 + s13;
    z[2] = s02 - s13;
    z[1] = d02 + r13;
    z[3] = d02 - r13;
}

// 8-point DFT: 4-point transforms of the even and of the odd slots, joined by
// the powers of e^(-+ i pi/4).
template <bool Forward, typename C>
ZYN_FFT_INLINE void dft8(const C (&y)[8], C (&z)[8], double sqrtHalf = kSqrtHalfDown)
{
    C e[4], o[4];
    dft4<Forward>(y[0], y[2], y[4], y[6], e);
    dft4<Forward>(y[1], y[3], y[5], y[7], o);
    const C p1 = rotEighth<Forward>(o[1], sqrtHalf);
    const C p2 = rotQuarter<Forward>(o[2]);
    const C p3 = rotThreeEighths<Forward>(o[3], sqrtHalf);
    z[0] = e[0] + o[0];
    z[4] = e[0] - o[0];
    z[1] = e[1] + p1;
    z[5] = e[1] - p1;
    z[2] = e[2] + p2;
    z[6] = e[2] - p2;
    z[3] = e[3] + p3;
    z[7] = e[3] - p3;
}

ZYN_FFT_INLINE CP loadPair(const double* p)
{
    return {_mm_load_pd(p), _mm_load_pd(p + 2)};
}

ZYN_FFT_INLINE CP loadPairUnaligned(const double* p)
{
    return {_mm_loadu_pd(p), _mm_loadu_pd(p + 2)};
}

ZYN_FFT_INLINE void storePair(double* p, CP v)
{
    _mm_store_pd(p, v.re);
    _mm_store_pd(p + 2, v.im);
}

ZYN_FFT_INLINE void storePairUnaligned(double* p, CP v)
{
    _mm_storeu_pd(p, v.re);
    _mm_storeu_pd(p + 2, v.im);
}

// Two interleaved elements from one pair-split pair.
ZYN_FFT_INLINE void storeInterleaved(double* p, CP v)
{
    _mm_storeu_pd(p, _mm_unpacklo_pd(v.re, v.im));
    _mm_storeu_pd(p + 2, _mm_unpackhi_pd(v.re, v.im));
}

} // namespace
} // namespace zyn::fft_sse2
