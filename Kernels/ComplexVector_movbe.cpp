/*
 * Multiplies two vectors of interleaved complex doubles, one element per 128-bit register and two
 * elements per loop step. The entry point checks its arguments, picks the load and store
 * instructions once from the addresses and the length, and hands the pairs to a loop specialised
 * for that choice. An odd last element is computed separately at the end.
 */
#include "Kernels/ComplexVector_movbe.h"

#include <pmmintrin.h>

namespace zyn {

namespace {

// Above this many elements an aligned destination is written past the caches.
constexpr int32_t kStreamingThreshold = 21845;

enum class Store
{
    Unaligned,
    Aligned,
    Streaming,
};

// (ar br - ai bi, ai br + ar bi): addsub subtracts the low partial product
// ai bi and adds the high one ar bi.
inline __m128d mulOne(__m128d a, __m128d b)
{
    // For a = 1 + 2i and b = 3 + 4i, p1 is (3, 6) and p2 is (8, 4), so addsub gives (3 - 8, 6 + 4)
    // = (-5, 10).
    const __m128d p1 = _mm_mul_pd(a, _mm_movedup_pd(b));
    const __m128d p2 = _mm_mul_pd(_mm_shuffle_pd(a, a, 1), _mm_unpackhi_pd(b, b));
    return _mm_addsub_pd(p1, p2);
}

template <bool AlignedLoads, Store S>
void mulPairs(const double* a, const double* b, double* dst, int32_t pairs)
{
    for (int64_t k = 0; k < 2 * int64_t(pairs); k += 2) {
        const double *pa = a + 2 * k, *pb = b + 2 * k;
        // Both products of a step are computed before either is stored, so dst may be the same
        // array as a or b.
        const __m128d r0 = AlignedLoads ? mulOne(_mm_load_pd(pa), _mm_load_pd(pb))
                                        : mulOne(_mm_loadu_pd(pa), _mm_loadu_pd(pb));
        const __m128d r1 = AlignedLoads ? mulOne(_mm_load_pd(pa + 2), _mm_load_pd(pb + 2))
                                        : mulOne(_mm_loadu_pd(pa + 2), _mm_loadu_pd(pb + 2));
        double* d = dst + 2 * k;
        if constexpr (S == Store::Streaming) {
            _mm_stream_pd(d, r0);
            _mm_stream_pd(d + 2, r1);
        } else if constexpr (S == Store::Aligned) {
            _mm_store_pd(d, r0);
            _mm_store_pd(d + 2, r1);
        } else {
            _mm_storeu_pd(d, r0);
            _mm_storeu_pd(d + 2, r1);
        }
    }
}

template <Store S>
void mulPairsStoring(bool alignedLoads, const double* a, const double* b, double* dst, int32_t pairs)
{
    if (alignedLoads)
        mulPairs<true, S>(a, b, dst, pairs);
    else
        mulPairs<false, S>(a, b, dst, pairs);
}

} // namespace

KernelStatus complexMul_movbe(const double* a, const double* b, double* dst, int32_t len)
{
    if (!a || !b || !dst)
        return kernelErrNullPointer;
    if (len <= 0)
        return kernelErrLength;
    const int32_t pairs = len / 2;
    const bool alignedDst = (reinterpret_cast<uintptr_t>(dst) & 15) == 0;
    // The OR keeps a low address bit set in either source, so one test covers both; a single
    // misaligned source selects unaligned loads for the two.
    const bool alignedLoads = ((reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b)) & 15) == 0;
    if (alignedDst && len > kStreamingThreshold) {
        mulPairsStoring<Store::Streaming>(alignedLoads, a, b, dst, pairs);
        // Streaming stores are weakly ordered; the fence makes them visible before any store that
        // follows, such as a flag telling another thread that dst is ready.
        _mm_sfence();
    } else if (alignedDst) {
        mulPairsStoring<Store::Aligned>(alignedLoads, a, b, dst, pairs);
    } else {
        mulPairsStoring<Store::Unaligned>(alignedLoads, a, b, dst, pairs);
    }
    if (len & 1) {
        // For len = 5 there are 2 pairs and k is 4, so the last element sits in doubles 8 and 9.
        const int64_t k = 2 * int64_t(pairs);
        _mm_storeu_pd(dst + 2 * k, mulOne(_mm_loadu_pd(a + 2 * k), _mm_loadu_pd(b + 2 * k)));
    }
    return kernelOk;
}

} // namespace zyn
