/*
 * Adds the products of two vectors of interleaved complex doubles to dst, using the SSE3 addsub
 * instruction. One alignment test over the three pointers selects an aligned or an unaligned
 * version of the pair loop, and an odd last element follows with unaligned access.
 */
#include "Kernels/ComplexVector_ssse3.h"

#include <pmmintrin.h>

namespace zyn {

namespace {

// The partial products (ar br, ai br) and (ai bi, ar bi); addsub takes the
// second from the low lane and adds it to the high one.
template <bool Aligned>
inline __m128d loadElement(const double* p)
{
    return Aligned ? _mm_load_pd(p) : _mm_loadu_pd(p);
}

template <bool Aligned>
inline void storeElement(double* p, __m128d v)
{
    if (Aligned)
        _mm_store_pd(p, v);
    else
        _mm_storeu_pd(p, v);
}

inline __m128d mulAddOne(__m128d a, __m128d b, __m128d d)
{
    const __m128d p1 = _mm_mul_pd(a, _mm_movedup_pd(b));
    const __m128d p2 = _mm_mul_pd(_mm_shuffle_pd(a, a, 1), _mm_unpackhi_pd(b, b));
    // d + p1 is formed first and p2 applied after, the same order as in complexMulAdd_sse2. With d
    // = (10, 20), a = 1 + 2i and b = 3 + 4i: (13, 26), then (13 - 8, 26 + 4) = (5, 30).
    return _mm_addsub_pd(_mm_add_pd(d, p1), p2);
}

template <bool Aligned>
void mulAddPairs(const double* a, const double* b, double* dst, int32_t pairs)
{
    // 64-bit element index: 2 * k doubles would overflow 32 bits near 2^30.
    for (int64_t k = 0; k < 2 * int64_t(pairs); k += 2) {
        const __m128d r0 = mulAddOne(loadElement<Aligned>(a + 2 * k), loadElement<Aligned>(b + 2 * k),
                                     loadElement<Aligned>(dst + 2 * k));
        const __m128d r1 = mulAddOne(loadElement<Aligned>(a + 2 * k + 2), loadElement<Aligned>(b + 2 * k + 2),
                                     loadElement<Aligned>(dst + 2 * k + 2));
        storeElement<Aligned>(dst + 2 * k, r0);
        storeElement<Aligned>(dst + 2 * k + 2, r1);
    }
}

} // namespace

KernelStatus complexMulAdd_ssse3(const double* a, const double* b, double* dst, int32_t len)
{
    if (!a || !b || !dst)
        return kernelErrNullPointer;
    if (len <= 0)
        return kernelErrLength;
    const int32_t pairs = len / 2;
    // A low bit set in any of the three addresses survives the OR, so one misaligned pointer sends
    // all accesses to the unaligned loop; an aligned load or store would fault there.
    const bool aligned = ((reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b) |
                           reinterpret_cast<uintptr_t>(dst)) & 15) == 0;
    if (aligned)
        mulAddPairs<true>(a, b, dst, pairs);
    else
        mulAddPairs<false>(a, b, dst, pairs);
    if (len & 1) {
        // For len = 7 there are 3 pairs and k is 6, so the last element is doubles 12 and 13.
        const int64_t k = 2 * int64_t(pairs);
        _mm_storeu_pd(dst + 2 * k,
                      mulAddOne(_mm_loadu_pd(a + 2 * k), _mm_loadu_pd(b + 2 * k), _mm_loadu_pd(dst + 2 * k)));
    }
    return kernelOk;
}

} // namespace zyn
