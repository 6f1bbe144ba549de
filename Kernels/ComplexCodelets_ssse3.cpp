#include "Kernels/FftCodeletConstants.h"
#include "Kernels/FftCodelets.h"

#include <emmintrin.h>

// The complex codelets of 4, 8 and 16 points of the SSSE3 class. No driver
// runs them (the real FFT reaches only the 32-point one, which this class
// shares with the baseline); they complete the codelet rows. One complex
// value per two-lane vector; both arrays 16-byte aligned take aligned moves,
// else unaligned ones, with the same arithmetic. The scaled ones multiply
// the outputs.

namespace zyn {

namespace {

using V = __m128d;

inline V signMask(bool low, bool high)
{
    return _mm_castsi128_pd(_mm_set_epi64x(high ? int64_t(0x8000000000000000ull) : 0,
                                           low ? int64_t(0x8000000000000000ull) : 0));
}

inline V swapParts(V v)
{
    return _mm_shuffle_pd(v, v, 1);
}

// Multiplication by rho: -i forward, +i inverse.
template <bool Forward>
inline V rho(V v)
{
    return _mm_xor_pd(swapParts(v), Forward ? signMask(false, true) : signMask(true, false));
}

// By e^(-+ i pi / 4) and e^(-+ 3 i pi / 4).
template <bool Forward>
inline V rotate1(V v)
{
    return _mm_mul_pd(_mm_add_pd(v, rho<Forward>(v)), _mm_set1_pd(kSqrtHalf));
}

template <bool Forward>
inline V rotate3(V v)
{
    return _mm_mul_pd(_mm_sub_pd(rho<Forward>(v), v), _mm_set1_pd(kSqrtHalf));
}

// v times the real factor c.
inline V times(V v, double c)
{
    return _mm_mul_pd(v, _mm_set1_pd(c));
}

template <bool Forward>
void dft4(V z0, V z1, V z2, V z3, V (&out)[4])
{
    const V s = _mm_add_pd(z0, z2), d = _mm_sub_pd(z0, z2), t = _mm_add_pd(z1, z3);
    const V f = rho<Forward>(_mm_sub_pd(z1, z3));
    out[0] = _mm_add_pd(s, t);
    out[2] = _mm_sub_pd(s, t);
    out[1] = _mm_add_pd(d, f);
    out[3] = _mm_sub_pd(d, f);
}

// One radix-2 step in frequency: twiddles on the first-layer differences.
template <bool Forward>
void dft8(const V (&z)[8], V (&out)[8])
{
    V u[4], d[4];
    for (int m = 0; m < 4; ++m) {
        u[m] = _mm_add_pd(z[m], z[m + 4]);
        d[m] = _mm_sub_pd(z[m], z[m + 4]);
    }
    d[1] = rotate1<Forward>(d[1]);
    d[2] = rho<Forward>(d[2]);
    d[3] = rotate3<Forward>(d[3]);
    V even[4], odd[4];
    dft4<Forward>(u[0], u[1], u[2], u[3], even);
    dft4<Forward>(d[0], d[1], d[2], d[3], odd);
    for (int k = 0; k < 4; ++k) {
        out[2 * k] = even[k];
        out[2 * k + 1] = odd[k];
    }
}

// Split radix: the even bins from the 8-point DFT of the sums, bins 4k + 1
// and 4k + 3 from 4-point DFTs of (d_m + rho d_(m+4)) W^m and
// (d_m - rho d_(m+4)) W^(3m). With c, s the cosine and sine of 2 pi m / 16,
// both come from the four products c d_m, s d_m, c d_(m+4), s d_(m+4):
// X = c d_m - s d_(m+4), Y = s d_m + c d_(m+4), the first X + rho Y and the
// second rho^m (X - rho Y).
template <bool Forward>
void dft16(const V (&z)[16], V (&out)[16])
{
    V u[8], d[8];
    for (int m = 0; m < 8; ++m) {
        u[m] = _mm_add_pd(z[m], z[m + 8]);
        d[m] = _mm_sub_pd(z[m], z[m + 8]);
    }
    V even[8];
    dft8<Forward>(u, even);
    V p1[4], p3[4];
    for (int m = 0; m < 4; ++m) {
        V x = d[m], y = d[m + 4];
        if (m > 0) {
            const double c = kCosPi16[2 * m], s = kCosPi16[8 - 2 * m];
            x = _mm_sub_pd(times(d[m], c), times(d[m + 4], s));
            y = _mm_add_pd(times(d[m], s), times(d[m + 4], c));
        }
        p1[m] = _mm_add_pd(x, rho<Forward>(y));
        V q = _mm_sub_pd(x, rho<Forward>(y));
        for (int r = 0; r < m; ++r)
            q = rho<Forward>(q);
        p3[m] = q;
    }
    V o1[4], o3[4];
    dft4<Forward>(p1[0], p1[1], p1[2], p1[3], o1);
    dft4<Forward>(p3[0], p3[1], p3[2], p3[3], o3);
    for (int k = 0; k < 8; ++k)
        out[2 * k] = even[k];
    for (int k = 0; k < 4; ++k) {
        out[4 * k + 1] = o1[k];
        out[4 * k + 3] = o3[k];
    }
}

template <int N, bool Forward>
void dft(const V (&z)[N], V (&out)[N])
{
    if constexpr (N == 4)
        dft4<Forward>(z[0], z[1], z[2], z[3], out);
    else if constexpr (N == 8)
        dft8<Forward>(z, out);
    else
        dft16<Forward>(z, out);
}

template <int N, bool Forward, bool Scaled>
void complexCodelet(const double* src, double* dst, double scale)
{
    const bool aligned = ((reinterpret_cast<uintptr_t>(src) | reinterpret_cast<uintptr_t>(dst)) & 15) == 0;
    V z[N], out[N];
    for (int n = 0; n < N; ++n)
        z[n] = aligned ? _mm_load_pd(src + 2 * n) : _mm_loadu_pd(src + 2 * n);
    dft<N, Forward>(z, out);
    for (int k = 0; k < N; ++k) {
        const V v = Scaled ? times(out[k], scale) : out[k];
        if (aligned)
            _mm_store_pd(dst + 2 * k, v);
        else
            _mm_storeu_pd(dst + 2 * k, v);
    }
}

} // namespace

void complexCodeletFwd4_ssse3(const double* src, double* dst)
{
    complexCodelet<4, true, false>(src, dst, 1.0);
}

void complexCodeletInv4_ssse3(const double* src, double* dst)
{
    complexCodelet<4, false, false>(src, dst, 1.0);
}

void complexCodeletFwd8_ssse3(const double* src, double* dst)
{
    complexCodelet<8, true, false>(src, dst, 1.0);
}

void complexCodeletInv8_ssse3(const double* src, double* dst)
{
    complexCodelet<8, false, false>(src, dst, 1.0);
}

void complexCodeletFwd16_ssse3(const double* src, double* dst)
{
    complexCodelet<16, true, false>(src, dst, 1.0);
}

void complexCodeletInv16_ssse3(const double* src, double* dst)
{
    complexCodelet<16, false, false>(src, dst, 1.0);
}

void complexCodeletFwd4Scaled_ssse3(const double* src, double* dst, double scale)
{
    complexCodelet<4, true, true>(src, dst, scale);
}

void complexCodeletInv4Scaled_ssse3(const double* src, double* dst, double scale)
{
    complexCodelet<4, false, true>(src, dst, scale);
}

void complexCodeletFwd8Scaled_ssse3(const double* src, double* dst, double scale)
{
    complexCodelet<8, true, true>(src, dst, scale);
}

void complexCodeletInv8Scaled_ssse3(const double* src, double* dst, double scale)
{
    complexCodelet<8, false, true>(src, dst, scale);
}

void complexCodeletFwd16Scaled_ssse3(const double* src, double* dst, double scale)
{
    complexCodelet<16, true, true>(src, dst, scale);
}

void complexCodeletInv16Scaled_ssse3(const double* src, double* dst, double scale)
{
    complexCodelet<16, false, true>(src, dst, scale);
}

} // namespace zyn
