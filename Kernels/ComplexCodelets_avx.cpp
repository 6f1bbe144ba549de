#include "Kernels/FftCodelets.h"

#include <immintrin.h>

#include <cstdint>

// The AVX class's complex codelets of 16, 32 and 64 points, two adjacent
// complex values per 256-bit vector: 4- or 8-point transforms down the column
// pairs, the factors W^(j r) with the 2 x 2 blocks transposed (exchanging
// 128-bit halves) so that each vector then holds two rows of one column, and
// 4- or 8-point transforms along the rows. The scaled members scale each
// input as it is loaded and nothing else. Everything is read before the first
// store, so the arrays may be the same. All moves are unaligned: the results
// never depend on the alignment.
//
// The 64-point members fix every product and sum, rounded by itself in the
// order written here; the tests hold them to a scalar model of that order,
// bit for bit. Their scratch is 32-byte-aligned storage of its own, moved
// with unaligned instructions: no stack alignment is assumed.

namespace zyn {

namespace {

#define ZYN_C64_INLINE inline __attribute__((always_inline))

// cos and sin of 2 pi k / 64 over the first octant; sin at k = 2 and 3 one unit
// in the last place below the nearest double, sin at k = 8 its cosine.
constexpr double kOctantCos[9] = {1.0,
                                  0.9951847266721969,
                                  0.9807852804032304,
                                  0.9569403357322088,
                                  0.9238795325112867,
                                  0.881921264348355,
                                  0.8314696123025452,
                                  0.773010453362737,
                                  0.7071067811865476};
constexpr double kOctantSin[9] = {0.0,
                                  0.0980171403295606,
                                  0.19509032201612825,
                                  0.29028467725446233,
                                  0.3826834323650898,
                                  0.47139673682599764,
                                  0.5555702330196022,
                                  0.6343932841636455,
                                  0.7071067811865476};

struct CosSin
{
    double c;
    double s;
};

// The angle 2 pi a / 64, 0 <= a < 56, reduced to the first octant.
constexpr CosSin angle64(int a)
{
    if (a <= 8)
        return {kOctantCos[a], kOctantSin[a]};
    if (a <= 16)
        return {kOctantSin[16 - a], kOctantCos[16 - a]};
    if (a <= 24)
        return {-kOctantSin[a - 16], kOctantCos[a - 16]};
    if (a <= 32)
        return {-kOctantCos[32 - a], kOctantSin[32 - a]};
    if (a <= 40)
        return {-kOctantCos[a - 32], -kOctantSin[a - 32]};
    if (a <= 48)
        return {-kOctantSin[48 - a], -kOctantCos[48 - a]};
    return {kOctantSin[a - 48], -kOctantCos[a - 48]};
}

// Twiddle entry of fixed index f (1 .. 7) and pair index r (f / 2 .. 3): the
// angles a = 2 r f and b = (2 r + 1) f as (cos a, cos a, cos b, cos b) and
// (sin a, -sin a, sin b, -sin b).
struct TwiddleEntry
{
    double cos[4];
    double sin[4];
};

constexpr TwiddleEntry twiddleEntry(int f, int r)
{
    const CosSin a = angle64(2 * r * f), b = angle64((2 * r + 1) * f);
    return {{a.c, a.c, b.c, b.c}, {a.s, -a.s, b.s, -b.s}};
}

// Indexed [f][r]; the pairs that occur are r >= f / 2.
struct TwiddleBlock
{
    TwiddleEntry entry[8][4];
};

constexpr TwiddleBlock makeTwiddleBlock()
{
    TwiddleBlock block{};
    for (int f = 1; f < 8; ++f)
        for (int r = f / 2; r < 4; ++r)
            block.entry[f][r] = twiddleEntry(f, r);
    return block;
}

constexpr TwiddleBlock kTwiddles64 = makeTwiddleBlock();
constexpr double kSqrtHalf64 = 0.7071067811865476;

ZYN_C64_INLINE __m256d add(__m256d a, __m256d b)
{
    return _mm256_add_pd(a, b);
}
ZYN_C64_INLINE __m256d sub(__m256d a, __m256d b)
{
    return _mm256_sub_pd(a, b);
}

// -i z: the real parts negated, then real and imaginary parts exchanged.
ZYN_C64_INLINE __m256d rot(__m256d z)
{
    const __m256d sign = _mm256_set_pd(0.0, -0.0, 0.0, -0.0);
    return _mm256_permute_pd(_mm256_xor_pd(z, sign), 5);
}

// Forward: x C + swap(x) S = x e^(-i alpha); inverse x C - swap(x) S.
template <bool Forward>
ZYN_C64_INLINE __m256d twiddle(__m256d x, int f, int r)
{
    const TwiddleEntry& e = kTwiddles64.entry[f][r];
    const __m256d xc = _mm256_mul_pd(x, _mm256_loadu_pd(e.cos));
    const __m256d ss = _mm256_mul_pd(_mm256_permute_pd(x, 5), _mm256_loadu_pd(e.sin));
    return Forward ? _mm256_add_pd(xc, ss) : _mm256_sub_pd(xc, ss);
}

// The 8-point transform of a0 .. a7 into A0 .. A7.
template <bool Forward>
ZYN_C64_INLINE void butterfly8(const __m256d (&a)[8], __m256d (&A)[8])
{
    const __m256d h = _mm256_set1_pd(kSqrtHalf64);
    const __m256d s04 = add(a[0], a[4]), d04 = sub(a[0], a[4]);
    const __m256d s26 = add(a[6], a[2]), d62 = sub(a[6], a[2]);
    const __m256d s15 = add(a[1], a[5]), d15 = sub(a[1], a[5]);
    const __m256d s73 = add(a[7], a[3]), d73 = sub(a[7], a[3]);
    const __m256d e0 = add(s04, s26), e1 = sub(s04, s26);
    const __m256d o0 = add(s73, s15), o1 = sub(s73, s15);
    A[0] = add(e0, o0);
    A[4] = sub(e0, o0);
    const __m256d ro1 = rot(o1);
    A[2] = Forward ? sub(e1, ro1) : add(e1, ro1);
    A[6] = Forward ? add(e1, ro1) : sub(e1, ro1);
    const __m256d u = _mm256_mul_pd(h, d15), v = _mm256_mul_pd(h, d73);
    const __m256d dv = sub(v, u), sv = add(v, u);
    const __m256d r0 = add(d04, sv), r1 = sub(d04, sv);
    const __m256d t0 = add(d62, dv), t1 = sub(dv, d62);
    const __m256d rt0 = rot(t0), rt1 = rot(t1);
    A[1] = Forward ? sub(r0, rt0) : add(r0, rt0);
    A[7] = Forward ? add(r0, rt0) : sub(r0, rt0);
    A[3] = Forward ? sub(r1, rt1) : add(r1, rt1);
    A[5] = Forward ? add(r1, rt1) : sub(r1, rt1);
}

template <bool Forward, bool Scaled>
void complex64(const double* src, double* dst, double scale)
{
    // Vector (k1, q) of the column pass at 4 (4 k1 + q); after the twiddles
    // vector (j, p) at 4 (4 j + p).
    alignas(32) double work[128];
    const __m256d factor = _mm256_set1_pd(scale);
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) {
        __m256d a[8], A[8];
#pragma GCC unroll 8
        for (int m = 0; m < 8; ++m) {
            const __m256d x = _mm256_loadu_pd(src + 16 * m + 4 * q);
            a[m] = Scaled ? _mm256_mul_pd(x, factor) : x;
        }
        butterfly8<Forward>(a, A);
#pragma GCC unroll 8
        for (int k1 = 0; k1 < 8; ++k1)
            _mm256_storeu_pd(work + 4 * (4 * k1 + q), A[k1]);
    }
    alignas(32) double regrouped[128];
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p) {
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
            __m256d v0 = _mm256_loadu_pd(work + 4 * (4 * (2 * p) + q));
            __m256d v1 = _mm256_loadu_pd(work + 4 * (4 * (2 * p + 1) + q));
            if (p <= q) {
                if (p > 0)
                    v0 = twiddle<Forward>(v0, 2 * p, q);
                v1 = twiddle<Forward>(v1, 2 * p + 1, q);
            }
            __m256d t0 = _mm256_permute2f128_pd(v0, v1, 0x20);
            __m256d t1 = _mm256_permute2f128_pd(v0, v1, 0x31);
            if (p > q) {
                if (q > 0)
                    t0 = twiddle<Forward>(t0, 2 * q, p);
                t1 = twiddle<Forward>(t1, 2 * q + 1, p);
            }
            _mm256_storeu_pd(regrouped + 4 * (4 * (2 * q) + p), t0);
            _mm256_storeu_pd(regrouped + 4 * (4 * (2 * q + 1) + p), t1);
        }
    }
