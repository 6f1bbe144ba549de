#include "Kernels/ComplexFft_avx.h"

#include "Kernels/FftPassPlans.h"
#include "Kernels/KernelAssert.h"
#include "Kernels/QuadValues_avx.h"

#include <immintrin.h>

// The AVX class's iterative complex FFT in the four-lane layout: inside the
// work area every block of four values holds their four real parts, then
// their four imaginary parts, so that a twiddled pass treats four positions
// per step with plain vector products and no shuffles. The first pass treats
// two butterflies per step, each 256-bit operand assembled from two 128-bit
// loads. Above 1024 values the first pass and the passes whose groups fit in
// 1024 values run chunk by chunk (16 KiB, which stays in the first-level
// cache), the rest over the whole array. Every access is unaligned: the
// results never depend on the alignment, and no 32-byte stack slot is
// assumed.

namespace zyn {

namespace {

#define ZYN_AVX_INLINE inline __attribute__((always_inline))

// sqrt(1/2) rounded one unit in the last place below the nearest double.
constexpr double kSqrtHalfAvx = 0.7071067811865475;
constexpr int64_t kChunkValues = 1024;

ZYN_AVX_INLINE __m256d signAll()
{
    return _mm256_set1_pd(-0.0);
}

using Quad = quad_avx::CQuad;
using quad_avx::loadQuad;
using quad_avx::rotQuarter;
using quad_avx::storeQuad;

// Two complex values, one per 128-bit half (real, imaginary each).
struct Duo
{
    __m256d v;
};

ZYN_AVX_INLINE Duo operator+(Duo a, Duo b)
{
    return {_mm256_add_pd(a.v, b.v)};
}
ZYN_AVX_INLINE Duo operator-(Duo a, Duo b)
{
    return {_mm256_sub_pd(a.v, b.v)};
}

// Multiplication by -i (forward) or +i (inverse): an exchange and a sign flip.
template <bool Forward>
ZYN_AVX_INLINE Duo rotQuarterD(Duo a)
{
    const __m256d swapped = _mm256_permute_pd(a.v, 5);
    const __m256d mask = Forward ? _mm256_set_pd(-0.0, 0.0, -0.0, 0.0) : _mm256_set_pd(0.0, -0.0, 0.0, -0.0);
    return {_mm256_xor_pd(swapped, mask)};
}

// Products by w8 = sqrt(1/2) (1 -+ i) (Sign = 1) and by w8^3 = -sqrt(1/2) (1 +- i)
// (Sign = -1), from the sum and the difference of the two parts.
template <bool Forward, int Sign>
ZYN_AVX_INLINE Quad rotEighthQ(Quad a)
{
    const __m256d k = _mm256_set1_pd(Sign * kSqrtHalfAvx);
    const __m256d sum = _mm256_add_pd(a.re, a.im);
    const __m256d diff = _mm256_sub_pd(a.im, a.re);
    // Forward w8: (re + im, im - re); inverse w8: (re - im, re + im).
    if constexpr (Forward == (Sign > 0))
        return {_mm256_mul_pd(sum, k), _mm256_mul_pd(diff, k)};
    else
        return {_mm256_mul_pd(_mm256_xor_pd(diff, signAll()), k), _mm256_mul_pd(sum, k)};
}

template <bool Forward, int Sign>
ZYN_AVX_INLINE Duo rotEighthD(Duo a)
{
    const __m256d k = _mm256_set1_pd(Sign * kSqrtHalfAvx);
    const __m256d swapped = _mm256_permute_pd(a.v, 5);
    const __m256d sum = _mm256_add_pd(a.v, swapped);  // re + im, im + re
    const __m256d diff = _mm256_sub_pd(a.v, swapped); // re - im, im - re
    if constexpr (Forward == (Sign > 0))
        return {_mm256_mul_pd(_mm256_blend_pd(sum, diff, 10), k)};
    else
        return {_mm256_mul_pd(_mm256_blend_pd(diff, sum, 10), k)};
}

template <bool Forward>
ZYN_AVX_INLINE Quad rotEighth(Quad a, int sign)
{
    return sign > 0 ? rotEighthQ<Forward, 1>(a) : rotEighthQ<Forward, -1>(a);
}

template <bool Forward>
ZYN_AVX_INLINE Duo rotEighth(Duo a, int sign)
{
    return sign > 0 ? rotEighthD<Forward, 1>(a) : rotEighthD<Forward, -1>(a);
}

template <bool Forward>
ZYN_AVX_INLINE Duo rotQuarter(Duo a)
{
    return rotQuarterD<Forward>(a);
}

// 4-point DFT of the inputs by residue: A = Y0 + Y2, B = Y1 + Y3, C = Y0 - Y2,
// D = -+i (Y1 - Y3).
template <bool Forward, typename C>
ZYN_AVX_INLINE void butterfly4(C y0, C y1, C y2, C y3, C (&z)[4])
{
    const C a = y0 + y2, b = y1 + y3, c = y0 - y2;
    const C d = rotQuarter<Forward>(y1 - y3);
    z[0] = a + b;
    z[2] = a - b;
    z[1] = c + d;
    z[3] = c - d;
}

// 8-point DFT of the inputs by residue: the 4-point transforms of the even
// and of the odd residues, joined by the powers of w8.
template <bool Forward, typename C>
ZYN_AVX_INLINE void butterfly8(const C (&y)[8], C (&z)[8])
{
    C a[4], b[4];
    butterfly4<Forward>(y[0], y[2], y[4], y[6], a);
    butterfly4<Forward>(y[1], y[3], y[5], y[7], b);
    const C p1 = rotEighth<Forward>(b[1], 1);
    const C p2 = rotQuarter<Forward>(b[2]);
    const C p3 = rotEighth<Forward>(b[3], -1);
    z[0] = a[0] + b[0];
    z[4] = a[0] - b[0];
    z[1] = a[1] + p1;
    z[5] = a[1] - p1;
    z[2] = a[2] + p2;
    z[6] = a[2] - p2;
    z[3] = a[3] + p3;
    z[7] = a[3] - p3;
}

template <bool Forward, int R, typename C>
ZYN_AVX_INLINE void butterflyR(const C (&y)[R], C (&z)[R])
{
    if constexpr (R == 4)
        butterfly4<Forward>(y[0], y[1], y[2], y[3], z);
    else
        butterfly8<Forward>(y, z);
}

constexpr int kReverse4[4] = {0, 2, 1, 3};
constexpr int kReverse8[8] = {0, 4, 2, 6, 1, 5, 3, 7};

template <int R>
constexpr int reverseSlot(int t)
{
    return R == 4 ? kReverse4[t] : kReverse8[t];
}

// Forward product by the stored twiddle w = (c, t), t = -sin, or the inverse
// product by its conjugate.
template <bool Forward>
ZYN_AVX_INLINE Quad mulTwiddle(Quad a, const double* tw)
{
    __m256d c = _mm256_loadu_pd(tw);
    __m256d t = _mm256_loadu_pd(tw + 4);
    // Each part is loaded once into a register: left alone, the compiler
    // folds the load into both of its products and reads it twice, and the
    // passes are bound by their loads.
    __asm__("" : "+x"(c), "+x"(t));
    return quad_avx::mulTwiddle<Forward>(a, c, t);
}

ZYN_AVX_INLINE Duo loadDuo(const double* low, const double* high)
{
    return {_mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(low)), _mm_loadu_pd(high), 1)};
}

