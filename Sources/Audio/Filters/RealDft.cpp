#include "Audio/Filters/RealDft.h"

#include <cmath>

namespace zyn {

// The real transform of n points runs as a complex transform of n/2 points
// over the interleaved pairs, followed (forward) or preceded (inverse) by the
// split step that separates the even and odd halves. One quarter-wave cosine
// table of n/4 + 1 values gives every twiddle: the table of a longer length
// serves a shorter one with a stride.

namespace {

constexpr double kRealDftPi = 3.141592653589793;

bool isPowerOfTwo(int32_t n)
{
    return n >= 2 && (n & (n - 1)) == 0;
}

// cos and sin of 2 pi m / n for 0 <= m < n/2 from the quarter-wave table of
// a length n0 = n x stride: table[i] = cos(2 pi i / n0), i = 0 .. n0/4.
struct Twiddles
{
    const double* table;
    int32_t quarter; // n/4
    int32_t stride;

    double cosOf(int32_t m) const
    {
        return m <= quarter ? table[m * stride] : -table[(2 * quarter - m) * stride];
    }
    double sinOf(int32_t m) const
    {
        return m <= quarter ? table[(quarter - m) * stride] : table[(m - quarter) * stride];
    }
};

void realDftBuildTable(int32_t n, int32_t* bitReverse, double* table)
{
    const int32_t quarter = n / 4;
    const int32_t eighth = quarter / 2;
    const double step = 2.0 * kRealDftPi / double(n);
    // Both halves of the quarter from the function that is accurate there.
    for (int32_t i = 0; i <= quarter; ++i)
        table[i] = i <= eighth ? std::cos(step * i) : std::sin(step * (quarter - i));
    bitReverse[0] = quarter;
    bitReverse[1] = n;
}

void realDftBitReverse(double* z, int32_t count)
{
    for (int32_t i = 1, j = 0; i < count; ++i) {
        int32_t bit = count >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j) {
            const double re = z[2 * i], im = z[2 * i + 1];
            z[2 * i] = z[2 * j];
            z[2 * i + 1] = z[2 * j + 1];
            z[2 * j] = re;
            z[2 * j + 1] = im;
        }
    }
}

// In-place complex transform of `count` interleaved points; sign -1 is the
// forward kernel exp(-i ...), +1 the unscaled inverse. tw serves the real
// length 2 x count, whose roots of index 2m are the complex length's m-th.
void realDftComplex(double* z, int32_t count, int sign, const Twiddles& tw)
{
    realDftBitReverse(z, count);
    for (int32_t span = 2; span <= count; span <<= 1) {
        const int32_t half = span / 2;
        const int32_t rootStep = 2 * (count / span); // index into the roots of 2 x count
        for (int32_t t = 0; t < half; ++t) {
            const int32_t m = t * rootStep;
            const double wr = tw.cosOf(m);
            const double wi = sign < 0 ? -tw.sinOf(m) : tw.sinOf(m);
            for (int32_t start = t; start < count; start += span) {
                double* a = z + 2 * start;
                double* b = z + 2 * (start + half);
                const double br = b[0] * wr - b[1] * wi;
                const double bi = b[0] * wi + b[1] * wr;
                b[0] = a[0] - br;
                b[1] = a[1] - bi;
                a[0] = a[0] + br;
                a[1] = a[1] + bi;
            }
        }
    }
}

// Forward split: Z = DFT(z) of the pairs into X(k) of the real data, written
// with the positive sine convention (a[2k+1] = -Im X(k)).
void realDftSplitForward(double* a, int32_t count, const Twiddles& tw)
{
    const double z0r = a[0], z0i = a[1];
    a[0] = z0r + z0i;
    a[1] = z0r - z0i;
    for (int32_t k = 1; 2 * k <= count; ++k) {
        const int32_t mk = count - k;
        const double zkr = a[2 * k], zki = a[2 * k + 1];
        const double zmr = a[2 * mk], zmi = a[2 * mk + 1];
        // E = (Z(k) + conj Z(M-k)) / 2, O = (Z(k) - conj Z(M-k)) / 2i.
        const double er = 0.5 * (zkr + zmr), ei = 0.5 * (zki - zmi);
        const double or_ = 0.5 * (zki + zmi), oi = -0.5 * (zkr - zmr);
        // W^k = exp(-2 pi i k / n).
        const double wr = tw.cosOf(k), wi = -tw.sinOf(k);
        const double pr = wr * or_ - wi * oi, pi = wr * oi + wi * or_;
        // X(k) = E + W^k O; X(M-k) = conj(E - W^k O).
        a[2 * k] = er + pr;
        a[2 * k + 1] = -(ei + pi);
        if (mk != k) {
            a[2 * mk] = er - pr;
            a[2 * mk + 1] = ei - pi;
        }
    }
}

// Inverse split: the packed real spectrum into Z(k) = E(k) + i O(k), whose
// unscaled inverse is n/2 times the interleaved pairs.
void realDftSplitInverse(double* a, int32_t count, const Twiddles& tw)
{
    const double x0 = a[0], xm = a[1];
    a[0] = 0.5 * (x0 + xm);
    a[1] = 0.5 * (x0 - xm);
    for (int32_t k = 1; 2 * k <= count; ++k) {
        const int32_t mk = count - k;
        // X(k) = R - iI in the packing's sine convention.
        const double xkr = a[2 * k], xki = -a[2 * k + 1];
        const double xmr = a[2 * mk], xmi = -a[2 * mk + 1];
        // E = (X(k) + conj X(M-k)) / 2, D = (X(k) - conj X(M-k)) / 2.
        const double er = 0.5 * (xkr + xmr), ei = 0.5 * (xki - xmi);
        const double dr = 0.5 * (xkr - xmr), di = 0.5 * (xki + xmi);
        // O = D conj(W^k), conj(W^k) = exp(+2 pi i k / n).
        const double wr = tw.cosOf(k), wi = tw.sinOf(k);
        const double or_ = dr * wr - di * wi, oi = dr * wi + di * wr;
        // Z(k) = E + iO; Z(M-k) = conj E + i conj O.
        a[2 * k] = er - oi;
        a[2 * k + 1] = ei + or_;
        if (mk != k) {
            a[2 * mk] = er + oi;
            a[2 * mk + 1] = or_ - ei;
        }
    }
}

} // namespace

int32_t realDftIntCount(int32_t)
{
    return 2;
}

int32_t realDftTableCount(int32_t n)
{
    return n >= 4 ? n / 4 + 1 : 1;
}

void realDft(int32_t n, int32_t direction, double* data, int32_t* bitReverse, double* twiddles)
{
    if (!isPowerOfTwo(n) || !data || !bitReverse || !twiddles)
        return;
    if (n == 2) {
        const double a0 = data[0], a1 = data[1];
        if (direction >= 0) {
            data[0] = a0 + a1;
            data[1] = a0 - a1;
        } else {
            data[1] = 0.5 * (a0 - a1);
            data[0] = a0 - data[1];
        }
        return;
    }
    if (bitReverse[0] <= 0 || n > 4 * bitReverse[0])
        realDftBuildTable(n, bitReverse, twiddles);
    const Twiddles tw{twiddles, n / 4, bitReverse[0] / (n / 4)};
    const int32_t count = n / 2;
    if (direction >= 0) {
        realDftComplex(data, count, -1, tw);
        realDftSplitForward(data, count, tw);
    } else {
        realDftSplitInverse(data, count, tw);
        realDftComplex(data, count, +1, tw);
    }
}

} // namespace zyn
