#include "Kernels/FftCodeletConstants.h"
#include "Kernels/FftCodelets.h"

// The real codelets of 8, 16 and 32 points of the SSSE3 class, which the
// SSSE3-with-MOVBE class shares: one radix-2 split in frequency, applied again
// to the even half, straight-line scalar code. The 45-degree rotations add
// first and multiply once; a scaled codelet multiplies the N values of its
// first layer of sums and differences and nothing else.

namespace zyn {

namespace {

struct Cx
{
    double re;
    double im;
};

inline Cx add(Cx a, Cx b)
{
    return {a.re + b.re, a.im + b.im};
}

inline Cx sub(Cx a, Cx b)
{
    return {a.re - b.re, a.im - b.im};
}

template <bool Scaled>
inline Cx firstLayer(Cx a, double s)
{
    return Scaled ? Cx{a.re * s, a.im * s} : a;
}

// Multiplication by -i (forward) or +i (inverse).
template <bool Forward>
inline Cx rho(Cx a)
{
    return Forward ? Cx{a.im, -a.re} : Cx{-a.im, a.re};
}

// By e^(-+ i pi / 4) and e^(-+ 3 i pi / 4): the sums first, then one
// multiplication per part.
template <bool Forward>
inline Cx rotate1(Cx a)
{
    if constexpr (Forward)
        return {kSqrtHalf * (a.re + a.im), kSqrtHalf * (a.im - a.re)};
    else
        return {kSqrtHalf * (a.re - a.im), kSqrtHalf * (a.re + a.im)};
}

template <bool Forward>
inline Cx rotate3(Cx a)
{
    if constexpr (Forward)
        return {kSqrtHalf * (a.im - a.re), -(kSqrtHalf * (a.re + a.im))};
    else
        return {-(kSqrtHalf * (a.re + a.im)), kSqrtHalf * (a.re - a.im)};
}

// Complex DFT of K = 2, 4 or 8 points, natural order in and out; Scaled
// multiplies the sums and differences of the first layer.
template <int K, bool Forward, bool Scaled>
void complexDft(const Cx (&z)[K], Cx (&out)[K], double s)
{
    if constexpr (K == 2) {
        out[0] = firstLayer<Scaled>(add(z[0], z[1]), s);
        out[1] = firstLayer<Scaled>(sub(z[0], z[1]), s);
    } else if constexpr (K == 4) {
        const Cx sum02 = firstLayer<Scaled>(add(z[0], z[2]), s), dif02 = firstLayer<Scaled>(sub(z[0], z[2]), s);
        const Cx sum13 = firstLayer<Scaled>(add(z[1], z[3]), s), dif13 = firstLayer<Scaled>(sub(z[1], z[3]), s);
        const Cx r = rho<Forward>(dif13);
        out[0] = add(sum02, sum13);
        out[2] = sub(sum02, sum13);
        out[1] = add(dif02, r);
        out[3] = sub(dif02, r);
    } else {
        static_assert(K == 8);
        Cx u[4], d[4];
        for (int m = 0; m < 4; ++m) {
            u[m] = firstLayer<Scaled>(add(z[m], z[m + 4]), s);
            d[m] = firstLayer<Scaled>(sub(z[m], z[m + 4]), s);
        }
        d[1] = rotate1<Forward>(d[1]);
        d[2] = rho<Forward>(d[2]);
        d[3] = rotate3<Forward>(d[3]);
        Cx even[4], odd[4];
        complexDft<4, Forward, false>(u, even, s);
        complexDft<4, Forward, false>(d, odd, s);
        for (int k = 0; k < 4; ++k) {
            out[2 * k] = even[k];
            out[2 * k + 1] = odd[k];
        }
    }
}

// cos and sin of 2 pi m / N from the pi/16 table (m < N / 4).
template <int N>
constexpr int angleIndex(int m)
{
    return m * (32 / N);
}

// Forward real transform of N points into the packed spectrum. Scaled: the
// values a and b of the first layer are multiplied by s; the transform of
// the even half, which works on them, scales nothing more.
template <int N, bool Scaled>
void realForward(const double (&x)[N], double (&X)[N], double s)
{
    constexpr int H = N / 2, Q = N / 4;
    double a[H], b[H];
    for (int n = 0; n < H; ++n) {
        a[n] = x[n] + x[n + H];
        b[n] = x[n] - x[n + H];
        if constexpr (Scaled) {
            a[n] = a[n] * s;
            b[n] = b[n] * s;
        }
    }
    double E[H];
    if constexpr (H == 4) {
        const double s02 = a[0] + a[2], s13 = a[1] + a[3];
        E[0] = s02 + s13;
        E[1] = s02 - s13;
        E[2] = a[0] - a[2];
        E[3] = a[3] - a[1];
    } else {
        realForward<H, false>(a, E, s);
    }
    // Odd bins: y_m = (b_m - i b_(m+N/4)) W^m, then their N/4-point DFT.
    Cx y[Q];
    for (int m = 0; m < Q; ++m) {
        const double p = b[m], q = b[m + Q];
        const int j = angleIndex<N>(m);
        if (m == 0) {
            y[m] = {p, -q};
        } else if (j == 4) {
            y[m] = {kSqrtHalf * (p - q), -(kSqrtHalf * (p + q))};
        } else {
            const double c = kCosPi16[j], sn = kCosPi16[8 - j];
            y[m] = {p * c - q * sn, -(p * sn + q * c)};
        }
    }
    Cx Y[Q];
    complexDft<Q, true, false>(y, Y, s);
    X[0] = E[0];
    X[1] = E[1];
    for (int k = 1; k < Q; ++k) {
        X[4 * k] = E[2 * k];
        X[4 * k + 1] = E[2 * k + 1];
    }
    for (int k = 0; k < Q; ++k) {
        const int bin = 4 * k + 1;
        if (bin < H) {
            X[2 * bin] = Y[k].re;
            X[2 * bin + 1] = Y[k].im;
        } else {
            X[2 * (N - bin)] = Y[k].re;
            X[2 * (N - bin) + 1] = -Y[k].im;
        }
    }
}

// Inverse real transform of a packed spectrum of N points, not divided by N.
// Scaled: the sums and differences of the first layer (X_0 +- X_(N/2),
// twice the bin N/4 and the mirrored bin pairs) are multiplied by s.
template <int N, bool Scaled>
void realInverse(const double (&P)[N], double (&x)[N], double s)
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
        x[2] = sum - r2;
        x[1] = dif - i2;
        x[3] = dif + i2;
    } else {
        constexpr int H = N / 2, Q = N / 4;
        double E[H];
        E[0] = P[0];
        E[1] = P[1];
        for (int k = 1; k < Q; ++k) {
            E[2 * k] = P[4 * k];
            E[2 * k + 1] = P[4 * k + 1];
        }
        double A[H];
        realInverse<H, Scaled>(E, A, s);
        Cx Y[Q];
        for (int k = 0; k < Q; ++k) {
            const int bin = 4 * k + 1;
            if (bin < H)
                Y[k] = {P[2 * bin], P[2 * bin + 1]};
            else
                Y[k] = {P[2 * (N - bin)], -P[2 * (N - bin) + 1]};
        }
        Cx v[Q];
        complexDft<Q, false, Scaled>(Y, v, s);
        // B_m = 2 Re(v_m e^(2 pi i m / N)), B_(m+N/4) = -2 Im(...); at 45
        // degrees the doubling and the rotation are one factor sqrt(2).
        double B[H];
        for (int m = 0; m < Q; ++m) {
            const double re = v[m].re, im = v[m].im;
            const int j = angleIndex<N>(m);
            if (m == 0) {
                B[m] = re + re;
                B[m + Q] = -(im + im);
            } else if (j == 4) {
                B[m] = kSqrt2 * (re - im);
                B[m + Q] = -(kSqrt2 * (re + im));
            } else {
                const double c = kCosPi16[j], sn = kCosPi16[8 - j];
                const double tr = re * c - im * sn, ti = re * sn + im * c;
                B[m] = tr + tr;
                B[m + Q] = -(ti + ti);
            }
        }
        for (int n = 0; n < H; ++n) {
            x[n] = A[n] + B[n];
            x[n + H] = A[n] - B[n];
        }
    }
}