#pragma GCC unroll 4
    for (int p = 0; p < 4; ++p) {
        __m256d a[8], A[8];
#pragma GCC unroll 8
        for (int j = 0; j < 8; ++j)
            a[j] = _mm256_loadu_pd(regrouped + 4 * (4 * j + p));
        butterfly8<Forward>(a, A);
#pragma GCC unroll 8
        for (int k2 = 0; k2 < 8; ++k2)
            _mm256_storeu_pd(dst + 2 * (2 * p + 8 * k2), A[k2]);
    }
}

// The 4-point butterfly of the small members: a = y0 + y2, b = y0 - y2, c =
// y1 + y3, e = -+i (y1 - y3); outputs a + c, b + e, a - c, b - e.
template <bool Forward>
ZYN_C64_INLINE __m256d rotDir(__m256d z)
{
    // +i z = -(-i z).
    return Forward ? rot(z) : _mm256_xor_pd(rot(z), _mm256_set1_pd(-0.0));
}

template <bool Forward>
ZYN_C64_INLINE void butterfly4(__m256d y0, __m256d y1, __m256d y2, __m256d y3, __m256d (&z)[4])
{
    const __m256d a = add(y0, y2), b = sub(y0, y2), c = add(y1, y3), e = rotDir<Forward>(sub(y1, y3));
    z[0] = add(a, c);
    z[1] = add(b, e);
    z[2] = sub(a, c);
    z[3] = sub(b, e);
}