// Four outputs of two butterflies (low halves: the first, high halves: the
// second) as one four-lane block each, at p and p + 8 doubles.
ZYN_AVX_INLINE void storeDuoBlocks(double* p, Duo z0, Duo z1, Duo z2, Duo z3)
{
    const __m256d re01 = _mm256_unpacklo_pd(z0.v, z1.v), im01 = _mm256_unpackhi_pd(z0.v, z1.v);
    const __m256d re23 = _mm256_unpacklo_pd(z2.v, z3.v), im23 = _mm256_unpackhi_pd(z2.v, z3.v);
    _mm256_storeu_pd(p, _mm256_permute2f128_pd(re01, re23, 0x20));
    _mm256_storeu_pd(p + 4, _mm256_permute2f128_pd(im01, im23, 0x20));
    _mm256_storeu_pd(p + 8, _mm256_permute2f128_pd(re01, re23, 0x31));
    _mm256_storeu_pd(p + 12, _mm256_permute2f128_pd(im01, im23, 0x31));
}

// The outputs of butterflies j and j + 1 (r outputs each) to the positions
// r j onwards of the work area.
template <int R>
ZYN_AVX_INLINE void storeFirstPassPair(double* wa, int64_t j, const Duo (&z)[R])
{
    double* p = wa + 2 * R * j;
    if constexpr (R == 4) {
        storeDuoBlocks(p, z[0], z[1], z[2], z[3]);
    } else {
        // Butterfly j: blocks at 8 j and 8 j + 4; butterfly j + 1 at 8 j + 8 and 8 j + 12.
        const __m256d re01 = _mm256_unpacklo_pd(z[0].v, z[1].v), im01 = _mm256_unpackhi_pd(z[0].v, z[1].v);
        const __m256d re23 = _mm256_unpacklo_pd(z[2].v, z[3].v), im23 = _mm256_unpackhi_pd(z[2].v, z[3].v);
        const __m256d re45 = _mm256_unpacklo_pd(z[4].v, z[5].v), im45 = _mm256_unpackhi_pd(z[4].v, z[5].v);
        const __m256d re67 = _mm256_unpacklo_pd(z[6].v, z[7].v), im67 = _mm256_unpackhi_pd(z[6].v, z[7].v);
        _mm256_storeu_pd(p, _mm256_permute2f128_pd(re01, re23, 0x20));
        _mm256_storeu_pd(p + 4, _mm256_permute2f128_pd(im01, im23, 0x20));
        _mm256_storeu_pd(p + 8, _mm256_permute2f128_pd(re45, re67, 0x20));
        _mm256_storeu_pd(p + 12, _mm256_permute2f128_pd(im45, im67, 0x20));
        _mm256_storeu_pd(p + 16, _mm256_permute2f128_pd(re01, re23, 0x31));
        _mm256_storeu_pd(p + 20, _mm256_permute2f128_pd(im01, im23, 0x31));
        _mm256_storeu_pd(p + 24, _mm256_permute2f128_pd(re45, re67, 0x31));
        _mm256_storeu_pd(p + 28, _mm256_permute2f128_pd(im45, im67, 0x31));
    }
}

