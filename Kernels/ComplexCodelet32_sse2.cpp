/*
 * Computes a 32-point complex DFT in SSE2, forward or inverse, with one complex value per vector.
 * A radix-4 step splits the input into four twiddled sequences of eight; each goes through an
 * 8-point transform, itself built from two 4-point ones, and its results land at every fourth
 * output. Direction and scaling are template parameters, so the four public functions only choose
 * an instantiation. All 32 points are loaded before the first store, so source and destination may
 * overlap.
 */
#include "Kernels/FftCodeletConstants.h"
#include "Kernels/FftCodelets.h"

#include "Kernels/FftButterflies_sse2.h"

#include <emmintrin.h>

namespace zyn {

namespace {

// One complex point per two-lane vector (real, imaginary). Negation flips the
// sign bit.
ZYN_FFT_INLINE __m128d signMask(bool low, bool high)
{
    // _mm_set_epi64x takes the high lane first, the reverse of this function's parameter order.
    return _mm_castsi128_pd(_mm_set_epi64x(high ? int64_t(0x8000000000000000ull) : 0,
                                           low ? int64_t(0x8000000000000000ull) : 0));
}

ZYN_FFT_INLINE __m128d swapParts(__m128d v)
{
    return _mm_shuffle_pd(v, v, 1);
}

// Multiplication by rho: -i forward (x, y) -> (y, -x), +i inverse -> (-y, x).
template <bool Forward>
ZYN_FFT_INLINE __m128d rho(__m128d v)
{
    return _mm_xor_pd(swapParts(v), Forward ? signMask(false, true) : signMask(true, false));
}

// Multiplies by e^(-+ i pi/4). Both parts are scaled before the addition, so each product is
// rounded first; forward, (1, 0) becomes (kSqrtHalf, -kSqrtHalf).
template <bool Forward>
ZYN_FFT_INLINE __m128d rotate1(__m128d v)
{
    const __m128d t = _mm_mul_pd(v, _mm_set1_pd(kSqrtHalf)); // (x', y')
    const __m128d s = swapParts(t);                            // (y', x')
    if constexpr (Forward)
        return _mm_add_pd(t, _mm_xor_pd(s, signMask(false, true))); // (x'+y', y'-x')
    else
        return _mm_add_pd(t, _mm_xor_pd(s, signMask(true, false))); // (x'-y', x'+y')
}

// Multiplies by e^(-+ 3 i pi/4), again with the products taken before the sums.
template <bool Forward>
ZYN_FFT_INLINE __m128d rotate3(__m128d v)
{
    const __m128d t = _mm_mul_pd(v, _mm_set1_pd(kSqrtHalf));
    const __m128d s = swapParts(t);
    if constexpr (Forward)
        return _mm_sub_pd(_mm_xor_pd(s, signMask(false, true)), t); // (y'-x', -x'-y')
    else
        return _mm_sub_pd(_mm_xor_pd(_mm_unpacklo_pd(t, t), signMask(true, false)),
                          _mm_unpackhi_pd(t, t)); // (-x'-y', x'-y')
}

// A twiddle as (c, c) and (-t, t), t its imaginary part: the product with
// v = (x, y) is (x c - y t, y c + x t), four multiplications and two additions.
struct Twiddle
{
    __m128d cc;
    __m128d tt;
};

ZYN_FFT_INLINE __m128d mulTwiddle(__m128d v, const Twiddle& w)
{
    return _mm_add_pd(_mm_mul_pd(v, w.cc), _mm_mul_pd(swapParts(v), w.tt));
}

// omega^e with omega = e^(-+ 2 pi i / 32): cos and the signed sine read from
// the pi/16 table by the symmetries of the circle.
struct CosSin
{
    double c;
    double s;
};

constexpr CosSin cosSinPi16(int e)
{
    // e must not be negative, since the remainder would then index below the table. For e = 15, q
    // = 1 and r = 7, giving cosine -kCosPi16[1] and sine kCosPi16[7].
    e %= 32;
    const int q = e / 8, r = e % 8;
    const double c = kCosPi16[r], s = kCosPi16[8 - r];
    switch (q) {
    case 0:
        return {c, s};
    case 1:
        return {-s, c};
    case 2:
        return {-c, -s};
    default:
        return {s, -c};
    }
}

template <bool Forward>
ZYN_FFT_INLINE Twiddle twiddle(int e)
{
    const CosSin cs = cosSinPi16(e);
    const double t = Forward ? -cs.s : cs.s;
    // _mm_set_pd lists the high lane first, so the low lane holds -t, which meets y after the swap
    // in mulTwiddle.
    return {_mm_set1_pd(cs.c), _mm_set_pd(t, -t)};
}

template <bool Forward>
ZYN_FFT_INLINE __m128d applyOmega(__m128d v, int e)
{
    if (e == 0)
        return v;
    // A quarter turn is an exact swap and sign flip; here only t[2][4] needs it.
    if (e == 8)
        return rho<Forward>(v);
    return mulTwiddle(v, twiddle<Forward>(e));
}

template <bool Forward>
ZYN_FFT_INLINE void dft4(__m128d y0, __m128d y1, __m128d y2, __m128d y3, __m128d (&out)[4])
{
    const __m128d u0 = _mm_add_pd(y0, y2), u1 = _mm_add_pd(y1, y3);
    const __m128d e0 = _mm_sub_pd(y0, y2), e1 = rho<Forward>(_mm_sub_pd(y1, y3));
    out[0] = _mm_add_pd(u0, u1);
    out[2] = _mm_sub_pd(u0, u1);
    out[1] = _mm_add_pd(e0, e1);
    out[3] = _mm_sub_pd(e0, e1);
}

// Sums feed the even outputs; differences, turned by n eighths of a circle, feed the odd ones.
template <bool Forward>
ZYN_FFT_INLINE void dft8(const __m128d (&t)[8], __m128d (&out)[8])
{
    __m128d u[4], e[4];
#pragma GCC unroll 32
    for (int n = 0; n < 4; ++n) {
        u[n] = _mm_add_pd(t[n], t[n + 4]);
        e[n] = _mm_sub_pd(t[n], t[n + 4]);
    }
    e[1] = rotate1<Forward>(e[1]);
    e[2] = rho<Forward>(e[2]);
    e[3] = rotate3<Forward>(e[3]);
    __m128d even[4], odd[4];
    dft4<Forward>(u[0], u[1], u[2], u[3], even);
    dft4<Forward>(e[0], e[1], e[2], e[3], odd);
#pragma GCC unroll 32
    for (int k = 0; k < 4; ++k) {
        out[2 * k] = even[k];
        out[2 * k + 1] = odd[k];
    }
}

template <bool Forward, bool Scaled>
void complex32(const double* src, double* dst, double scale)
{
    // The OR keeps any low address bit set in either pointer, so one misaligned array sends both
    // to the unaligned moves; the aligned ones would fault.
    const bool aligned = ((reinterpret_cast<uintptr_t>(src) | reinterpret_cast<uintptr_t>(dst)) & 15) == 0;
    __m128d z[32];
    if (aligned) {
#pragma GCC unroll 32
        for (int n = 0; n < 32; ++n)
            z[n] = _mm_load_pd(src + 2 * n);
    } else {
#pragma GCC unroll 32
        for (int n = 0; n < 32; ++n)
            z[n] = _mm_loadu_pd(src + 2 * n);
    }
    // Radix-4 decimation in frequency into four sequences of eight.
    __m128d t[4][8];
#pragma GCC unroll 32
    for (int n = 0; n < 8; ++n) {
        const __m128d a = _mm_add_pd(z[n], z[n + 16]), b = _mm_add_pd(z[n + 8], z[n + 24]);
        const __m128d c = _mm_sub_pd(z[n], z[n + 16]);
        const __m128d d = rho<Forward>(_mm_sub_pd(z[n + 8], z[n + 24]));
        // Row r collects the outputs whose index is r modulo 4, hence the factor omega^(r n); the
        // largest exponent is 3 * 7 = 21.
        t[0][n] = _mm_add_pd(a, b);
        t[2][n] = applyOmega<Forward>(_mm_sub_pd(a, b), 2 * n);
        t[1][n] = applyOmega<Forward>(_mm_add_pd(c, d), n);
        t[3][n] = applyOmega<Forward>(_mm_sub_pd(c, d), 3 * n);
    }
    const __m128d s = _mm_set1_pd(scale);
#pragma GCC unroll 32
    for (int r = 0; r < 4; ++r) {
        __m128d out[8];
        dft8<Forward>(t[r], out);
#pragma GCC unroll 32
        for (int k = 0; k < 8; ++k) {
            // Scaling comes last, once per output; unscaled instantiations ignore the argument.
            const __m128d v = Scaled ? _mm_mul_pd(out[k], s) : out[k];
            // Output k of row r is point 4 k + r: k = 3, r = 2 is point 14, at dst + 28.
            if (aligned)
                _mm_store_pd(dst + 2 * (4 * k + r), v);
            else
                _mm_storeu_pd(dst + 2 * (4 * k + r), v);
        }
    }
}

} // namespace

void complexCodeletForward32_sse2(const double* src, double* dst)
{
    complex32<true, false>(src, dst, 1.0);
}

// Not normalised: forward followed by inverse yields 32 times the input, up to rounding.
void complexCodeletInverse32_sse2(const double* src, double* dst)
{
    complex32<false, false>(src, dst, 1.0);
}

void complexCodeletForwardScaled32_sse2(const double* src, double* dst, double scale)
{
    complex32<true, true>(src, dst, scale);
}

void complexCodeletInverseScaled32_sse2(const double* src, double* dst, double scale)
{
    complex32<false, true>(src, dst, scale);
}

} // namespace zyn
