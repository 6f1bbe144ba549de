#include "Kernels/ColumnPasses_avx.h"

#include "Kernels/FftButterflies_sse2.h"
#include "Kernels/LargeFftPasses_sse2.h"
#include "Kernels/KernelAssert.h"
#include "Kernels/QuadValues_avx.h"

#include <immintrin.h>

// The butterflies and passes are the two-lane classes' own
// (FftButterflies_sse2.h, LargeFftPasses_sse2.h), instantiated here for
// four-lane values: one operation order for both classes, which is what makes
// their column passes agree bit for bit.

namespace zyn::quad_avx {
namespace {
// The two-lane butterflies scale by a two-lane constant; every lane of it is
// the same. Beside the type, so that the shared passes find it.
ZYN_QUAD_INLINE CQuad operator*(CQuad a, __m128d c)
{
    const __m256d c4 = _mm256_insertf128_pd(_mm256_castpd128_pd256(c), c, 1);
    return {_mm256_mul_pd(a.re, c4), _mm256_mul_pd(a.im, c4)};
}
} // namespace
} // namespace zyn::quad_avx

namespace zyn::fft_sse2 {
namespace {

using CQ = quad_avx::CQuad;

// The two-lane classes' passes over four-lane blocks; nothing assumes the
// alignment of the tile or the twiddle stream.
struct QuadLanes
{
    using Value = CQ;
    static constexpr int kLanes = 4;
    static ZYN_FFT_INLINE CQ load(const double* p) { return quad_avx::loadQuad(p); }
    static ZYN_FFT_INLINE void store(double* p, CQ v) { quad_avx::storeQuad(p, v); }
    static ZYN_FFT_INLINE __m256d loadTwiddle(const double* p) { return _mm256_loadu_pd(p); }
};

template <bool Forward>
const double* radix4ColumnPass(double* tile, int64_t t, int64_t blocks, const double* twiddles)
{
    ZYN_KERNEL_ASSERT(tile && twiddles && blocks >= 1 && t % (blocks == 1 ? 8 : 4) == 0);
    if (blocks == 1)
        return radix4SingleGroupPass<Forward, QuadLanes>(tile, t, twiddles);
    return radixPass<Forward, 4, QuadLanes>(tile, t, blocks, twiddles);
}

} // namespace
} // namespace zyn::fft_sse2

namespace zyn {

using namespace fft_sse2;

void gatherRows_avx(const double* src, double* tile, int64_t stride, int64_t rows, int64_t rowLength)
{
    ZYN_KERNEL_ASSERT(src && tile && rows >= 1 && rowLength >= 8 && rowLength % 8 == 0);
    for (int64_t r = 0; r < rows; ++r) {
        const double* in = src + 2 * r * stride;
        double* out = tile + 2 * r * rowLength;
        for (int64_t c = 0; c < 2 * rowLength; c += 16) {
            const __m256d a = _mm256_loadu_pd(in + c), b = _mm256_loadu_pd(in + c + 4);
            const __m256d d = _mm256_loadu_pd(in + c + 8), e = _mm256_loadu_pd(in + c + 12);
            _mm256_storeu_pd(out + c, a);
            _mm256_storeu_pd(out + c + 4, b);
            _mm256_storeu_pd(out + c + 8, d);
            _mm256_storeu_pd(out + c + 12, e);
        }
    }
}

void scatterRows_avx(double* dst, const double* tile, int64_t stride, int64_t rows, int64_t rowLength, int32_t convert)
{
    ZYN_KERNEL_ASSERT(dst && tile && rows >= 1 && rowLength >= 4 && rowLength % 4 == 0);
    for (int64_t r = 0; r < rows; ++r) {
        double* out = dst + 2 * r * stride;
        const double* in = tile + 2 * r * rowLength;
        for (int64_t c = 0; c < 2 * rowLength; c += 8) {
            const __m256d re = _mm256_loadu_pd(in + c), im = _mm256_loadu_pd(in + c + 4);
            if (convert == 1) {
                const __m256d lo = _mm256_unpacklo_pd(re, im), hi = _mm256_unpackhi_pd(re, im);
                _mm256_storeu_pd(out + c, _mm256_permute2f128_pd(lo, hi, 0x20));
                _mm256_storeu_pd(out + c + 4, _mm256_permute2f128_pd(lo, hi, 0x31));
            } else {
                _mm256_storeu_pd(out + c, re);
                _mm256_storeu_pd(out + c + 4, im);
            }
        }
    }
}

const double* fftRadix8PassFwd_avx(double* tile, int64_t t, int64_t blocks, const double* twiddles)
{
    ZYN_KERNEL_ASSERT(tile && twiddles && blocks >= 1 && t % 4 == 0);
    return radixPass<true, 8, QuadLanes>(tile, t, blocks, twiddles);
}

const double* fftRadix8PassInv_avx(double* tile, int64_t t, int64_t blocks, const double* twiddles)
{
    ZYN_KERNEL_ASSERT(tile && twiddles && blocks >= 1 && t % 4 == 0);
    return radixPass<false, 8, QuadLanes>(tile, t, blocks, twiddles);
}

const double* fftRadix4PassFwd_avx(double* tile, int64_t t, int64_t blocks, const double* twiddles)
{
    return radix4ColumnPass<true>(tile, t, blocks, twiddles);
}

const double* fftRadix4PassInv_avx(double* tile, int64_t t, int64_t blocks, const double* twiddles)
{
    return radix4ColumnPass<false>(tile, t, blocks, twiddles);
}

} // namespace zyn
