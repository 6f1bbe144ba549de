#include "Kernels/ComplexFft_movbe.h"

#include "Kernels/FftButterflies_movbe.h"
#include "Kernels/KernelAssert.h"

namespace zyn {

using namespace fft_movbe;

namespace {

// The first pass: radix 4 on groups of four consecutive elements, no factors.
template <bool Forward, bool Aligned>
void firstPass(double* data, int64_t m)
{
    for (int64_t g = 0; g < m; g += 4) {
        double* p = data + 2 * g;
        V z0 = load<Aligned>(p), z1 = load<Aligned>(p + 2), z2 = load<Aligned>(p + 4), z3 = load<Aligned>(p + 6);
        butterfly4<Forward>(z0, z1, z2, z3, z1, z2, z3);
        store<Aligned>(p, z0);
        store<Aligned>(p + 2, z1);
        store<Aligned>(p + 4, z2);
        store<Aligned>(p + 6, z3);
    }
}

// The first pass and the radix-2 pass of odd orders in one sweep: each group
// of eight gets its two first-pass butterflies, then the radix-2 step on
// spans of 4 in registers: z(x + 4) is turned by e^(-+ 2 pi i x / 8), x = 2
// by rho, x = 1 and 3 as (z + rho z) c and (z - rho z) s, (c, s) the first
// factor of triple m / 8.
template <bool Forward, bool Aligned>
void firstAndRadix2Pass(double* data, int64_t m, const double* triples)
{
    const double* eighth = triples + 6 * (m / 8);
    const V c = _mm_set1_pd(eighth[0]), s = _mm_set1_pd(eighth[1]);
    for (int64_t g = 0; g < m; g += 8) {
        double* p = data + 2 * g;
        V z[8];
#pragma GCC unroll 8
        for (int i = 0; i < 8; ++i)
            z[i] = load<Aligned>(p + 2 * i);
        butterfly4<Forward>(z[0], z[1], z[2], z[3], z[1], z[2], z[3]);
        butterfly4<Forward>(z[4], z[5], z[6], z[7], z[5], z[6], z[7]);
        const V v[4] = {z[4], _mm_mul_pd(_mm_add_pd(z[5], rho<Forward>(z[5])), c), rho<Forward>(z[6]),
                        _mm_mul_pd(_mm_sub_pd(z[7], rho<Forward>(z[7])), s)};
#pragma GCC unroll 4
        for (int x = 0; x < 4; ++x) {
            store<Aligned>(p + 2 * x, _mm_add_pd(z[x], v[x]));
            store<Aligned>(p + 2 * (x + 4), _mm_sub_pd(z[x], v[x]));
        }
    }
}

// Two passes share a sweep only while the 16 elements of a column lie less
// than 4 KiB apart in all: further apart they fall into one set of the data
// cache.
constexpr int64_t kLongestFusedSpan = 64;

// The passes in order: the first, the radix-2 pass of odd orders, then the
// radix-4 passes, two at a time in one sweep while two remain and their
// spans are short (for even orders the first pass shares its sweep with the
// second).
template <bool Forward, bool Aligned>
void transform(double* data, int64_t m, const double* triples)
{
    int64_t span = 4;
    if ((m & 0x5555555555555555ll) == 0) { // an odd power of two
        firstAndRadix2Pass<Forward, Aligned>(data, m, triples);
        span = 8;
    } else if (m >= 16) {
        radix4PassPair<Forward, Aligned, true>(data, m, 1, triples, 0, triples, m / 16);
        span = 16;
    } else {
        firstPass<Forward, Aligned>(data, m);
    }
    for (; 4 * span < m && span <= kLongestFusedSpan; span *= 16)
        radix4PassPair<Forward, Aligned>(data, m, span, triples, m / (4 * span), triples, m / (16 * span));
    for (; span < m; span *= 4)
        radix4Pass<Forward, Aligned>(data, m, span, triples, m / (4 * span));
}

template <bool Forward>
void transformAnyAlignment(double* data, int64_t m, const double* triples)
{
    ZYN_KERNEL_ASSERT(data && triples && m >= 4 && m <= 4096 && (m & (m - 1)) == 0);
    if ((reinterpret_cast<uintptr_t>(data) & 15) == 0)
        transform<Forward, true>(data, m, triples);
    else
        transform<Forward, false>(data, m, triples);
}

// Level by level for spans a, 2a, ... while 2 span <= total: the factor of
// position k is entry k total / (2 span) for the first half of the span and
// rho times entry (k - span / 2) total / (2 span) for the second.
template <bool Forward, bool Aligned>
void combine(double* data, int64_t total, int64_t blockLength, const double* quarter)
{
    for (int64_t span = blockLength; 2 * span <= total; span *= 2) {
        const int64_t stride = total / (2 * span);
        for (int64_t g = 0; g < total; g += 2 * span) {
            double* p = data + 2 * g;
            for (int64_t k = 0; k < span / 2; ++k) {
                const Factor w = factorAt<Forward>(quarter + 2 * k * stride);
                const int64_t k2 = k + span / 2;
                const V u = load<Aligned>(p + 2 * k), v = mul(load<Aligned>(p + 2 * (k + span)), w);
                const V u2 = load<Aligned>(p + 2 * k2), v2 = rho<Forward>(mul(load<Aligned>(p + 2 * (k2 + span)), w));
                store<Aligned>(p + 2 * k, _mm_add_pd(u, v));
                store<Aligned>(p + 2 * (k + span), _mm_sub_pd(u, v));
                store<Aligned>(p + 2 * k2, _mm_add_pd(u2, v2));
                store<Aligned>(p + 2 * (k2 + span), _mm_sub_pd(u2, v2));
            }
        }
    }
}

template <bool Forward>
void combineAnyAlignment(double* data, int64_t total, int64_t blockLength, const double* quarter)
{
    ZYN_KERNEL_ASSERT(data && quarter && blockLength >= 2 && blockLength < total && total % blockLength == 0);
    if ((reinterpret_cast<uintptr_t>(data) & 15) == 0)
        combine<Forward, true>(data, total, blockLength, quarter);
    else
        combine<Forward, false>(data, total, blockLength, quarter);
}

} // namespace

void complexFftForward_movbe(double* data, int64_t m, const double* triples)
{
    transformAnyAlignment<true>(data, m, triples);
}

void complexFftInverse_movbe(double* data, int64_t m, const double* triples)
{
    transformAnyAlignment<false>(data, m, triples);
}

void fftRadix2CombineFwd_movbe(double* data, int64_t total, int64_t blockLength, const double* quarter,
                               int32_t /*run*/)
{
    combineAnyAlignment<true>(data, total, blockLength, quarter);
}

void fftRadix2CombineInv_movbe(double* data, int64_t total, int64_t blockLength, const double* quarter,
                               int32_t /*run*/)
{
    combineAnyAlignment<false>(data, total, blockLength, quarter);
}

} // namespace zyn