// Four outputs of two butterflies as one four-lane block each: those of the
// low halves at lo, those of the high halves at hi.
ZYN_AVX_INLINE void storeDuoBlocksApart(double* lo, double* hi, Duo z0, Duo z1, Duo z2, Duo z3)
{
    const __m256d re01 = _mm256_unpacklo_pd(z0.v, z1.v), im01 = _mm256_unpackhi_pd(z0.v, z1.v);
    const __m256d re23 = _mm256_unpacklo_pd(z2.v, z3.v), im23 = _mm256_unpackhi_pd(z2.v, z3.v);
    _mm256_storeu_pd(lo, _mm256_permute2f128_pd(re01, re23, 0x20));
    _mm256_storeu_pd(lo + 4, _mm256_permute2f128_pd(im01, im23, 0x20));
    _mm256_storeu_pd(hi, _mm256_permute2f128_pd(re01, re23, 0x31));
    _mm256_storeu_pd(hi + 4, _mm256_permute2f128_pd(im01, im23, 0x31));
}

// First pass of the whole transform, through the bit-reversal table: the
// column of butterfly j is entry j r / 4 (halved), its inputs lie n / r values
// apart. For j < n / 16 the column c_j is a multiple of r / 4: radix 8
// takes the columns c_j and c_j + 1 per step (butterflies j and j + n / 16,
// outputs at 8 j and 8 j + n / 2), radix 4 the columns c_j .. c_j + 3
// (butterflies j, j + n / 8, j + n / 16 and j + 3 n / 16, outputs at 4 j,
// 4 j + n / 2, 4 j + n / 4 and 4 j + 3 n / 4): every load is a whole 32 bytes.
template <bool Forward>
ZYN_AVX_INLINE void firstPassGather8(const double* src, double* wa, int64_t n, const int32_t* table)
{
    const int64_t leg = 2 * (n / 8);
    for (int64_t j = 0; j < n / 16; ++j) {
        // Entries are non-negative offsets in doubles.
        const double* a = src + uint32_t(table[2 * j]);
        Duo y[8], z[8];
#pragma GCC unroll 8
        for (int t = 0; t < 8; ++t)
            y[t] = {_mm256_loadu_pd(a + t * leg)};
        butterfly8<Forward>(y, z);
        double* lo = wa + 16 * j;
        double* hi = lo + n;
        storeDuoBlocksApart(lo, hi, z[0], z[1], z[2], z[3]);
        storeDuoBlocksApart(lo + 8, hi + 8, z[4], z[5], z[6], z[7]);
    }
}

