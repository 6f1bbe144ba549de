#include "Kernels/FftCodeletConstants.h"
#include "Kernels/FftCodelets.h"

// The AVX class's real codelets of 8 and 16 points (its one-, two- and
// four-point entries are the shared ones): scalar straight-line code, one
// split-radix step in frequency. The sums x_j + x_(j+N/2) give the even bins
// through the half-size codelet; the differences, rotated, give the odd bins
// through an N/4-point complex transform. The inverse runs the same network
// backwards with the factor 2 of the mirrored bins folded into its constants.
// A scaled member multiplies the values of its first layer of sums and
// differences and nothing else, so a scale of 1 gives the unscaled bits.
// Every input is read before the first store: the arrays may be the same.

namespace zyn {

namespace {

#define ZYN_RC_AVX_INLINE inline __attribute__((always_inline))

constexpr double kRcCos8 = kCosPi16[2]; // cos(pi/8)
constexpr double kRcSin8 = kCosPi16[6]; // sin(pi/8)

template <bool Scaled>
ZYN_RC_AVX_INLINE double firstLayer(double v, double scale)
{
    return Scaled ? v * scale : v;
}

// The 8-point forward transform from the first layer s_j = x_j + x_(j+4),
// d_j = x_j - x_(j+4) into the packed spectrum X.
ZYN_RC_AVX_INLINE void forward8FromLayer(const double (&s)[4], const double (&d)[4], double (&X)[8])
{
    const double a = s[0] + s[2], b = s[1] + s[3];
    // (d1 - i d3) e^(-i pi/4), the sums first.
    const double t1 = kSqrtHalf * (d[1] - d[3]), t2 = kSqrtHalf * (d[1] + d[3]);
    X[0] = a + b;
    X[1] = a - b;
    X[2] = d[0] + t1;
    X[3] = -(d[2] + t2);
    X[4] = s[0] - s[2];
    X[5] = s[3] - s[1];
    X[6] = d[0] - t1;
    X[7] = d[2] - t2;
}

template <bool Scaled>
ZYN_RC_AVX_INLINE void realForward8(const double* src, double* dst, double scale)
{
    double s[4], d[4], X[8];
    for (int j = 0; j < 4; ++j) {
        s[j] = firstLayer<Scaled>(src[j] + src[j + 4], scale);
        d[j] = firstLayer<Scaled>(src[j] - src[j + 4], scale);
    }
    forward8FromLayer(s, d, X);
    for (int i = 0; i < 8; ++i)
        dst[i] = X[i];
}

template <bool Scaled>
ZYN_RC_AVX_INLINE void realForward16(const double* src, double* dst, double scale)
{
    double s[8], d[8];
    for (int j = 0; j < 8; ++j) {
        s[j] = firstLayer<Scaled>(src[j] + src[j + 8], scale);
        d[j] = firstLayer<Scaled>(src[j] - src[j + 8], scale);
    }
    // Even bins: the 8-point transform of s.
    const double es[4] = {s[0] + s[4], s[1] + s[5], s[2] + s[6], s[3] + s[7]};
    const double ed[4] = {s[0] - s[4], s[1] - s[5], s[2] - s[6], s[3] - s[7]};
    double E[8];
    forward8FromLayer(es, ed, E);
    // Odd bins: c_j = (d_j - i d_(j+4)) W16^j, then their 4-point transform.
    const double c0r = d[0], c0i = -d[4];
    const double c1r = d[1] * kRcCos8 - d[5] * kRcSin8, c1i = -(d[5] * kRcCos8 + d[1] * kRcSin8);
    const double c2r = kSqrtHalf * (d[2] - d[6]), c2i = -(kSqrtHalf * (d[2] + d[6]));
    const double c3r = d[3] * kRcSin8 - d[7] * kRcCos8, c3i = -(d[7] * kRcSin8 + d[3] * kRcCos8);
    const double ar = c0r + c2r, ai = c0i + c2i, br = c0r - c2r, bi = c0i - c2i;
    const double cr = c1r + c3r, ci = c1i + c3i;
    // e = -i (c1 - c3).
    const double er = c1i - c3i, ei = c3r - c1r;
    // X1 = a + c, X5 = b + e; X9 = a - c and X13 = b - e are stored
    // conjugated as X7 and X3.
    dst[0] = E[0];
    dst[1] = E[1];
    dst[2] = ar + cr;
    dst[3] = ai + ci;
    dst[4] = E[2];
    dst[5] = E[3];
    dst[6] = br - er;
    dst[7] = ei - bi;
    dst[8] = E[4];
    dst[9] = E[5];
    dst[10] = br + er;
    dst[11] = bi + ei;
    dst[12] = E[6];
    dst[13] = E[7];
    dst[14] = ar - cr;
    dst[15] = ci - ai;
}

// The 8-point inverse from its first layer: e0 = X0 + X4, e1 = X0 - X4, the
// sums and differences of the parts of bins 1 and 3, twice bin 2.
struct Inverse8Layer
{
    double e0, e1;
    double sr, dr, si, di;
    double mr, mi;
};

ZYN_RC_AVX_INLINE void inverse8FromLayer(const Inverse8Layer& v, double (&x)[8])
{
    const double A0 = v.e0 + v.mr, A2 = v.e0 - v.mr, A1 = v.e1 - v.mi, A3 = v.e1 + v.mi;
    // z0 = (sr, di), z1 = (dr, si); B_j = 2 Re(z_j W8^-j), B_(j+2) = -2 Im(z_j W8^-j).
    const double B0 = 2.0 * v.sr, B2 = -2.0 * v.di;
    const double B1 = kSqrt2 * (v.dr - v.si), B3 = -(kSqrt2 * (v.dr + v.si));
    x[0] = A0 + B0;
    x[4] = A0 - B0;
    x[1] = A1 + B1;
    x[5] = A1 - B1;
    x[2] = A2 + B2;
    x[6] = A2 - B2;
    x[3] = A3 + B3;
    x[7] = A3 - B3;
}

template <bool Scaled>
ZYN_RC_AVX_INLINE void realInverse8(const double* src, double* dst, double scale)
{
    const Inverse8Layer v = {
        firstLayer<Scaled>(src[0] + src[1], scale), firstLayer<Scaled>(src[0] - src[1], scale),
        firstLayer<Scaled>(src[2] + src[6], scale), firstLayer<Scaled>(src[2] - src[6], scale),
        firstLayer<Scaled>(src[3] + src[7], scale), firstLayer<Scaled>(src[3] - src[7], scale),
        firstLayer<Scaled>(src[4] + src[4], scale), firstLayer<Scaled>(src[5] + src[5], scale),
    };
    double x[8];
    inverse8FromLayer(v, x);
    for (int i = 0; i < 8; ++i)
        dst[i] = x[i];
}

template <bool Scaled>
ZYN_RC_AVX_INLINE void realInverse16(const double* src, double* dst, double scale)
{
    // Bin k has its real part at 2k and its imaginary part at 2k + 1.
    const auto sum = [&](int i, int j) { return firstLayer<Scaled>(src[i] + src[j], scale); };
    const auto diff = [&](int i, int j) { return firstLayer<Scaled>(src[i] - src[j], scale); };
    const double sr1 = sum(2, 14), dr1 = diff(2, 14), si1 = sum(3, 15), di1 = diff(3, 15);
    const double sr3 = sum(6, 10), dr3 = diff(6, 10), si3 = sum(7, 11), di3 = diff(7, 11);
    // The even bins X0, X8, X2, X4, X6 are the packed spectrum of 8 points.
    const Inverse8Layer even = {sum(0, 1),   diff(0, 1),  sum(4, 12), diff(4, 12),
                                sum(5, 13), diff(5, 13), sum(8, 8),  sum(9, 9)};
    double A[8];
    inverse8FromLayer(even, A);
    // The odd bins Z_m = X_(4m+1): X1, X5, conj X7, conj X3; z is their
    // 4-point inverse transform.
    const double z0r = sr1 + sr3, z0i = di1 - di3;
    const double z1r = dr1 - si3, z1i = si1 - dr3;
    const double z2r = sr1 - sr3, z2i = di1 + di3;
    const double z3r = dr1 + si3, z3i = si1 + dr3;
    // B_j = 2 Re(z_j W16^-j), B_(j+4) = -2 Im(z_j W16^-j).
    double B[8];
    B[0] = 2.0 * z0r;
    B[4] = -2.0 * z0i;
    B[1] = 2.0 * (z1r * kRcCos8 - z1i * kRcSin8);
    B[5] = -2.0 * (z1r * kRcSin8 + z1i * kRcCos8);
    B[2] = kSqrt2 * (z2r - z2i);
    B[6] = -(kSqrt2 * (z2r + z2i));
    B[3] = 2.0 * (z3r * kRcSin8 - z3i * kRcCos8);
    B[7] = -2.0 * (z3r * kRcCos8 + z3i * kRcSin8);
    double x[16];
    for (int j = 0; j < 8; ++j) {
        x[j] = A[j] + B[j];
        x[j + 8] = A[j] - B[j];
    }
    for (int i = 0; i < 16; ++i)
        dst[i] = x[i];
}

} // namespace

void realCodelet8Forward_avx(const double* src, double* dst)
{
    realForward8<false>(src, dst, 1.0);
}

void realCodelet16Forward_avx(const double* src, double* dst)
{
    realForward16<false>(src, dst, 1.0);
}

void realCodelet8Inverse_avx(const double* src, double* dst)
{
    realInverse8<false>(src, dst, 1.0);
}

void realCodelet16Inverse_avx(const double* src, double* dst)
{
    realInverse16<false>(src, dst, 1.0);
}

void realCodelet8ForwardScaled_avx(const double* src, double* dst, double scale)
{
    realForward8<true>(src, dst, scale);
}

void realCodelet16ForwardScaled_avx(const double* src, double* dst, double scale)
{
    realForward16<true>(src, dst, scale);
}

void realCodelet8InverseScaled_avx(const double* src, double* dst, double scale)
{
    realInverse8<true>(src, dst, scale);
}

void realCodelet16InverseScaled_avx(const double* src, double* dst, double scale)
{
    realInverse16<true>(src, dst, scale);
}

} // namespace zyn
