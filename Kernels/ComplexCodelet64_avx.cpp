#include "Kernels/FftCodelets.h"

#include "Kernels/FftButterflies_sse2.h"
#include "Kernels/FftCodeletConstants.h"

#include <emmintrin.h>

// The AVX class's complex codelet of 64 points: two stages of 8-point
// transforms (over the rows of an 8 x 8 view, then over its columns) joined
// by the powers of e^(-+ 2 pi i / 64), one complex value per 128-bit vector.
// The scaled members scale their inputs. The 64 values stay in registers and
// 16-byte stack slots, which every ABI aligns.

namespace zyn {

using namespace fft_sse2;

namespace {

// cos and sin of 2 pi e / 64 for the exponents e = n r (n, r < 8) that occur.
constexpr double kCos64[50] = {
    1.0, 0.9951847266721969, 0.9807852804032304, 0.9569403357322088, 0.9238795325112867, 0.881921264348355,
    0.8314696123025452, 0.773010453362737, 0.7071067811865476, 0.6343932841636455, 0.5555702330196023,
    0.4713967368259978, 0.38268343236508984, 0.29028467725446233, 0.19509032201612833, 0.09801714032956077,
    6.123233995736766e-17, -0.09801714032956065, -0.1950903220161282, -0.29028467725446216, -0.3826834323650897,
    -0.4713967368259977, -0.555570233019602, -0.6343932841636454, -0.7071067811865475, -0.773010453362737,
    -0.8314696123025453, -0.8819212643483549, -0.9238795325112867, -0.9569403357322088, -0.9807852804032304,
    -0.9951847266721968, -1.0, -0.9951847266721969, -0.9807852804032304, -0.9569403357322089, -0.9238795325112868,
    -0.881921264348355, -0.8314696123025455, -0.7730104533627371, -0.7071067811865477, -0.6343932841636459,
    -0.5555702330196022, -0.47139673682599786, -0.38268343236509034, -0.29028467725446244, -0.19509032201612866,
    -0.09801714032956045, -1.8369701987210297e-16, 0.09801714032956009,
};
constexpr double kSin64[50] = {
    0.0, 0.0980171403295606, 0.19509032201612825, 0.29028467725446233, 0.3826834323650898, 0.47139673682599764,
    0.5555702330196022, 0.6343932841636455, 0.7071067811865475, 0.773010453362737, 0.8314696123025452,
    0.8819212643483549, 0.9238795325112867, 0.9569403357322089, 0.9807852804032304, 0.9951847266721968, 1.0,
    0.9951847266721969, 0.9807852804032304, 0.9569403357322089, 0.9238795325112867, 0.881921264348355,
    0.8314696123025455, 0.7730104533627371, 0.7071067811865476, 0.6343932841636455, 0.5555702330196022,
    0.47139673682599786, 0.3826834323650899, 0.2902846772544624, 0.1950903220161286, 0.09801714032956083,
    1.2246467991473532e-16, -0.09801714032956059, -0.19509032201612836, -0.2902846772544621, -0.38268343236508967,
    -0.47139673682599764, -0.555570233019602, -0.6343932841636453, -0.7071067811865475, -0.7730104533627367,
    -0.8314696123025452, -0.8819212643483549, -0.9238795325112865, -0.9569403357322088, -0.9807852804032303,
    -0.9951847266721969, -1.0, -0.9951847266721969,
};

// z e^(-+ 2 pi i e / 64): (a c +- b s) + i (b c -+ a s).
template <bool Forward>
ZYN_FFT_INLINE CI twiddle64(CI z, int e)
{
    if (e == 0)
        return z;
    if (e == 16)
        return rotQuarter<Forward>(z);
    const double c = kCos64[e], s = kSin64[e];
    const __m128d swapped = _mm_shuffle_pd(z.v, z.v, 1);
    const __m128d sines = Forward ? _mm_set_pd(-s, s) : _mm_set_pd(s, -s);
    return {_mm_add_pd(_mm_mul_pd(z.v, _mm_set1_pd(c)), _mm_mul_pd(swapped, sines))};
}

template <bool Forward, bool Scaled>
void complex64(const double* src, double* dst, double scale)
{
    const bool aligned = ((reinterpret_cast<uintptr_t>(src) | reinterpret_cast<uintptr_t>(dst)) & 15) == 0;
    CI y[8][8];
    const __m128d f = _mm_set1_pd(scale);
#pragma GCC unroll 8
    for (int n = 0; n < 8; ++n) {
        CI column[8];
#pragma GCC unroll 8
        for (int q = 0; q < 8; ++q) {
            const double* p = src + 2 * (n + 8 * q);
            const __m128d v = aligned ? _mm_load_pd(p) : _mm_loadu_pd(p);
            column[q] = {Scaled ? _mm_mul_pd(v, f) : v};
        }
        CI out[8];
        dft8<Forward>(column, out, kSqrtHalf);
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r)
            y[r][n] = twiddle64<Forward>(out[r], n * r);
    }
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r) {
        CI out[8];
        dft8<Forward>(y[r], out, kSqrtHalf);
#pragma GCC unroll 8
        for (int p = 0; p < 8; ++p) {
            double* q = dst + 2 * (r + 8 * p);
            if (aligned)
                _mm_store_pd(q, out[p].v);
            else
                _mm_storeu_pd(q, out[p].v);
        }
    }
}

} // namespace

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