template <bool Forward>
ZYN_AVX_INLINE void firstPassGather4(const double* src, double* wa, int64_t n, const int32_t* table)
{
    const int64_t leg = 2 * (n / 4);
    for (int64_t j = 0; j < n / 16; ++j) {
        const double* a = src + uint32_t(table[j]);
        Duo y01[4], y23[4], z01[4], z23[4];
#pragma GCC unroll 4
        for (int t = 0; t < 4; ++t) {
            y01[t] = {_mm256_loadu_pd(a + t * leg)};
            y23[t] = {_mm256_loadu_pd(a + t * leg + 4)};
        }
        butterfly4<Forward>(y01[0], y01[1], y01[2], y01[3], z01);
        butterfly4<Forward>(y23[0], y23[1], y23[2], y23[3], z23);
        double* p = wa + 8 * j;
        storeDuoBlocksApart(p, p + n, z01[0], z01[1], z01[2], z01[3]);
        storeDuoBlocksApart(p + n / 2, p + 3 * (n / 2), z23[0], z23[1], z23[2], z23[3]);
    }
}

// First pass of a block in bit-reversed order: the value at offset t of a
// butterfly belongs to residue rev(t).
template <bool Forward, int R>
void firstPassBlock(const double* data, double* wa, int64_t j0, int64_t j1)
{
    for (int64_t j = j0; j < j1; j += 2) {
        const double* a = data + 2 * R * j;
        Duo y[R], z[R];
#pragma GCC unroll 8
        for (int t = 0; t < R; ++t)
            y[reverseSlot<R>(t)] = loadDuo(a + 2 * t, a + 2 * R + 2 * t);
        butterflyR<Forward, R>(y, z);
        storeFirstPassPair<R>(wa, j, z);
    }
}

enum class Output
{
    Quads,       // the four-lane layout
    Interleaved, // real, imaginary per value
    Pairs,       // two-lane blocks (two real parts, two imaginary parts)
};