// Factors of the small members: the two angles 2 pi e0 / M and 2 pi e1 / M
// of one vector, as cosines and signed sines.
template <int M>
constexpr TwiddleEntry smallTwiddle(int e0, int e1)
{
    const CosSin a = angle64(64 / M * e0), b = angle64(64 / M * e1);
    return {{a.c, a.c, b.c, b.c}, {a.s, -a.s, b.s, -b.s}};
}

template <bool Forward>
ZYN_C64_INLINE __m256d twiddleBy(__m256d x, const TwiddleEntry& e)
{
    const __m256d xc = _mm256_mul_pd(x, _mm256_loadu_pd(e.cos));
    const __m256d ss = _mm256_mul_pd(_mm256_permute_pd(x, 5), _mm256_loadu_pd(e.sin));
    return Forward ? _mm256_add_pd(xc, ss) : _mm256_sub_pd(xc, ss);
}

// Column pair (0, 1) after the transposition: [Y1(0), Y1(1)] by [1, W] and
// [Y1(2), Y1(3)] by [W^2, W^3]. Pair (j, j + 1) before it: [Yj(r), Yj+1(r)]
// by [W^(j r), W^((j + 1) r)], r = 1 .. 3.
template <int M>
struct SmallTwiddles
{
    TwiddleEntry first[2];
    TwiddleEntry pairs[M / 8][3];
};

template <int M>
constexpr SmallTwiddles<M> makeSmallTwiddles()
{
    SmallTwiddles<M> t{};
    t.first[0] = smallTwiddle<M>(0, 1);
    t.first[1] = smallTwiddle<M>(2, 3);
    for (int jp = 1; jp < M / 8; ++jp)
        for (int r = 1; r < 4; ++r)
            t.pairs[jp][r - 1] = smallTwiddle<M>(2 * jp * r, (2 * jp + 1) * r);
    return t;
}

constexpr SmallTwiddles<16> kTwiddles16 = makeSmallTwiddles<16>();
constexpr SmallTwiddles<32> kTwiddles32 = makeSmallTwiddles<32>();

template <int M>
constexpr const SmallTwiddles<M>& smallTwiddles()
{
    if constexpr (M == 16)
        return kTwiddles16;
    else
        return kTwiddles32;
}

