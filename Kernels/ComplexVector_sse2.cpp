/*
 * Multiplies, and multiplies and accumulates, vectors of interleaved complex doubles with plain
 * SSE2, and scales a real vector by a constant. The complex functions check for null pointers and
 * a length below 1, then build every element from the same two partial products, so a fused pair
 * gives the results of two separate calls. The order of the additions is part of the result:
 * changing it can change the last bit.
 */
#include "Kernels/ComplexVector_sse2.h"

#include <emmintrin.h>

#include <cstring>

namespace zyn {

namespace {

// Flips the sign of the low lane (the real part).
inline __m128d negateLow()
{
    return _mm_castsi128_pd(_mm_set_epi64x(0, int64_t(0x8000000000000000ull)));
}

// (ar*br - ai*bi, ai*br + ar*bi): the partial products (ar*br, ai*br) and
// (-(ai*bi), ar*bi); adding a negated product equals subtracting it exactly.
inline void partialProducts(__m128d a, __m128d b, __m128d& p1, __m128d& p2)
{
    const __m128d br = _mm_unpacklo_pd(b, b);
    const __m128d bi = _mm_unpackhi_pd(b, b);
    const __m128d aSwapped = _mm_shuffle_pd(a, a, 1);
    p1 = _mm_mul_pd(a, br);
    // SSE2 has no addsub instruction, so the sign bit of the low lane is flipped and a plain add
    // follows. For a = 1 + 2i and b = 3 + 4i, p1 is (3, 6) and p2 becomes (-8, 4), which sum to
    // (-5, 10).
    p2 = _mm_xor_pd(_mm_mul_pd(aSwapped, bi), negateLow());
}

inline __m128d mulOne(__m128d a, __m128d b)
{
    __m128d p1, p2;
    partialProducts(a, b, p1, p2);
    return _mm_add_pd(p1, p2);
}

inline __m128d mulAddOne(__m128d a, __m128d b, __m128d d)
{
    __m128d p1, p2;
    partialProducts(a, b, p1, p2);
    // d takes p1 first and p2 second. Summing p1 and p2 before adding d would round differently.
    return _mm_add_pd(_mm_add_pd(d, p1), p2);
}

inline bool aligned16(const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & 15) == 0;
}

inline double loadUnaligned(const double* p)
{
    double v;
    // A double read through a pointer that is not 8-byte aligned is undefined in C++; the byte
    // copy is valid at any address.
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline void storeUnaligned(double* p, double v)
{
    std::memcpy(p, &v, sizeof v);
}

// Above this many elements the products bypass the caches.
constexpr int32_t kStreamingThreshold = 21845;

} // namespace

KernelStatus complexMul_sse2(const double* a, const double* b, double* dst, int32_t len)
{
    if (!a || !b || !dst)
        return kernelErrNullPointer;
    if (len <= 0)
        return kernelErrLength;
    const int32_t pairs = len / 2;
    // Streaming stores fault on an address that is not 16-byte aligned, so a long vector with an
    // unaligned dst takes the ordinary stores.
    const bool streaming = aligned16(dst) && len > kStreamingThreshold;
    // 64-bit element index: 2 * k doubles would overflow 32 bits near 2^30.
    int64_t k = 0;
    for (int32_t p = 0; p < pairs; ++p, k += 2) {
        const __m128d r0 = mulOne(_mm_loadu_pd(a + 2 * k), _mm_loadu_pd(b + 2 * k));
        const __m128d r1 = mulOne(_mm_loadu_pd(a + 2 * k + 2), _mm_loadu_pd(b + 2 * k + 2));
        if (streaming) {
            _mm_stream_pd(dst + 2 * k, r0);
            _mm_stream_pd(dst + 2 * k + 2, r1);
        } else {
            _mm_storeu_pd(dst + 2 * k, r0);
            _mm_storeu_pd(dst + 2 * k + 2, r1);
        }
    }
    // Orders the weakly ordered streaming stores before whatever the caller stores next.
    if (streaming)
        _mm_sfence();
    // After the loop k equals 2 * pairs, the index of the odd last element.
    if (len & 1)
        _mm_storeu_pd(dst + 2 * k, mulOne(_mm_loadu_pd(a + 2 * k), _mm_loadu_pd(b + 2 * k)));
    return kernelOk;
}

KernelStatus complexMulAdd_sse2(const double* a, const double* b, double* dst, int32_t len)
{
    if (!a || !b || !dst)
        return kernelErrNullPointer;
    if (len <= 0)
        return kernelErrLength;
    const int32_t pairs = len / 2;
    // 64-bit element index: 2 * k doubles would overflow 32 bits near 2^30.
    int64_t k = 0;
    for (int32_t p = 0; p < pairs; ++p, k += 2) {
        // Both old values of dst are read before either sum is written back.
        const __m128d r0 = mulAddOne(_mm_loadu_pd(a + 2 * k), _mm_loadu_pd(b + 2 * k), _mm_loadu_pd(dst + 2 * k));
        const __m128d r1 =
            mulAddOne(_mm_loadu_pd(a + 2 * k + 2), _mm_loadu_pd(b + 2 * k + 2), _mm_loadu_pd(dst + 2 * k + 2));
        _mm_storeu_pd(dst + 2 * k, r0);
        _mm_storeu_pd(dst + 2 * k + 2, r1);
    }
    if (len & 1)
        _mm_storeu_pd(dst + 2 * k,
                      mulAddOne(_mm_loadu_pd(a + 2 * k), _mm_loadu_pd(b + 2 * k), _mm_loadu_pd(dst + 2 * k)));
    return kernelOk;
}

KernelStatus complexMulPair_sse2(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                                 int32_t len)
{
    if (!a1 || !b1 || !a2 || !b2 || !dst)
        return kernelErrNullPointer;
    if (len <= 0)
        return kernelErrLength;
    // The product of a1 and b1 takes the place of the old dst value in mulAddOne, so dst is not
    // read. If dst were a2 or b2, two separate calls would read the second operand already
    // overwritten, and the results would differ from this loop's.
    for (int64_t k = 0; k < len; ++k)
        _mm_storeu_pd(dst + 2 * k, mulAddOne(_mm_loadu_pd(a2 + 2 * k), _mm_loadu_pd(b2 + 2 * k),
                                             mulOne(_mm_loadu_pd(a1 + 2 * k), _mm_loadu_pd(b1 + 2 * k))));
    return kernelOk;
}

KernelStatus complexMulAddPair_sse2(const double* a1, const double* b1, const double* a2, const double* b2, double* dst,
                                    int32_t len)
{
    if (!a1 || !b1 || !a2 || !b2 || !dst)
        return kernelErrNullPointer;
    if (len <= 0)
        return kernelErrLength;
    for (int64_t k = 0; k < len; ++k) {
        // The first sum stays in a register and seeds the second, which saves a store and a reload
        // of dst for each element.
        const __m128d first = mulAddOne(_mm_loadu_pd(a1 + 2 * k), _mm_loadu_pd(b1 + 2 * k), _mm_loadu_pd(dst + 2 * k));
        _mm_storeu_pd(dst + 2 * k, mulAddOne(_mm_loadu_pd(a2 + 2 * k), _mm_loadu_pd(b2 + 2 * k), first));
    }
    return kernelOk;
}

void mulConstInPlace_sse2(double c, double* x, int32_t n)
{
    // Short vectors go one value at a time through byte copies, whatever their alignment; with n
    // of 0 or less nothing is touched.
    if (n < 5) {
        for (int32_t i = 0; i < n; ++i)
            storeUnaligned(x + i, loadUnaligned(x + i) * c);
        return;
    }
    if (reinterpret_cast<uintptr_t>(x) & 7) {
        // Not even 8-byte aligned: every access goes through byte copies.
        const int32_t blocks = n / 4;
        const __m128d cc = _mm_set1_pd(c);
        for (int32_t b = 0; b < blocks; ++b) {
            double* p = x + 4 * b;
            _mm_storeu_pd(p, _mm_mul_pd(_mm_loadu_pd(p), cc));
            _mm_storeu_pd(p + 2, _mm_mul_pd(_mm_loadu_pd(p + 2), cc));
        }
        for (int32_t i = blocks * 4; i < n; ++i)
            storeUnaligned(x + i, loadUnaligned(x + i) * c);
        return;
    }
    // x is 8-byte aligned here, so a single value reaches the 16-byte boundary that the aligned
    // loads and stores below need. For n = 10 that leaves 9 values: two blocks of four and one in
    // the tail loop.
    if (!aligned16(x)) {
        x[0] = x[0] * c;
        ++x;
        --n;
    }
    const int32_t blocks = n / 4;
    // 131072 doubles are 1 MiB; prefetching starts with the first whole block beyond that.
    const bool prefetch = int64_t(blocks) * 4 > 131072;
    const __m128d cc = _mm_set1_pd(c);
    for (int32_t b = 0; b < blocks; ++b) {
        double* p = x + 4 * b;
        // Asks for the next block, 32 bytes ahead. On the last block the address may lie past the
        // vector, which a prefetch tolerates without faulting.
        if (prefetch)
            _mm_prefetch(reinterpret_cast<const char*>(p + 4), _MM_HINT_NTA);
        _mm_store_pd(p, _mm_mul_pd(_mm_load_pd(p), cc));
        _mm_store_pd(p + 2, _mm_mul_pd(_mm_load_pd(p + 2), cc));
    }
    for (int32_t i = blocks * 4; i < n; ++i)
        x[i] = x[i] * c;
}

} // namespace zyn
