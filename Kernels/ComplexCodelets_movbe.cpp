#include "Kernels/FftCodeletConstants.h"
#include "Kernels/FftCodelets.h"

#include <emmintrin.h>

#include <utility>

// The complex codelets of 4, 8, 16 and 32 points of the SSSE3-with-MOVBE
// class: a radix-4 decimation-in-frequency step, recursively, every
// operation in a fixed order. A complex value sits in one two-lane vector, so
// that each lane performs the scalar operations of its part (products by +-1
// and sign flips are exact, so they may be regrouped). A scaled codelet
// multiplies the sums and differences of its first layer and nothing else.
// No alignment test: doubles need their natural alignment only.

namespace zyn {

namespace {

using Cx = __m128d; // real part low, imaginary part high

inline Cx add(Cx a, Cx b)
{
    return _mm_add_pd(a, b);
}

inline Cx sub(Cx a, Cx b)
{
    return _mm_sub_pd(a, b);
}

inline Cx swapParts(Cx a)
{
    return _mm_shuffle_pd(a, a, 1);
}

inline Cx times(Cx a, double f)
{
    return _mm_mul_pd(a, _mm_set1_pd(f));
}

inline Cx signs(double low, double high)
{
    return _mm_set_pd(high, low);
}

// Multiplication by sigma i: -i forward, +i inverse.
template <bool Forward>
inline Cx sigmaI(Cx a)
{
    return _mm_mul_pd(swapParts(a), Forward ? signs(1.0, -1.0) : signs(-1.0, 1.0));
}

// (re a - im b, im a + re b) for the lane factors a and b: two products, then
// one sum per part.
inline Cx rotate(Cx y, double a, double b)
{
    return _mm_add_pd(_mm_mul_pd(y, _mm_set1_pd(a)), _mm_mul_pd(swapParts(y), signs(-b, b)));
}

// cos and sin of j pi / 16 from the first octant's constants.
struct CosSin
{
    double c;
    double s;
};

constexpr CosSin cosSinPi16(int j)
{
    j %= 32;
    const int quadrant = j / 8, r = j % 8;
    const double c = kCosPi16[r], s = kCosPi16[8 - r];
    switch (quadrant) {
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

// y times W^e, W = e^(sigma 2 pi i / N), for 0 < e < N: a quarter turn
// exchanges the parts; an odd multiple of an eighth turn is (u + i v) sqrt(1/2)
// with the sums first (SumFirst) or the products first; any other factor
// takes two products and one sum per part.
template <int N, int E, bool Forward, bool SumFirst>
inline Cx twiddle(Cx y)
{
    constexpr double sigma = Forward ? -1.0 : 1.0;
    if constexpr (E == N / 4) {
        return sigmaI<Forward>(y);
    } else if constexpr (E % (N / 8) == 0 && (E / (N / 8)) % 2 == 1) {
        constexpr int odd = E / (N / 8);
        constexpr double u = (odd % 8 == 1 || odd % 8 == 7) ? 1.0 : -1.0;
        constexpr double v = sigma * ((odd % 8 == 1 || odd % 8 == 3) ? 1.0 : -1.0);
        if constexpr (SumFirst)
            return times(rotate(y, u, v), kSqrtHalf);
        else
            return rotate(times(y, kSqrtHalf), u, v);
    } else {
        constexpr CosSin cs = cosSinPi16(E * (32 / N));
        return rotate(y, cs.c, sigma * cs.s);
    }
}

// Straight-line code: every step inlined into the codelet.
#define ZYN_CODELET_INLINE inline __attribute__((always_inline))

// The M-point transforms of step 4 take no scaling; a codelet of N points
// scales its first layer when Scaled.
template <int N, bool Forward, bool Scaled>
ZYN_CODELET_INLINE void dft(const Cx (&z)[N], Cx (&X)[N], double f);

template <int N, bool Forward, int K>
ZYN_CODELET_INLINE void twiddleColumn(Cx (&t)[N / 4][4], const Cx (&y)[N / 4][4])
{
    constexpr bool sumFirst = N != 8;
    t[0][K] = y[0][K];
    [&]<int... Ns>(std::integer_sequence<int, Ns...>) {
        ((t[Ns + 1][K] = twiddle<N, (Ns + 1) * K, Forward, sumFirst>(y[Ns + 1][K])), ...);
    }(std::make_integer_sequence<int, N / 4 - 1>{});
}

template <int N, bool Forward, bool Scaled>
ZYN_CODELET_INLINE void dft(const Cx (&z)[N], Cx (&X)[N], double f)
{
    if constexpr (N == 1) {
        X[0] = z[0];
    } else if constexpr (N == 2) {
        X[0] = add(z[0], z[1]);
        X[1] = sub(z[0], z[1]);
    } else {
        constexpr int H = N / 2, M = N / 4;
        Cx a[H], b[H];
#pragma GCC unroll 32
        for (int n = 0; n < H; ++n) {
            a[n] = add(z[n], z[n + H]);
            b[n] = sub(z[n], z[n + H]);
            if constexpr (Scaled) {
                a[n] = times(a[n], f);
                b[n] = times(b[n], f);
            }
        }
        Cx y[M][4];
#pragma GCC unroll 32
        for (int n = 0; n < M; ++n) {
            y[n][0] = add(a[n], a[n + M]);
            y[n][2] = sub(a[n], a[n + M]);
            const Cx r = sigmaI<Forward>(b[n + M]);
            y[n][1] = add(b[n], r);
            y[n][3] = sub(b[n], r);
        }
        if constexpr (M == 1) {
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k)
                X[k] = y[0][k];
        } else {
            Cx t[M][4];
#pragma GCC unroll 4
            for (int k = 0; k < M; ++k)
                t[k][0] = y[k][0];
            twiddleColumn<N, Forward, 1>(t, y);
            twiddleColumn<N, Forward, 2>(t, y);
            twiddleColumn<N, Forward, 3>(t, y);
#pragma GCC unroll 4
            for (int k = 0; k < 4; ++k) {
                Cx column[M], out[M];
#pragma GCC unroll 32
                for (int n = 0; n < M; ++n)
                    column[n] = t[n][k];
                dft<M, Forward, false>(column, out, f);
#pragma GCC unroll 32
                for (int j = 0; j < M; ++j)
                    X[4 * j + k] = out[j];
            }
        }
    }
}

// Every input is read before the first output is written.
template <int N, bool Forward, bool Scaled>
inline void runComplex(const double* src, double* dst, double f)
{
    Cx z[N], X[N];
#pragma GCC unroll 32
    for (int n = 0; n < N; ++n)
        z[n] = _mm_loadu_pd(src + 2 * n);
    dft<N, Forward, Scaled>(z, X, f);
#pragma GCC unroll 32
    for (int k = 0; k < N; ++k)
        _mm_storeu_pd(dst + 2 * k, X[k]);
}

} // namespace

void complexCodeletFwd8_movbe(const double* src, double* dst)
{
    runComplex<8, true, false>(src, dst, 1.0);
}

void complexCodeletInv8_movbe(const double* src, double* dst)
{
    runComplex<8, false, false>(src, dst, 1.0);
}

void complexCodeletFwd16_movbe(const double* src, double* dst)
{
    runComplex<16, true, false>(src, dst, 1.0);
}

void complexCodeletInv16_movbe(const double* src, double* dst)
{
    runComplex<16, false, false>(src, dst, 1.0);
}

void complexCodeletFwd32_movbe(const double* src, double* dst)
{
    runComplex<32, true, false>(src, dst, 1.0);
}

void complexCodeletInv32_movbe(const double* src, double* dst)
{
    runComplex<32, false, false>(src, dst, 1.0);
}

void complexCodeletFwd4Scaled_movbe(const double* src, double* dst, double scale)
{
    runComplex<4, true, true>(src, dst, scale);
}

void complexCodeletInv4Scaled_movbe(const double* src, double* dst, double scale)
{
    runComplex<4, false, true>(src, dst, scale);
}

void complexCodeletFwd8Scaled_movbe(const double* src, double* dst, double scale)
{
    runComplex<8, true, true>(src, dst, scale);
}

void complexCodeletInv8Scaled_movbe(const double* src, double* dst, double scale)
{
    runComplex<8, false, true>(src, dst, scale);
}

void complexCodeletFwd16Scaled_movbe(const double* src, double* dst, double scale)
{
    runComplex<16, true, true>(src, dst, scale);
}

void complexCodeletInv16Scaled_movbe(const double* src, double* dst, double scale)
{
    runComplex<16, false, true>(src, dst, scale);
}

void complexCodeletFwd32Scaled_movbe(const double* src, double* dst, double scale)
{
    runComplex<32, true, true>(src, dst, scale);
}

void complexCodeletInv32Scaled_movbe(const double* src, double* dst, double scale)
{
    runComplex<32, false, true>(src, dst, scale);
}

} // namespace zyn