// M = 4 C points, z_(j + C q): C = 4 or 8 columns, 4 rows. T[j][rp] holds
// [Yj(2 rp), Yj(2 rp + 1)] after the first stage, the factors and the
// transposition.
template <bool Forward, bool Scaled, int M>
void complexSmall(const double* src, double* dst, double scale)
{
    constexpr int C = M / 4;
    const SmallTwiddles<M>& tw = smallTwiddles<M>();
    const __m256d factor = _mm256_set1_pd(scale);
    __m256d in[4][C / 2];
#pragma GCC unroll 4
    for (int q = 0; q < 4; ++q) {
#pragma GCC unroll 4
        for (int jp = 0; jp < C / 2; ++jp) {
            const __m256d x = _mm256_loadu_pd(src + 2 * (2 * jp + C * q));
            in[q][jp] = Scaled ? _mm256_mul_pd(x, factor) : x;
        }
    }
    __m256d T[C][2];
#pragma GCC unroll 4
    for (int jp = 0; jp < C / 2; ++jp) {
        __m256d y[4];
        butterfly4<Forward>(in[0][jp], in[1][jp], in[2][jp], in[3][jp], y);
        if (jp > 0) {
#pragma GCC unroll 3
            for (int r = 1; r < 4; ++r)
                y[r] = twiddleBy<Forward>(y[r], tw.pairs[jp][r - 1]);
        }
#pragma GCC unroll 2
        for (int rp = 0; rp < 2; ++rp) {
            T[2 * jp][rp] = _mm256_permute2f128_pd(y[2 * rp], y[2 * rp + 1], 0x20);
            T[2 * jp + 1][rp] = _mm256_permute2f128_pd(y[2 * rp], y[2 * rp + 1], 0x31);
        }
        if (jp == 0) {
            T[1][0] = twiddleBy<Forward>(T[1][0], tw.first[0]);
            T[1][1] = twiddleBy<Forward>(T[1][1], tw.first[1]);
        }
    }
#pragma GCC unroll 2
    for (int rp = 0; rp < 2; ++rp) {
        double* out = dst + 2 * (2 * rp);
        if constexpr (C == 4) {
            __m256d z[4];
            butterfly4<Forward>(T[0][rp], T[1][rp], T[2][rp], T[3][rp], z);
#pragma GCC unroll 4
            for (int p = 0; p < 4; ++p)
                _mm256_storeu_pd(out + 2 * 4 * p, z[p]);
        } else {
            const __m256d h = _mm256_set1_pd(kSqrtHalf64);
            __m256d u[4], v[4];
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) {
                u[j] = add(T[j][rp], T[j + 4][rp]);
                v[j] = sub(T[j][rp], T[j + 4][rp]);
            }
            __m256d zu[4];
            butterfly4<Forward>(u[0], u[1], u[2], u[3], zu);
            // The odd outputs: the 4-point transform of v0, w8 v1, -+i v2 and
            // w8^3 v3, the two odd factors formed from sqrt(1/2) v1 and
            // sqrt(1/2) v3.
            const __m256d p1 = _mm256_mul_pd(h, v[1]), p3 = _mm256_mul_pd(h, v[3]);
            const __m256d hd = sub(p1, p3), hs = add(p1, p3);
            const __m256d rv2 = rotDir<Forward>(v[2]), rhs = rotDir<Forward>(hs);
            const __m256d a = add(v[0], rv2), b = sub(v[0], rv2);
            const __m256d c = add(hd, rhs), e = sub(rhs, hd);
#pragma GCC unroll 4
            for (int p = 0; p < 4; ++p)
                _mm256_storeu_pd(out + 2 * 8 * p, zu[p]);
            _mm256_storeu_pd(out + 2 * 4, add(a, c));
            _mm256_storeu_pd(out + 2 * 12, add(b, e));
            _mm256_storeu_pd(out + 2 * 20, sub(a, c));
            _mm256_storeu_pd(out + 2 * 28, sub(b, e));
        }
    }
}

} // namespace

void complexCodeletForward16_avx(const double* src, double* dst)
{
    complexSmall<true, false, 16>(src, dst, 1.0);
}

void complexCodeletInverse16_avx(const double* src, double* dst)
{
    complexSmall<false, false, 16>(src, dst, 1.0);
}

void complexCodeletForwardScaled16_avx(const double* src, double* dst, double scale)
{
    complexSmall<true, true, 16>(src, dst, scale);
}

void complexCodeletInverseScaled16_avx(const double* src, double* dst, double scale)
{
    complexSmall<false, true, 16>(src, dst, scale);
}

void complexCodeletForward32_avx(const double* src, double* dst)
{
    complexSmall<true, false, 32>(src, dst, 1.0);
}

void complexCodeletInverse32_avx(const double* src, double* dst)
{
    complexSmall<false, false, 32>(src, dst, 1.0);
}

void complexCodeletForwardScaled32_avx(const double* src, double* dst, double scale)
{
    complexSmall<true, true, 32>(src, dst, scale);
}

void complexCodeletInverseScaled32_avx(const double* src, double* dst, double scale)
{
    complexSmall<false, true, 32>(src, dst, scale);
}

void complexCodeletForward64_avx(const double* src, double* dst)
{
    complex64<true, false>(src, dst, 1.0);
}

void complexCodeletInverse64_avx(const double* src, double* dst)
{
    complex64<false, false>(src, dst, 1.0);
}

void complexCodeletForwardScaled64_avx(const double* src, double* dst, double scale)
{
    complex64<true, true>(src, dst, scale);
}

void complexCodeletInverseScaled64_avx(const double* src, double* dst, double scale)
{
    complex64<false, true>(src, dst, scale);
}

} // namespace zyn
