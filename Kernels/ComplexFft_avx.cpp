#include "Kernels/ComplexFft_avx.h"

#include "Kernels/ComplexFftPasses_sse2.h"
#include "Kernels/KernelAssert.h"

namespace zyn {

using namespace fft_sse2;

namespace {

struct AvxPlan
{
    static constexpr int32_t passes(int32_t k, int32_t (&radices)[8]) { return complexFftPassPlan_avx(k, radices); }
};

// Every length of the real FFT's iterative orders (up to 2^17 elements) and
// of the large orders' blocks runs with the length fixed at compile time.
constexpr int32_t kLastFixedLength_avx = 17;

[[maybe_unused]] bool validWholeAvx(const double* src, double* dst, int64_t n, const uint8_t* work)
{
    const bool intermediateInDst = src != dst && (reinterpret_cast<uintptr_t>(dst) & 15) == 0;
    return src && dst && n >= 16 && n <= (int64_t(1) << kLastFixedLength_avx) && (n & (n - 1)) == 0 &&
           (intermediateInDst || (work && (reinterpret_cast<uintptr_t>(work) & 15) == 0));
}

} // namespace

void complexFftForward_avx(const double* src, double* dst, int64_t n, const double* twiddles, const int32_t* bitReverse,
                           uint8_t* work)
{
    ZYN_KERNEL_ASSERT(validWholeAvx(src, dst, n, work));
    ZYN_KERNEL_ASSERT(bitReverse && bitReverse[n / 4] == 0 && twiddles);
    wholeTransform<AvxPlan, true, kLastFixedLength_avx>(src, dst, n, twiddles, bitReverse, work);
}

void complexFftInverse_avx(const double* src, double* dst, int64_t n, const double* twiddles, const int32_t* bitReverse,
                           uint8_t* work)
{
    ZYN_KERNEL_ASSERT(validWholeAvx(src, dst, n, work));
    ZYN_KERNEL_ASSERT(bitReverse && bitReverse[n / 4] == 0 && twiddles);
    wholeTransform<AvxPlan, false, kLastFixedLength_avx>(src, dst, n, twiddles, bitReverse, work);
}

void complexFftBlockForward_avx(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    ZYN_KERNEL_ASSERT(data && twiddles && n >= 16 && n <= (int64_t(1) << kLastFixedLength_avx) && (n & (n - 1)) == 0);
    ZYN_KERNEL_ASSERT((reinterpret_cast<uintptr_t>(data) & 15) == 0 || work);
    blockTransform<AvxPlan, true>(data, n, twiddles, work, last);
}

void complexFftBlockInverse_avx(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    ZYN_KERNEL_ASSERT(data && twiddles && n >= 16 && n <= (int64_t(1) << kLastFixedLength_avx) && (n & (n - 1)) == 0);
    ZYN_KERNEL_ASSERT((reinterpret_cast<uintptr_t>(data) & 15) == 0 || work);
    blockTransform<AvxPlan, false>(data, n, twiddles, work, last);
}

} // namespace zyn
