#include "Kernels/FftCodelets.h"

#include <smmintrin.h>

#include <cstdint>

// The SSE4.1 class's complex codelets of 32 points: one complex value per
// 128-bit vector (real part in the low lane), four-point transforms down the
// eight columns z_(j + 8 q), the factors W^(j r), then eight-point transforms
// in frequency along each of the four rows. The order of every product and
// sum is fixed: the tests hold the members to a scalar model of it, bit for
// bit.
//
// - A factor W^e = cos - i sin is z (cos, cos) + (im, re) (sin, -sin); the
//   inverse subtracts the second product instead.
// - Rotations by -i (+i inverse) move lanes and flip one sign, and the two
//   45-degree factors of the eight-point transforms add first and then
//   multiply once by sqrt(1/2): (z - +i z) sqrt(1/2) and (-+i z - z) sqrt(1/2).
// - The scaled members multiply every output just before its store, so they
//   give the unscaled result times the factor exactly.
//
// Everything is read before the first store, so the arrays may be the same.
// Whole 16-byte moves when both arrays allow them, otherwise unaligned ones:
// the same arithmetic either way.

namespace zyn {

namespace {

#define ZYN_C32_SSE41_INLINE inline __attribute__((always_inline))

// cos(k pi / 16) for k = 0 .. 8, each the nearest double but sin(pi / 16) at
// k = 7, one unit in the last place lower; sin(k pi / 16) is entry 8 - k.
constexpr double kC32Cos[9] = {1.0,
                               0.9807852804032304,
                               0.9238795325112867,
                               0.8314696123025452,
                               0.7071067811865476,
                               0.5555702330196022,
                               0.3826834323650898,
                               0.19509032201612825,
                               0.0};

struct C32Factor
{
    double c;
    double s;
};

// cos and sin of e pi / 16, 0 < e < 32, by the symmetries of the circle.
constexpr C32Factor c32Factor(int e)
{
    const int q = e / 8, r = e % 8;
    const double c = kC32Cos[r], s = kC32Cos[8 - r];
    switch (q) {
    case 0: return {c, s};
    case 1: return {-s, c};
    case 2: return {-c, -s};
    default: return {s, -c};
    }
}

ZYN_C32_SSE41_INLINE __m128d c32Swap(__m128d v)
{
    return _mm_shuffle_pd(v, v, 1);
}

// -i z = (im, -re) forward, +i z = (-im, re) inverse: the sign mask holds -0.0
// in the real lane only.
template <bool Forward>
ZYN_C32_SSE41_INLINE __m128d c32Rot(__m128d v)
{
    const __m128d mask = _mm_set_pd(0.0, -0.0);
    if constexpr (Forward)
        return c32Swap(_mm_xor_pd(v, mask));
    else
        return _mm_xor_pd(c32Swap(v), mask);
}

template <bool Forward>
ZYN_C32_SSE41_INLINE __m128d c32Twiddle(__m128d v, int e)
{
    if (e == 0)
        return v;
    if (e == 8)
        return c32Rot<Forward>(v);
    const C32Factor f = c32Factor(e);
    const __m128d cc = _mm_set1_pd(f.c), ss = _mm_set_pd(-f.s, f.s);
    const __m128d p = _mm_mul_pd(v, cc), q = _mm_mul_pd(c32Swap(v), ss);
    return Forward ? _mm_add_pd(p, q) : _mm_sub_pd(p, q);
}

// The four-point butterfly: a = w0 + w2, b = w0 - w2, c = w1 + w3,
// e = rot(w1 - w3); out a + c, b + e, a - c, b - e.
template <bool Forward>
ZYN_C32_SSE41_INLINE void c32Dft4(__m128d w0, __m128d w1, __m128d w2, __m128d w3, __m128d (&out)[4])
{
    const __m128d a = _mm_add_pd(w0, w2), b = _mm_sub_pd(w0, w2);
    const __m128d c = _mm_add_pd(w1, w3), e = c32Rot<Forward>(_mm_sub_pd(w1, w3));
    out[0] = _mm_add_pd(a, c);
    out[1] = _mm_add_pd(b, e);
    out[2] = _mm_sub_pd(a, c);
    out[3] = _mm_sub_pd(b, e);
}

template <bool Aligned>
ZYN_C32_SSE41_INLINE __m128d c32Load(const double* p)
{
    return Aligned ? _mm_load_pd(p) : _mm_loadu_pd(p);
}

template <bool Aligned>
ZYN_C32_SSE41_INLINE void c32Store(double* p, __m128d v)
{
    if constexpr (Aligned)
        _mm_store_pd(p, v);
    else
        _mm_storeu_pd(p, v);
}

template <bool Forward, bool Scaled, bool Aligned>
ZYN_C32_SSE41_INLINE void complex32Sse41(const double* src, double* dst, double scale)
{
    // The columns: Y[r][j] = (four-point transform of z_j, z_(j+8), z_(j+16),
    // z_(j+24))_r times W^(j r). The rows need all of them: the compiler keeps
    // what does not fit in registers in 16-byte-aligned stack slots.
    __m128d Y[4][8];
#pragma GCC unroll 8
    for (int j = 0; j < 8; ++j) {
        __m128d col[4];
        c32Dft4<Forward>(c32Load<Aligned>(src + 2 * j), c32Load<Aligned>(src + 2 * (j + 8)),
                         c32Load<Aligned>(src + 2 * (j + 16)), c32Load<Aligned>(src + 2 * (j + 24)), col);
        Y[0][j] = col[0];
#pragma GCC unroll 3
        for (int r = 1; r < 4; ++r)
            Y[r][j] = c32Twiddle<Forward>(col[r], j * r);
    }
    const __m128d h = _mm_set1_pd(0.7071067811865476);
    const __m128d s = _mm_set1_pd(scale);
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) {
        const __m128d* y = Y[r];
        __m128d u[4], v[4];
#pragma GCC unroll 4
        for (int j = 0; j < 4; ++j) {
            u[j] = _mm_add_pd(y[j], y[j + 4]);
            v[j] = _mm_sub_pd(y[j], y[j + 4]);
        }
        v[1] = _mm_mul_pd(_mm_add_pd(v[1], c32Rot<Forward>(v[1])), h);
        v[2] = c32Rot<Forward>(v[2]);
        v[3] = _mm_mul_pd(_mm_sub_pd(c32Rot<Forward>(v[3]), v[3]), h);
        __m128d even[4], odd[4];
        c32Dft4<Forward>(u[0], u[1], u[2], u[3], even);
        c32Dft4<Forward>(v[0], v[1], v[2], v[3], odd);
#pragma GCC unroll 4
        for (int p = 0; p < 4; ++p) {
            c32Store<Aligned>(dst + 2 * (r + 8 * p), Scaled ? _mm_mul_pd(even[p], s) : even[p]);
            c32Store<Aligned>(dst + 2 * (r + 4 + 8 * p), Scaled ? _mm_mul_pd(odd[p], s) : odd[p]);
        }
    }
}

template <bool Forward, bool Scaled>
void complex32Sse41Entry(const double* src, double* dst, double scale)
{
    if (((reinterpret_cast<uintptr_t>(src) | reinterpret_cast<uintptr_t>(dst)) & 15) == 0)
        complex32Sse41<Forward, Scaled, true>(src, dst, scale);
    else
        complex32Sse41<Forward, Scaled, false>(src, dst, scale);
}

} // namespace

void complexCodelet32Forward_sse41(const double* src, double* dst)
{
    complex32Sse41Entry<true, false>(src, dst, 1.0);
}

void complexCodelet32Inverse_sse41(const double* src, double* dst)
{
    complex32Sse41Entry<false, false>(src, dst, 1.0);
}

void complexCodelet32ForwardScaled_sse41(const double* src, double* dst, double scale)
{
    complex32Sse41Entry<true, true>(src, dst, scale);
}

void complexCodelet32InverseScaled_sse41(const double* src, double* dst, double scale)
{
    complex32Sse41Entry<false, true>(src, dst, scale);
}

} // namespace zyn
