#include "Kernels/ComplexVector_avx.h"

#include <immintrin.h>

namespace zyn {

namespace {

// (ar br - ai bi, ai br + ar bi) for the two elements of each 128-bit half.
inline __m256d productOf(__m256d a, __m256d b)
{
    const __m256d p1 = _mm256_mul_pd(a, _mm256_movedup_pd(b));
    const __m256d p2 = _mm256_mul_pd(_mm256_permute_pd(a, 0x5), _mm256_permute_pd(b, 0xF));
    return _mm256_addsub_pd(p1, p2);
}

inline void productOne(const double* a, const double* b, double* dst, int64_t k)
{
    const double ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
    dst[2 * k] = ar * br - ai * bi;
    dst[2 * k + 1] = ai * br + ar * bi;
}

inline void mulAddOne(const double* a, const double* b, double* dst, int64_t k)
{
    const double ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
    dst[2 * k] = (ar * br - ai * bi) + dst[2 * k];
    dst[2 * k + 1] = (ai * br + ar * bi) + dst[2 * k + 1];
}

// Two elements from k on, product first.
inline void mulAddTwo(const double* a, const double* b, double* dst, int64_t k)
{
    const __m256d p = productOf(_mm256_loadu_pd(a + 2 * k), _mm256_loadu_pd(b + 2 * k));
    _mm256_storeu_pd(dst + 2 * k, _mm256_add_pd(p, _mm256_loadu_pd(dst + 2 * k)));
}

// Whether the bytes of dst's len elements share any with those of src's.
inline bool overlaps(const double* src, const double* dst, int32_t len)
{
    const intptr_t gap = reinterpret_cast<intptr_t>(dst) - reinterpret_cast<intptr_t>(src);
    const intptr_t bytes = intptr_t(16) * len;
    return gap < bytes && -gap < bytes;
}

constexpr int64_t kPrefetchAhead = 32; // doubles: 256 bytes
constexpr int64_t kPrefetchFromBytes = 32768;

} // namespace

KernelStatus complexMul_avx(const double* a, const double* b, double* dst, int32_t len)
{
    if (!a || !b || !dst)
        return kernelErrNullPointer;
    if (len <= 0)
        return kernelErrLength;
    const uintptr_t d = reinterpret_cast<uintptr_t>(dst);
    int64_t k = 0;
    if (!overlaps(a, dst, len) && !overlaps(b, dst, len) && (d & 15) == 0) {
        const int64_t peel = (d & 31) ? 1 : 0;
        if (len >= peel + 8) {
            if (peel)
                productOne(a, b, dst, k++);
            for (; k + 8 <= len; k += 8) {
                for (int64_t e = 0; e < 8; e += 2)
                    _mm256_store_pd(dst + 2 * (k + e),
                                    productOf(_mm256_loadu_pd(a + 2 * (k + e)), _mm256_loadu_pd(b + 2 * (k + e))));
            }
        }
    }
    for (; k < len; ++k)
        productOne(a, b, dst, k);
    return kernelOk;
}

KernelStatus complexMulAdd_avx(const double* a, const double* b, double* dst, int32_t len)
{
    if (!a || !b || !dst)
        return kernelErrNullPointer;
    if (len <= 0)
        return kernelErrLength;
    // The elements before dst's next 64-byte boundary (for a 16-byte aligned dst).
    const int64_t bits = int64_t((reinterpret_cast<uintptr_t>(dst) >> 4) & 3);
    const int64_t head = bits == 0 ? 0 : (4 - bits < len ? 4 - bits : len);
    int64_t k = 0;
    if (head >= 2) {
        mulAddTwo(a, b, dst, k);
        k += 2;
    }
    if (head & 1)
        mulAddOne(a, b, dst, k++);
    // Computed in 64 bits: no length makes the operands look small.
    if (48 * int64_t(len) > kPrefetchFromBytes) {
        for (; k + 4 <= len; k += 4) {
            _mm_prefetch(reinterpret_cast<const char*>(a + 2 * k + kPrefetchAhead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(b + 2 * k + kPrefetchAhead), _MM_HINT_T0);
            _mm_prefetch(reinterpret_cast<const char*>(dst + 2 * k + kPrefetchAhead), _MM_HINT_T0);
            mulAddTwo(a, b, dst, k);
            mulAddTwo(a, b, dst, k + 2);
        }
    } else {
        for (; k + 8 <= len; k += 8)
            for (int64_t e = 0; e < 8; e += 2)
                mulAddTwo(a, b, dst, k + e);
        if (k + 4 <= len) {
            mulAddTwo(a, b, dst, k);
            mulAddTwo(a, b, dst, k + 2);
            k += 4;
        }
    }
    if (k + 2 <= len) {
        mulAddTwo(a, b, dst, k);
        k += 2;
    }
    if (k < len)
        mulAddOne(a, b, dst, k);
    return kernelOk;
}

namespace {

// dst = a1 x b1 + a2 x b2 (or dst + a1 x b1 + a2 x b2), each element's bits
// those of the single products in turn.
template <bool Accumulate>
KernelStatus productPair(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                         int32_t len)
{
    if (!a1 || !b1 || !a2 || !b2 || !dst)
        return kernelErrNullPointer;
    if (len <= 0)
        return kernelErrLength;
    const auto one = [&](int64_t k) {
        if (Accumulate)
            mulAddOne(a1, b1, dst, k);
        else
            productOne(a1, b1, dst, k);
        mulAddOne(a2, b2, dst, k);
    };
    // One element first where dst (and, in a spectrum's layout, the sources)
    // would put every other 32-byte access across a cache line.
    int64_t k = 0;
    if ((reinterpret_cast<uintptr_t>(dst) & 31) == 16)
        one(k++);
    for (; k + 2 <= len; k += 2) {
        const __m256d p1 = productOf(_mm256_loadu_pd(a1 + 2 * k), _mm256_loadu_pd(b1 + 2 * k));
        const __m256d p2 = productOf(_mm256_loadu_pd(a2 + 2 * k), _mm256_loadu_pd(b2 + 2 * k));
        const __m256d first = Accumulate ? _mm256_add_pd(p1, _mm256_loadu_pd(dst + 2 * k)) : p1;
        _mm256_storeu_pd(dst + 2 * k, _mm256_add_pd(p2, first));
    }
    if (k < len)
        one(k);
    return kernelOk;
}

} // namespace

KernelStatus complexMulPair_avx(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                                int32_t len)
{
    return productPair<false>(a1, b1, a2, b2, dst, len);
}

KernelStatus complexMulAddPair_avx(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                                   int32_t len)
{
    return productPair<true>(a1, b1, a2, b2, dst, len);
}

} // namespace zyn
