/*
 * Computes real-input FFTs of 4, 8, 16 and 32 points and their inverses in scalar double
 * arithmetic. The packed spectrum holds bin 0 in entry 0, bin N/2 in entry 1 and the real and
 * imaginary parts of bin k in entries 2k and 2k+1. The forward path splits the input into sums,
 * whose half-length real transform gives the even bins, and differences, which become N/4 complex
 * points whose DFT gives the odd bins. The inverse runs the two halves back and joins them without
 * dividing by N. The exported functions pick size, direction and scaling at compile time and go
 * through one wrapper that copies in and out.
 */
#include "Kernels/FftCodeletConstants.h"
#include "Kernels/FftCodelets.h"

namespace zyn {

namespace {

// The real codelets work on single doubles and negate by subtracting from 0.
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

inline Cx scaled(Cx a, double s)
{
    return {a.re * s, a.im * s};
}

// Multiplication by rho: -i forward, +i inverse.
template <bool Forward>
inline Cx rho(Cx a)
{
    // 0.0 - v gives +0 for v = +0, where unary minus would give -0, so exchanging the two forms
    // can change output bits.
    if constexpr (Forward)
        return {a.im, 0.0 - a.re};
    else
        return {0.0 - a.im, a.re};
}

// Rotation by e^(-+ i pi/4) and e^(-+ 3 i pi/4): both parts are multiplied by
// sqrt(1/2) first, then summed and differenced.
template <bool Forward>
inline Cx rotate1(Cx a)
{
    // Each product is rounded before the sum; factoring kSqrtHalf out would round differently and
    // could change the last bit.
    const double x = kSqrtHalf * a.re, y = kSqrtHalf * a.im;
    if constexpr (Forward)
        return {x + y, y - x};
    else
        return {x - y, x + y};
}

template <bool Forward>
inline Cx rotate3(Cx a)
{
    const double x = kSqrtHalf * a.re, y = kSqrtHalf * a.im;
    if constexpr (Forward)
        return {y - x, (0.0 - x) - y};
    else
        return {(0.0 - x) - y, x - y};
}

// Complex DFT of K = 1, 2, 4 or 8 points by radix-2 decimation in frequency.
// With ScaleFirst the values of the first stage are multiplied by s.
template <int K, bool Forward, bool ScaleFirst>
void complexDft(const Cx (&z)[K], Cx (&out)[K], double s)
{
    if constexpr (K == 1) {
        out[0] = ScaleFirst ? scaled(z[0], s) : z[0];
    } else if constexpr (K == 2) {
        Cx a = add(z[0], z[1]), b = sub(z[0], z[1]);
        if constexpr (ScaleFirst) {
            a = scaled(a, s);
            b = scaled(b, s);
        }
        out[0] = a;
        out[1] = b;
    } else if constexpr (K == 4) {
        Cx u0 = add(z[0], z[2]), u1 = add(z[1], z[3]), e0 = sub(z[0], z[2]), e1 = sub(z[1], z[3]);
        if constexpr (ScaleFirst) {
            u0 = scaled(u0, s);
            u1 = scaled(u1, s);
            e0 = scaled(e0, s);
            e1 = scaled(e1, s);
        }
        // The turn comes after the scaling and before the last butterfly, and it alone sets the
        // direction of the four-point transform.
        e1 = rho<Forward>(e1);
        out[0] = add(u0, u1);
        out[2] = sub(u0, u1);
        out[1] = add(e0, e1);
        out[3] = sub(e0, e1);
    } else {
        static_assert(K == 8);
        Cx u[4], e[4];
        for (int n = 0; n < 4; ++n) {
            u[n] = add(z[n], z[n + 4]);
            e[n] = sub(z[n], z[n + 4]);
            if constexpr (ScaleFirst) {
                u[n] = scaled(u[n], s);
                e[n] = scaled(e[n], s);
            }
        }
        // Twiddles of the difference half: e[n] turns by n times 45 degrees, clockwise when
        // forward. e[0] needs no turn.
        e[1] = rotate1<Forward>(e[1]);
        e[2] = rho<Forward>(e[2]);
        e[3] = rotate3<Forward>(e[3]);
        Cx even[4], odd[4];
        // ScaleFirst is false here because u and e already carry s; passing it on would scale
        // twice.
        complexDft<4, Forward, false>(u, even, s);
        complexDft<4, Forward, false>(e, odd, s);
        for (int k = 0; k < 4; ++k) {
            out[2 * k] = even[k];
            out[2 * k + 1] = odd[k];
        }
    }
}

// Index into kCosPi16 of the angle 2 pi k / N (k < N / 4, N <= 32).
template <int N>
constexpr int angleIndex(int k)
{
    // The table steps by pi/16, so N = 16, k = 3 gives index 6, or 67.5 degrees. The matching sine
    // is entry 8 - 6 = 2.
    return k * (32 / N);
}

// Forward real transform of N points into the packed spectrum. Scaled: the
// N values of the first stage are multiplied by s.
template <int N, bool Scaled>
void realForward(const double (&x)[N], double (&X)[N], double s)
{
    if constexpr (N == 1) {
        X[0] = Scaled ? x[0] * s : x[0];
    } else if constexpr (N == 2) {
        X[1] = x[0] - x[1];
        X[0] = x[0] + x[1];
        if constexpr (Scaled) {
            X[0] = X[0] * s;
            X[1] = X[1] * s;
        }
    } else {
        constexpr int H = N / 2, Q = N / 4;
        double a[H], d[H];
        // For x = {1, 2, 3, 4} this gives a = {4, 6} and d = {-2, -2}, and the packed result is
        // {10, -2, -2, 2}.
        for (int k = 0; k < H; ++k) {
            a[k] = x[k] + x[k + H];
            d[k] = x[k] - x[k + H];
            if constexpr (Scaled) {
                a[k] = a[k] * s;
                d[k] = d[k] * s;
            }
        }
        // z_k = (d_k - i d_(k+N/4)) e^(-2 pi i k / N)
        Cx z[Q];
        for (int k = 0; k < Q; ++k) {
            // q already holds the minus sign of -i d_(k+N/4), so the product below is a plain (p +
            // iq)(c - i sn).
            const double p = d[k], q = 0.0 - d[k + Q];
            const int j = angleIndex<N>(k);
            if (k == 0) {
                z[k] = {p, q};
            } else if (j == 4) {
                z[k] = rotate1<true>({p, q});
            } else {
                const double c = kCosPi16[j], sn = kCosPi16[8 - j];
                z[k] = {p * c + q * sn, q * c - p * sn};
            }
        }
        Cx Z[Q];
        // Both halves are called unscaled, since a and d were multiplied by s above.
        complexDft<Q, true, false>(z, Z, s);
        double A[H];
        realForward<H, false>(a, A, s);
        X[0] = A[0];
        X[1] = A[1];
        for (int k = 1; k < Q; ++k) {
            // Bin k of the half-length transform is bin 2k here: with N = 8, A[2] and A[3] move to
            // X[4] and X[5].
            X[4 * k] = A[2 * k];
            X[4 * k + 1] = A[2 * k + 1];
        }
        // Z[j] is bin 4j + 1. Bins from N/2 up are not stored, so they go to their mirror N - b,
        // conjugated as real input requires. With N = 8, j = 1 gives bin 5, stored as bin 3, and
        // so every odd bin is filled once.
        for (int j = 0; j < Q; ++j) {
            const int b = 4 * j + 1;
            if (b < H) {
                X[2 * b] = Z[j].re;
                X[2 * b + 1] = Z[j].im;
            } else {
                X[2 * (N - b)] = Z[j].re;
                X[2 * (N - b) + 1] = 0.0 - Z[j].im;
            }
        }
    }
}

// Inverse real transform of a packed spectrum of N points. Scaled: the values
// of the first stage (sums and differences of mirrored bins, twice the bin
// N/4) are multiplied by s.
template <int N, bool Scaled>
void realInverse(const double (&P)[N], double (&x)[N], double s)
{
    if constexpr (N == 1) {
        x[0] = Scaled ? P[0] * s : P[0];
    } else if constexpr (N == 2) {
        x[1] = P[0] - P[1];
        x[0] = P[0] + P[1];
        if constexpr (Scaled) {
            x[0] = x[0] * s;
            x[1] = x[1] * s;
        }
    } else {
        constexpr int H = N / 2, Q = N / 4;
        Cx Z[Q];
        // Reverses the forward placement: a bin of N/2 or more is read from its mirror and
        // conjugated again.
        for (int j = 0; j < Q; ++j) {
            const int b = 4 * j + 1;
            if (b < H)
                Z[j] = {P[2 * b], P[2 * b + 1]};
            else
                Z[j] = {P[2 * (N - b)], 0.0 - P[2 * (N - b) + 1]};
        }
        double delta[H];
        if constexpr (Q == 1) {
            // The doubling stands for the mirrored bin, whose contribution is the conjugate of
            // this one.
            double re2 = Z[0].re + Z[0].re, im2 = Z[0].im + Z[0].im;
            if constexpr (Scaled) {
                re2 = re2 * s;
                im2 = im2 * s;
            }
            delta[0] = re2;
            delta[1] = 0.0 - im2;
        } else {
            Cx y[Q];
            // The odd half takes its values straight from the spectrum, so it must apply s itself,
            // apart from the even half's recursion.
            complexDft<Q, false, Scaled>(Z, y, s);
            for (int k = 0; k < Q; ++k) {
                const double p = y[k].re, q = y[k].im;
                const int j = angleIndex<N>(k);
                if (k == 0) {
                    delta[k] = p + p;
                    delta[k + Q] = 0.0 - (q + q);
                } else if (j == 4) {
                    // e^(i pi/4) with the factor 2 folded in: sqrt(2) instead of sqrt(1/2).
                    const double pp = kSqrt2 * p, qq = kSqrt2 * q;
                    delta[k] = pp - qq;
                    delta[k + Q] = 0.0 - (pp + qq);
                } else {
                    const double c = kCosPi16[j], sn = kCosPi16[8 - j];
                    // Turns y[k] by the positive angle, undoing the forward twiddle. Twice the
                    // real part gives delta[k] and minus twice the imaginary part delta[k + Q],
                    // matching z_k = d_k - i d_(k+N/4).
                    const double vr = p * c - q * sn, vi = p * sn + q * c;
                    delta[k] = vr + vr;
                    delta[k + Q] = 0.0 - (vi + vi);
                }
            }
        }
        double E[H];
        // Entry 1 is bin N/2 of the full spectrum and also the middle bin of the half-length one,
        // so it carries over unchanged.
        E[0] = P[0];
        E[1] = P[1];
        for (int k = 1; k < Q; ++k) {
            E[2 * k] = P[4 * k];
            E[2 * k + 1] = P[4 * k + 1];
        }
        double alpha[H];
        // Scaled is passed down, unlike in realForward, because each level brings in fresh
        // spectrum values.
        realInverse<H, Scaled>(E, alpha, s);
        for (int k = 0; k < H; ++k) {
            x[k] = alpha[k] + delta[k];
            x[k + H] = alpha[k] - delta[k];
        }
    }
}

// Every read precedes the first write, so the codelets run in place as well.
template <int N, bool Forward, bool Scaled>
inline void runReal(const double* src, double* dst, double s)
{
    // Exactly N doubles are read and N written; the local arrays also let src and dst overlap
    // partly.
    double in[N], out[N];
    for (int i = 0; i < N; ++i)
        in[i] = src[i];
    if constexpr (Forward)
        realForward<N, Scaled>(in, out, s);
    else
        realInverse<N, Scaled>(in, out, s);
    for (int i = 0; i < N; ++i)
        dst[i] = out[i];
}

} // namespace

void realCodeletForwardScaled4_sse2(const double* src, double* dst, double scale)
{
    runReal<4, true, true>(src, dst, scale);
}

// With scale = 0.25, the spectrum {10, -2, -2, 2} gives back {1, 2, 3, 4}; with scale = 1 it gives
// four times that.
void realCodeletInverseScaled4_sse2(const double* src, double* dst, double scale)
{
    runReal<4, false, true>(src, dst, scale);
}

void realCodeletForward8_sse2(const double* src, double* dst)
{
    // The 1.0 is a placeholder: with Scaled false no branch multiplies by it.
    runReal<8, true, false>(src, dst, 1.0);
}

void realCodeletInverse8_sse2(const double* src, double* dst)
{
    runReal<8, false, false>(src, dst, 1.0);
}

void realCodeletForward16_sse2(const double* src, double* dst)
{
    runReal<16, true, false>(src, dst, 1.0);
}

// Returns 16 times the signal when fed the output of the forward codelet.
void realCodeletInverse16_sse2(const double* src, double* dst)
{
    runReal<16, false, false>(src, dst, 1.0);
}

void realCodeletForward32_sse2(const double* src, double* dst)
{
    runReal<32, true, false>(src, dst, 1.0);
}

void realCodeletInverse32_sse2(const double* src, double* dst)
{
    runReal<32, false, false>(src, dst, 1.0);
}

void realCodeletForwardScaled8_sse2(const double* src, double* dst, double scale)
{
    runReal<8, true, true>(src, dst, scale);
}

void realCodeletInverseScaled8_sse2(const double* src, double* dst, double scale)
{
    runReal<8, false, true>(src, dst, scale);
}

void realCodeletForwardScaled16_sse2(const double* src, double* dst, double scale)
{
    runReal<16, true, true>(src, dst, scale);
}

void realCodeletInverseScaled16_sse2(const double* src, double* dst, double scale)
{
    runReal<16, false, true>(src, dst, scale);
}

// All 32 multiplications by scale fall in the outermost layer; the nested 16-, 8-, 4- and 2-point
// transforms run unscaled.
void realCodeletForwardScaled32_sse2(const double* src, double* dst, double scale)
{
    runReal<32, true, true>(src, dst, scale);
}

// The multiplications by scale are spread over the recursion, 16 + 8 + 4 + 2 + 2 = 32, so each
// spectrum contribution is scaled once. A scale of 1/32 undoes the forward transform up to
// rounding.
void realCodeletInverseScaled32_sse2(const double* src, double* dst, double scale)
{
    runReal<32, false, true>(src, dst, scale);
}

} // namespace zyn