// Every input is read before the first output is written, so the codelets
// also run in place.
template <int N, bool Forward, bool Scaled>
inline void runReal(const double* src, double* dst, double s)
{
    double in[N], out[N];
#pragma GCC unroll 32
    for (int i = 0; i < N; ++i)
        in[i] = src[i];
    if constexpr (Forward)
        realForward<N, Scaled>(in, out, s);
    else
        realInverse<N, Scaled>(in, out, s);
#pragma GCC unroll 32
    for (int i = 0; i < N; ++i)
        dst[i] = out[i];
}

} // namespace

void realCodeletFwd8_ssse3(const double* src, double* dst)
{
    runReal<8, true, false>(src, dst, 1.0);
}

void realCodeletFwd16_ssse3(const double* src, double* dst)
{
    runReal<16, true, false>(src, dst, 1.0);
}

void realCodeletFwd32_ssse3(const double* src, double* dst)
{
    runReal<32, true, false>(src, dst, 1.0);
}

void realCodeletInv8_ssse3(const double* src, double* dst)
{
    runReal<8, false, false>(src, dst, 1.0);
}

void realCodeletInv16_ssse3(const double* src, double* dst)
{
    runReal<16, false, false>(src, dst, 1.0);
}

void realCodeletInv32_ssse3(const double* src, double* dst)
{
    runReal<32, false, false>(src, dst, 1.0);
}

void realCodeletFwd8Scaled_ssse3(const double* src, double* dst, double scale)
{
    runReal<8, true, true>(src, dst, scale);
}

void realCodeletFwd16Scaled_ssse3(const double* src, double* dst, double scale)
{
    runReal<16, true, true>(src, dst, scale);
}

void realCodeletFwd32Scaled_ssse3(const double* src, double* dst, double scale)
{
    runReal<32, true, true>(src, dst, scale);
}

void realCodeletInv8Scaled_ssse3(const double* src, double* dst, double scale)
{
    runReal<8, false, true>(src, dst, scale);
}

void realCodeletInv16Scaled_ssse3(const double* src, double* dst, double scale)
{
    runReal<16, false, true>(src, dst, scale);
}

void realCodeletInv32Scaled_ssse3(const double* src, double* dst, double scale)
{
    runReal<32, false, true>(src, dst, scale);
}

} // namespace zyn
