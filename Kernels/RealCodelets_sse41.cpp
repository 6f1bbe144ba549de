#include "Kernels/FftCodelets.h"

// The SSE4.1 class's real codelets of 32 points, scalar straight-line code,
// split in frequency: the sums a and differences b of the first layer; the
// even bins are the 16-point transform of a, split the same way; the odd bins
// come from c_j = (b_j - i b_(j+8)) W^j and their eight-point transform, which
// is joined from the four-point transforms of the even and the odd c_j. The
// inverse runs the steps transposed; its odd part turns the joined halves
// before the last sum, and where a doubling meets a 45-degree turn the two are
// one factor sqrt(2). Doublings are additions. A scaled member multiplies the
// N values of its first layer and nothing else. (The 8- and 16-point codelets
// of this class's rows are the SSSE3 class's, which follow the same scheme.)
//
// Every input is read before the first output is written, so the arrays may
// be the same.

namespace zyn {

namespace {

#define ZYN_R32_SSE41_INLINE inline __attribute__((always_inline))

// cos(k pi / 16) for k = 0 .. 8, each the nearest double but sin(pi / 16) at
// k = 7, one unit in the last place lower; sin(k pi / 16) is entry 8 - k.
constexpr double kR32Cos[9] = {1.0,
                               0.9807852804032304,
                               0.9238795325112867,
                               0.8314696123025452,
                               0.7071067811865476,
                               0.5555702330196022,
                               0.3826834323650898,
                               0.19509032201612825,
                               0.0};
constexpr double kR32SqrtHalf = 0.7071067811865476;
constexpr double kR32Sqrt2 = 1.4142135623730951;

struct R32Cx
{
    double re;
    double im;
};

ZYN_R32_SSE41_INLINE R32Cx operator+(R32Cx a, R32Cx b)
{
    return {a.re + b.re, a.im + b.im};
}

ZYN_R32_SSE41_INLINE R32Cx operator-(R32Cx a, R32Cx b)
{
    return {a.re - b.re, a.im - b.im};
}

ZYN_R32_SSE41_INLINE R32Cx r32Conj(R32Cx a)
{
    return {a.re, -a.im};
}

// -i z forward, +i z inverse.
template <bool Forward>
ZYN_R32_SSE41_INLINE R32Cx r32Rot(R32Cx a)
{
    return Forward ? R32Cx{a.im, -a.re} : R32Cx{-a.im, a.re};
}

// z (cos + i sin) for the angle k pi / 16, 0 < k < 16: the products, then
// one sum per part.
ZYN_R32_SSE41_INLINE R32Cx r32Turn(R32Cx a, int k)
{
    const double c = k <= 8 ? kR32Cos[k] : -kR32Cos[16 - k];
    const double s = k <= 8 ? kR32Cos[8 - k] : kR32Cos[k - 8];
    return {a.re * c - a.im * s, a.re * s + a.im * c};
}

// The four-point complex transform: w0 +- w2, w1 +- w3, then the butterfly
// with -i (forward) or +i (inverse). Scaled multiplies the four sums and
// differences of the first layer.
template <bool Forward, bool Scaled>
ZYN_R32_SSE41_INLINE void r32Dft4(R32Cx w0, R32Cx w1, R32Cx w2, R32Cx w3, R32Cx (&out)[4], double s)
{
    R32Cx a = w0 + w2, b = w0 - w2, c = w1 + w3, d = w1 - w3;
    if constexpr (Scaled) {
        a = {a.re * s, a.im * s};
        b = {b.re * s, b.im * s};
        c = {c.re * s, c.im * s};
        d = {d.re * s, d.im * s};
    }
    const R32Cx e = r32Rot<Forward>(d);
    out[0] = a + c;
    out[1] = b + e;
    out[2] = a - c;
    out[3] = b - e;
}

// Forward real transform of N = 4, 8, 16 or 32 points into the packed
// spectrum; Scaled multiplies the first-layer values a and b.
template <int N, bool Scaled>
ZYN_R32_SSE41_INLINE void r32Forward(const double (&x)[N], double (&X)[N], double s)
{
    constexpr int H = N / 2, Q = N / 4;
    double a[H], b[H];
#pragma GCC unroll 16
    for (int j = 0; j < H; ++j) {
        a[j] = x[j] + x[j + H];
        b[j] = x[j] - x[j + H];
        if constexpr (Scaled) {
            a[j] = a[j] * s;
            b[j] = b[j] * s;
        }
    }
    if constexpr (N == 4) {
        X[0] = a[0] + a[1];
        X[1] = a[0] - a[1];
        X[2] = b[0];
        X[3] = -b[1];
        return;
    } else {
        // Even bins: bin k of the half is bin 2k here.
        double E[H];
        r32Forward<H, false>(a, E, s);
        X[0] = E[0];
        X[1] = E[1];
#pragma GCC unroll 8
        for (int k = 1; k < Q; ++k) {
            X[4 * k] = E[2 * k];
            X[4 * k + 1] = E[2 * k + 1];
        }
        // Odd bins: c_j, then their N/4-point transform C_m = X_(4m+1).
        R32Cx c[Q];
#pragma GCC unroll 8
        for (int j = 0; j < Q; ++j) {
            const double p = b[j], q = b[j + Q];
            const int k = j * (32 / N); // the angle 2 pi j / N in steps of pi / 16
            if (j == 0) {
                c[j] = {p, -q};
            } else if (k == 4) {
                c[j] = {kR32SqrtHalf * (p - q), -(kR32SqrtHalf * (p + q))};
            } else {
                const double cs = kR32Cos[k], sn = kR32Cos[8 - k];
                c[j] = {p * cs - q * sn, -(p * sn + q * cs)};
            }
        }
        R32Cx C[Q];
        if constexpr (Q == 2) {
            C[0] = c[0] + c[1];
            C[1] = c[0] - c[1];
        } else if constexpr (Q == 4) {
            r32Dft4<true, false>(c[0], c[1], c[2], c[3], C, s);
        } else {
            R32Cx Ev[4], Od[4];
            r32Dft4<true, false>(c[0], c[2], c[4], c[6], Ev, s);
            r32Dft4<true, false>(c[1], c[3], c[5], c[7], Od, s);
            const R32Cx h{kR32SqrtHalf, kR32SqrtHalf};
            R32Cx t[4];
            t[0] = Od[0];
            t[1] = Od[1] + r32Rot<true>(Od[1]);
            t[1] = {t[1].re * h.re, t[1].im * h.im};
            t[2] = r32Rot<true>(Od[2]);
            t[3] = r32Rot<true>(Od[3]) - Od[3];
            t[3] = {t[3].re * h.re, t[3].im * h.im};
#pragma GCC unroll 4
            for (int m = 0; m < 4; ++m) {
                C[m] = Ev[m] + t[m];
                C[m + 4] = Ev[m] - t[m];
            }
        }
#pragma GCC unroll 8
        for (int m = 0; m < Q; ++m) {
            const int bin = 4 * m + 1;
            const R32Cx v = bin < H ? C[m] : r32Conj(C[m]);
            const int at = bin < H ? bin : N - bin;
            X[2 * at] = v.re;
            X[2 * at + 1] = v.im;
        }
    }
}

// Inverse real transform of a packed spectrum of N = 4, 8, 16 or 32 points,
// not divided by N; Scaled multiplies the N first-layer values.
template <int N, bool Scaled>
ZYN_R32_SSE41_INLINE void r32Inverse(const double (&P)[N], double (&x)[N], double s)
{
    if constexpr (N == 4) {
        double sum = P[0] + P[1], dif = P[0] - P[1], r2 = P[2] + P[2], i2 = P[3] + P[3];
        if constexpr (Scaled) {
            sum = sum * s;
            dif = dif * s;
            r2 = r2 * s;
            i2 = i2 * s;
        }
        x[0] = sum + r2;
        x[1] = dif - i2;
        x[2] = sum - r2;
        x[3] = dif + i2;
    } else {
        constexpr int H = N / 2, Q = N / 4;
        // Even part: the half-length inverse of the even bins.
        double Ev[H], A[H];
        Ev[0] = P[0];
        Ev[1] = P[1];
#pragma GCC unroll 8
        for (int k = 1; k < Q; ++k) {
            Ev[2 * k] = P[4 * k];
            Ev[2 * k + 1] = P[4 * k + 1];
        }
        r32Inverse<H, Scaled>(Ev, A, s);
        // Odd part: Z_m = X_(4m+1), the stored bins above N/2 conjugated.
        R32Cx Z[Q];
#pragma GCC unroll 8
        for (int m = 0; m < Q; ++m) {
            const int bin = 4 * m + 1;
            Z[m] = bin < H ? R32Cx{P[2 * bin], P[2 * bin + 1]} : r32Conj(R32Cx{P[2 * (N - bin)], P[2 * (N - bin) + 1]});
        }
        double B[H];
        if constexpr (Q == 2) {
            R32Cx z0 = Z[0] + Z[1], z1 = Z[0] - Z[1];
            if constexpr (Scaled) {
                z0 = {z0.re * s, z0.im * s};
                z1 = {z1.re * s, z1.im * s};
            }
            B[0] = z0.re + z0.re;
            B[2] = -(z0.im + z0.im);
            B[1] = kR32Sqrt2 * (z1.re - z1.im);
            B[3] = -(kR32Sqrt2 * (z1.re + z1.im));
        } else if constexpr (Q == 4) {
            R32Cx z[4];
            r32Dft4<false, Scaled>(Z[0], Z[1], Z[2], Z[3], z, s);
            B[0] = z[0].re + z[0].re;
            B[4] = -(z[0].im + z[0].im);
            B[2] = kR32Sqrt2 * (z[2].re - z[2].im);
            B[6] = -(kR32Sqrt2 * (z[2].re + z[2].im));
#pragma GCC unroll 2
            for (int j = 1; j < 4; j += 2) {
                const R32Cx y = r32Turn(z[j], 2 * j);
                B[j] = y.re + y.re;
                B[j + 4] = -(y.im + y.im);
            }
        } else {
            // y_j = E_j W^-j + O_j W^-5j and D_j = E_j W^-j - O_j W^-5j;
            // y_(j+4) = sqrt(1/2) (1 + i) D_j.
            R32Cx E[4], O[4];
            r32Dft4<false, Scaled>(Z[0], Z[2], Z[4], Z[6], E, s);
            r32Dft4<false, Scaled>(Z[1], Z[3], Z[5], Z[7], O, s);
#pragma GCC unroll 4
            for (int j = 0; j < 4; ++j) {
                const R32Cx e = j == 0 ? E[0] : r32Turn(E[j], j);
                const R32Cx o = j == 0 ? O[0] : r32Turn(O[j], 5 * j);
                const R32Cx y = e + o, D = e - o;
                B[j] = y.re + y.re;
                B[j + 8] = -(y.im + y.im);
                B[j + 4] = kR32Sqrt2 * (D.re - D.im);
                B[j + 12] = -(kR32Sqrt2 * (D.re + D.im));
            }
        }
#pragma GCC unroll 16
        for (int j = 0; j < H; ++j) {
            x[j] = A[j] + B[j];
            x[j + H] = A[j] - B[j];
        }
    }
}

template <bool Forward, bool Scaled>
void real32Sse41(const double* src, double* dst, double s)
{
    double in[32], out[32];
#pragma GCC unroll 32
    for (int i = 0; i < 32; ++i)
        in[i] = src[i];
    if constexpr (Forward)
        r32Forward<32, Scaled>(in, out, s);
    else
        r32Inverse<32, Scaled>(in, out, s);
#pragma GCC unroll 32
    for (int i = 0; i < 32; ++i)
        dst[i] = out[i];
}

} // namespace

void realCodelet32Forward_sse41(const double* src, double* dst)
{
    real32Sse41<true, false>(src, dst, 1.0);
}

void realCodelet32Inverse_sse41(const double* src, double* dst)
{
    real32Sse41<false, false>(src, dst, 1.0);
}

void realCodelet32ForwardScaled_sse41(const double* src, double* dst, double scale)
{
    real32Sse41<true, true>(src, dst, scale);
}

void realCodelet32InverseScaled_sse41(const double* src, double* dst, double scale)
{
    real32Sse41<false, true>(src, dst, scale);
}

} // namespace zyn
