/*
 * Instantiates the shared FFT templates of fft_sse2 with the pass plan of complexFftPassPlan_ssse3
 * and publishes them as four functions. Each one asserts its preconditions and then forwards its
 * arguments unchanged, with the plan and the direction as template arguments. The whole transforms
 * go from src to dst, the block transforms work on data in place.
 */
#include "Kernels/ComplexFft_ssse3.h"

#include "Kernels/ComplexFftPasses_sse2.h"
#include "Kernels/KernelAssert.h"

namespace zyn {

using namespace fft_sse2;

namespace {

struct PlanB
{
    static constexpr int32_t passes(int32_t k, int32_t (&radices)[8]) { return complexFftPassPlan_ssse3(k, radices); }
};

// Every length of the real FFT's iterative orders (up to 2^16 elements) and
// of the large orders' blocks runs with the length fixed at compile time.
constexpr int32_t kLastFixedLength = 16;

[[maybe_unused]] bool validWhole(const double* src, double* dst, int64_t n, const uint8_t* work)
{
    // The destination can hold the intermediate values when it does not start at src and is
    // 16-byte aligned. Otherwise work must be present and aligned, except at n == 8, which is
    // accepted without it.
    const bool intermediateInDst = src != dst && (reinterpret_cast<uintptr_t>(dst) & 15) == 0;
    return src && dst && n >= 8 && n <= (int64_t(1) << kLastFixedLength) && (n & (n - 1)) == 0 &&
           (intermediateInDst || n == 8 || (work && (reinterpret_cast<uintptr_t>(work) & 15) == 0));
}

} // namespace

void complexFftForward_ssse3(const double* src, double* dst, int64_t n, const double* twiddles,
                             const int32_t* bitReverse, uint8_t* work)
{
    ZYN_KERNEL_ASSERT(validWhole(src, dst, n, work));
    // At n == 8 both tables may be null; from 16 on both are required.
    ZYN_KERNEL_ASSERT(n == 8 || (bitReverse && bitReverse[n / 4] == 0 && twiddles));
    wholeTransform<PlanB, true, kLastFixedLength>(src, dst, n, twiddles, bitReverse, work);
}

void complexFftInverse_ssse3(const double* src, double* dst, int64_t n, const double* twiddles,
                             const int32_t* bitReverse, uint8_t* work)
{
    ZYN_KERNEL_ASSERT(validWhole(src, dst, n, work));
    ZYN_KERNEL_ASSERT(n == 8 || (bitReverse && bitReverse[n / 4] == 0 && twiddles));
    wholeTransform<PlanB, false, kLastFixedLength>(src, dst, n, twiddles, bitReverse, work);
}

void complexFftBlockForward_ssse3(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    ZYN_KERNEL_ASSERT(data && twiddles && n >= 16 && (n & (n - 1)) == 0);
    // An aligned block may come with a null work; an unaligned one needs the buffer.
    ZYN_KERNEL_ASSERT((reinterpret_cast<uintptr_t>(data) & 15) == 0 || work);
    blockTransform<PlanB, true>(data, n, twiddles, work, last);
}

void complexFftBlockInverse_ssse3(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    ZYN_KERNEL_ASSERT(data && twiddles && n >= 16 && (n & (n - 1)) == 0);
    ZYN_KERNEL_ASSERT((reinterpret_cast<uintptr_t>(data) & 15) == 0 || work);
    blockTransform<PlanB, false>(data, n, twiddles, work, last);
}

} // namespace zyn
