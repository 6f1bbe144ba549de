#pragma once

// The radix-4 butterfly of the SSSE3-with-MOVBE class on interleaved complex
// values, one per two-lane vector, with the factor triples of its tables.
// Uses SSE3 (addsub, movedup): only the class's flagged files include it.
// Internal linkage, as every helper of a flagged file.

#include <pmmintrin.h>

#include <cstdint>

// Forced inline: as calls the operands would travel through memory.
#define ZYN_MOVBE_INLINE inline __attribute__((always_inline))

namespace zyn::fft_movbe {
namespace {

using V = __m128d;

ZYN_MOVBE_INLINE V signMask(bool low, bool high)
{
    return _mm_castsi128_pd(_mm_set_epi64x(high ? int64_t(0x8000000000000000ull) : 0,
                                           low ? int64_t(0x8000000000000000ull) : 0));
}

// Multiplication by rho: -i forward, +i inverse.
template <bool Forward>
ZYN_MOVBE_INLINE V rho(V v)
{
    return _mm_xor_pd(_mm_shuffle_pd(v, v, 1), Forward ? signMask(false, true) : signMask(true, false));
}

// A stored factor f = (c, -s) as the two broadcasts the product needs; the
// inverse multiplies by its conjugate.
struct Factor
{
    V re;
    V im;
};

template <bool Forward>
ZYN_MOVBE_INLINE Factor factorAt(const double* f)
{
    const V im = _mm_loaddup_pd(f + 1);
    return {_mm_loaddup_pd(f), Forward ? im : _mm_xor_pd(im, signMask(true, true))};
}

// (zr fr - zi fi, zi fr + zr fi).
ZYN_MOVBE_INLINE V mul(V z, const Factor& f)
{
    return _mm_addsub_pd(_mm_mul_pd(z, f.re), _mm_mul_pd(_mm_shuffle_pd(z, z, 1), f.im));
}

// The radix-4 butterfly on legs z0 .. z3 whose factored legs are B = f2 z1,
// C = f1 z2, D = f3 z3: z0 = (A + B) + (C + D), z2 = (A + B) - (C + D),
// z1 = (A - B) + rho (C - D), z3 = (A - B) - rho (C - D).
template <bool Forward>
ZYN_MOVBE_INLINE void butterfly4(V& z0, V& z1, V& z2, V& z3, V b, V c, V d)
{
    const V apb = _mm_add_pd(z0, b), amb = _mm_sub_pd(z0, b);
    const V cpd = _mm_add_pd(c, d), cmd = rho<Forward>(_mm_sub_pd(c, d));
    z0 = _mm_add_pd(apb, cpd);
    z2 = _mm_sub_pd(apb, cpd);
    z1 = _mm_add_pd(amb, cmd);
    z3 = _mm_sub_pd(amb, cmd);
}

// Element moves; data that is only 8-byte aligned takes unaligned ones.
template <bool Aligned>
ZYN_MOVBE_INLINE V load(const double* p)
{
    return Aligned ? _mm_load_pd(p) : _mm_loadu_pd(p);
}

template <bool Aligned>
ZYN_MOVBE_INLINE void store(double* p, V v)
{
    if (Aligned)
        _mm_store_pd(p, v);
    else
        _mm_storeu_pd(p, v);
}

// One factored radix-4 butterfly in memory: legs at p, p + t, p + 2 t, p + 3 t
// (in elements), factors f1, f2, f3 of one triple (48 bytes).
template <bool Forward, bool Aligned>
ZYN_MOVBE_INLINE void butterflyAt(double* p, int64_t t, const double* triple)
{
    const Factor f1 = factorAt<Forward>(triple), f2 = factorAt<Forward>(triple + 2);
    const Factor f3 = factorAt<Forward>(triple + 4);
    V z0 = load<Aligned>(p), z1 = load<Aligned>(p + 2 * t);
    V z2 = load<Aligned>(p + 4 * t), z3 = load<Aligned>(p + 6 * t);
    butterfly4<Forward>(z0, z1, z2, z3, mul(z1, f2), mul(z2, f1), mul(z3, f3));
    store<Aligned>(p, z0);
    store<Aligned>(p + 2 * t, z1);
    store<Aligned>(p + 4 * t, z2);
    store<Aligned>(p + 6 * t, z3);
}

// The factored butterfly on four values already in registers.
template <bool Forward>
ZYN_MOVBE_INLINE void butterflyWith(V& z0, V& z1, V& z2, V& z3, const double* triple)
{
    const Factor f1 = factorAt<Forward>(triple), f2 = factorAt<Forward>(triple + 2);
    const Factor f3 = factorAt<Forward>(triple + 4);
    butterfly4<Forward>(z0, z1, z2, z3, mul(z1, f2), mul(z2, f1), mul(z3, f3));
}

// Two radix-4 passes in one sweep, the first with legs t apart, the second
// with legs 4 t apart: the 16 elements x + r t + q 4 t (r, q = 0 to 3) of a
// group of 16 t are closed under both, so each column x is loaded once, gets
// the first pass's four butterflies (triple x of its section) and the second
// pass's four (triples x + r t of its section), and is stored once. The
// operations are those of the two passes one after the other.
// FirstUnfactored: the first of the two is the transform's first pass, which
// multiplies by no factor (t is then 1).
template <bool Forward, bool Aligned, bool FirstUnfactored = false>
void radix4PassPair(double* data, int64_t count, int64_t t, const double* first, int64_t firstStride,
                    const double* second, int64_t secondStride)
{
    for (int64_t g = 0; g < count; g += 16 * t) {
        double* group = data + 2 * g;
        for (int64_t x = 0; x < t; ++x) {
            V v[4][4];
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q)
#pragma GCC unroll 4
                for (int r = 0; r < 4; ++r)
                    v[r][q] = load<Aligned>(group + 2 * (x + r * t + 4 * q * t));
            const double* a = first + 6 * x * firstStride;
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                if constexpr (FirstUnfactored)
                    butterfly4<Forward>(v[0][q], v[1][q], v[2][q], v[3][q], v[1][q], v[2][q], v[3][q]);
                else
                    butterflyWith<Forward>(v[0][q], v[1][q], v[2][q], v[3][q], a);
            }
#pragma GCC unroll 4
            for (int r = 0; r < 4; ++r)
                butterflyWith<Forward>(v[r][0], v[r][1], v[r][2], v[r][3], second + 6 * (x + r * t) * secondStride);
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q)
#pragma GCC unroll 4
                for (int r = 0; r < 4; ++r)
                    store<Aligned>(group + 2 * (x + r * t + 4 * q * t), v[r][q]);
        }
    }
}

// The radix-4 pass of legs t elements apart over count elements: in every
// group of 4 t elements, column x takes triple x of the pass's section, at
// tripleStride triples from the one before.
template <bool Forward, bool Aligned>
void radix4Pass(double* data, int64_t count, int64_t t, const double* triples, int64_t tripleStride)
{
    for (int64_t g = 0; g < count; g += 4 * t) {
        double* group = data + 2 * g;
        const double* triple = triples;
        for (int64_t x = 0; x < t; ++x, triple += 6 * tripleStride)
            butterflyAt<Forward, Aligned>(group + 2 * x, t, triple);
    }
}

} // namespace
} // namespace zyn::fft_movbe