template <Output Out>
ZYN_AVX_INLINE void storeOutput(double* p, Quad v)
{
    if constexpr (Out == Output::Quads) {
        storeQuad(p, v);
    } else if constexpr (Out == Output::Interleaved) {
        const __m256d lo = _mm256_unpacklo_pd(v.re, v.im), hi = _mm256_unpackhi_pd(v.re, v.im);
        _mm256_storeu_pd(p, _mm256_permute2f128_pd(lo, hi, 0x20));
        _mm256_storeu_pd(p + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
    } else {
        _mm256_storeu_pd(p, _mm256_permute2f128_pd(v.re, v.im, 0x20));
        _mm256_storeu_pd(p + 4, _mm256_permute2f128_pd(v.re, v.im, 0x31));
    }
}

// One twiddled pass of radix R and span b over the values v0 .. v1 - 1 (whole
// groups of R b values): the sub-transform at offset t b of a group is that of
// residue rev(t); entry k / 4 of the sub-table holds, for the powers p = 1 ..
// R - 1, four real parts and four imaginary parts. Every step reads all the
// values it writes first, so in and out may be the same.
template <bool Forward, int R, Output Out>
ZYN_AVX_INLINE void twiddledPass(const double* in, double* out, int64_t v0, int64_t v1, int64_t b, const double* twiddles)
{
    const int64_t leg = 2 * b;
    for (int64_t g0 = v0; g0 < v1; g0 += R * b) {
        const double* tw = twiddles;
        for (int64_t k = 0; k < b; k += 4, tw += 8 * (R - 1)) {
            const double* src = in + 2 * (g0 + k);
            double* dst = out + 2 * (g0 + k);
            Quad y[R], z[R];
            y[0] = loadQuad(src);
            __asm__("" : "+x"(y[0].re), "+x"(y[0].im));
#pragma GCC unroll 8
            for (int t = 1; t < R; ++t) {
                const int p = reverseSlot<R>(t);
                Quad v = loadQuad(src + t * leg);
                __asm__("" : "+x"(v.re), "+x"(v.im));
                y[p] = mulTwiddle<Forward>(v, tw + 8 * (p - 1));
            }
            butterflyR<Forward, R>(y, z);
#pragma GCC unroll 8
            for (int s = 0; s < R; ++s)
                storeOutput<Out>(dst + s * leg, z[s]);
        }
    }
}

template <bool Forward, Output Out>
__attribute__((noinline)) void runTwiddledPass(int radix, const double* in, double* out, int64_t v0, int64_t v1,
                                               int64_t b, const double* tw)
{
    if (radix == 4)
        twiddledPass<Forward, 4, Out>(in, out, v0, v1, b, tw);
    else
        twiddledPass<Forward, 8, Out>(in, out, v0, v1, b, tw);
}

// The first pass: gathered through the bit-reversal table (whole transform)
// or over consecutive values in bit-reversed order (block).
struct FirstPass
{
    const double* src;
    const int32_t* table; // null: a block
};

template <bool Forward>
__attribute__((noinline)) void runFirstPass(int radix, FirstPass first, double* wa, int64_t n, int64_t j0, int64_t j1)
{
    if (first.table) {
        if (radix == 4)
            firstPassGather4<Forward>(first.src, wa, n, first.table);
        else
            firstPassGather8<Forward>(first.src, wa, n, first.table);
    } else {
        if (radix == 4)
            firstPassBlock<Forward, 4>(first.src, wa, j0, j1);
        else
            firstPassBlock<Forward, 8>(first.src, wa, j0, j1);
    }
}

int32_t log2Of(int64_t n)
{
    int32_t k = 0;
    while ((int64_t(1) << k) < n)
        ++k;
    return k;
}

// The whole plan: the first pass and the passes whose groups fit in a chunk
// chunk by chunk (every chunk reads the leading sub-tables from the start),
// then the remaining passes over the whole array, the last one writing out.
template <bool Forward>
void transform(FirstPass first, double* wa, double* out, Output lastOutput, int64_t n, const double* twiddles)
{
    int32_t radices[8];
    const int32_t passes = complexFftPassPlan_avx(log2Of(n), radices);
    const int64_t chunk = n > kChunkValues ? kChunkValues : n;
    int32_t chunkPasses = 1;
    int64_t span = radices[0];
    if (n > kChunkValues)
        while (chunkPasses < passes && span * radices[chunkPasses] <= kChunkValues)
            span *= radices[chunkPasses++];
    const double* tw = twiddles;
    // The gathered first pass sweeps the whole array (its reads are spread
    // over it anyway); a block's first pass goes chunk by chunk.
    if (first.table)
        runFirstPass<Forward>(radices[0], first, wa, n, 0, n / radices[0]);
    for (int64_t c = 0; c < n; c += chunk) {
        if (!first.table)
            runFirstPass<Forward>(radices[0], first, wa, n, c / radices[0], (c + chunk) / radices[0]);
        if (n <= kChunkValues)
            break;
        tw = twiddles;
        int64_t b = radices[0];
        for (int32_t p = 1; p < chunkPasses; ++p) {
            runTwiddledPass<Forward, Output::Quads>(radices[p], wa, wa, c, c + chunk, b, tw);
            tw += 2 * (radices[p] - 1) * b;
            b *= radices[p];
        }
    }
    if (n <= kChunkValues)
        chunkPasses = 1;
    int64_t b = n <= kChunkValues ? radices[0] : span;
    for (int32_t p = chunkPasses; p < passes; ++p) {
        const int r = radices[p];
        if (p + 1 < passes)
            runTwiddledPass<Forward, Output::Quads>(r, wa, wa, 0, n, b, tw);
        else if (lastOutput == Output::Interleaved)
            runTwiddledPass<Forward, Output::Interleaved>(r, wa, out, 0, n, b, tw);
        else if (lastOutput == Output::Quads)
            runTwiddledPass<Forward, Output::Quads>(r, wa, out, 0, n, b, tw);
        else
            runTwiddledPass<Forward, Output::Pairs>(r, wa, out, 0, n, b, tw);
        tw += 2 * (r - 1) * b;
        b *= r;
    }
}

constexpr int32_t kLowestOrder_avx = 5;
constexpr int32_t kHighestOrder_avx = 17;

[[maybe_unused]] bool validLength(int64_t n)
{
    return n >= (int64_t(1) << kLowestOrder_avx) && n <= (int64_t(1) << kHighestOrder_avx) && (n & (n - 1)) == 0;
}

[[maybe_unused]] bool validWholeAvx(const double* src, double* dst, int64_t n, const uint8_t* work)
{
    const bool intermediateInDst = src != dst && (reinterpret_cast<uintptr_t>(dst) & 31) == 0;
    return src && dst && validLength(n) && (intermediateInDst || work);
}

struct FixedPlan
{
    int32_t passes;
    int32_t radices[8];
};

constexpr FixedPlan fixedPlanOf(int32_t k)
{
    FixedPlan plan{};
    plan.passes = complexFftPassPlan_avx(k, plan.radices);
    return plan;
}

// Passes P onwards of 2^K values with the span B so far, all fixed at compile
// time: the strides become constants and the short loops unroll. The same
// operations as the general path.
template <bool Forward, int32_t K, int32_t P, int64_t B>
ZYN_AVX_INLINE void fixedPasses(double* wa, double* out, const double* tw)
{
    constexpr FixedPlan plan = fixedPlanOf(K);
    if constexpr (P < plan.passes) {
        constexpr int R = plan.radices[P];
        constexpr int64_t n = int64_t(1) << K;
        if constexpr (P + 1 < plan.passes) {
            twiddledPass<Forward, R, Output::Quads>(wa, wa, 0, n, B, tw);
            fixedPasses<Forward, K, P + 1, B * R>(wa, out, tw + 2 * (R - 1) * B);
        } else {
            twiddledPass<Forward, R, Output::Interleaved>(wa, out, 0, n, B, tw);
        }
    }
}

template <bool Forward, int32_t K>
__attribute__((noinline)) void fixedWhole(const double* src, double* wa, double* dst, const double* twiddles,
                                          const int32_t* table)
{
    constexpr FixedPlan plan = fixedPlanOf(K);
    constexpr int64_t n = int64_t(1) << K;
    if constexpr (plan.radices[0] == 4)
        firstPassGather4<Forward>(src, wa, n, table);
    else
        firstPassGather8<Forward>(src, wa, n, table);
    fixedPasses<Forward, K, 1, plan.radices[0]>(wa, dst, twiddles);
}

// The lengths up to one chunk with the length fixed at compile time; false
// for any other.
template <bool Forward, int32_t K>
ZYN_AVX_INLINE bool fixedWholeOfLength(const double* src, double* wa, double* dst, int64_t n, const double* twiddles,
                                       const int32_t* table)
{
    if (n == (int64_t(1) << K)) {
        fixedWhole<Forward, K>(src, wa, dst, twiddles, table);
        return true;
    }
    if constexpr ((int64_t(1) << K) < kChunkValues)
        return fixedWholeOfLength<Forward, K + 1>(src, wa, dst, n, twiddles, table);
    else
        return false;
}

template <bool Forward>
void wholeTransform(const double* src, double* dst, int64_t n, const double* twiddles, const int32_t* bitReverse,
                    uint8_t* work)
{
    double* wa = (src != dst && (reinterpret_cast<uintptr_t>(dst) & 31) == 0) ? dst : reinterpret_cast<double*>(work);
    if (!fixedWholeOfLength<Forward, kLowestOrder_avx>(src, wa, dst, n, twiddles, bitReverse))
        transform<Forward>({src, bitReverse}, wa, dst, Output::Interleaved, n, twiddles);
}

template <bool Forward>
void blockTransform(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    double* wa = (reinterpret_cast<uintptr_t>(data) & 31) == 0 ? data : reinterpret_cast<double*>(work);
    const Output out = last == kBlockLastInterleaved ? Output::Interleaved
                       : last == kBlockLastQuads     ? Output::Quads
                                                     : Output::Pairs;
    transform<Forward>({data, nullptr}, wa, data, out, n, twiddles);
}

} // namespace

void complexFftForward_avx(const double* src, double* dst, int64_t n, const double* twiddles, const int32_t* bitReverse,
                           uint8_t* work)
{
    ZYN_KERNEL_ASSERT(validWholeAvx(src, dst, n, work));
    ZYN_KERNEL_ASSERT(bitReverse && bitReverse[n / 4] == 0 && twiddles);
    wholeTransform<true>(src, dst, n, twiddles, bitReverse, work);
}

void complexFftInverse_avx(const double* src, double* dst, int64_t n, const double* twiddles, const int32_t* bitReverse,
                           uint8_t* work)
{
    ZYN_KERNEL_ASSERT(validWholeAvx(src, dst, n, work));
    ZYN_KERNEL_ASSERT(bitReverse && bitReverse[n / 4] == 0 && twiddles);
    wholeTransform<false>(src, dst, n, twiddles, bitReverse, work);
}

void complexFftBlockForward_avx(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    ZYN_KERNEL_ASSERT(data && twiddles && validLength(n));
    ZYN_KERNEL_ASSERT((reinterpret_cast<uintptr_t>(data) & 31) == 0 || work);
    blockTransform<true>(data, n, twiddles, work, last);
}

void complexFftBlockInverse_avx(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    ZYN_KERNEL_ASSERT(data && twiddles && validLength(n));
    ZYN_KERNEL_ASSERT((reinterpret_cast<uintptr_t>(data) & 31) == 0 || work);
    blockTransform<false>(data, n, twiddles, work, last);
}

} // namespace zyn
