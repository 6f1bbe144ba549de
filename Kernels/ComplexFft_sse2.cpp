/*
 * Instantiates the shared SSE2 pass templates with one pass plan, as stateless whole and block
 * transforms whose two directions differ only in a bool template argument.
 */
#include "Kernels/ComplexFft_sse2.h"

#include "Kernels/ComplexFftPasses_sse2.h"

namespace zyn {

using namespace fft_sse2;

namespace {

// The plan's radices also set how twiddles are read, a radix R pass at span A using 2(R - 1)A
// doubles, so the table must be built for the same plan.
struct PlanA
{
    static constexpr int32_t passes(int32_t k, int32_t (&radices)[8]) { return complexFftPassPlan_sse2(k, radices); }
};

// The whole transforms of the real FFT's iterative orders (up to 2^14
// elements) run with the length fixed at compile time.
constexpr int32_t kLastFixedLength = 14;

} // namespace

void complexFftForward_sse2(const double* src, double* dst, int64_t n, const double* twiddles,
                            const int32_t* bitReverse, uint8_t* work)
{
    wholeTransform<PlanA, true, kLastFixedLength>(src, dst, n, twiddles, bitReverse, work);
}

void complexFftInverse_sse2(const double* src, double* dst, int64_t n, const double* twiddles,
                            const int32_t* bitReverse, uint8_t* work)
{
    wholeTransform<PlanA, false, kLastFixedLength>(src, dst, n, twiddles, bitReverse, work);
}

void complexFftBlockForward_sse2(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    blockTransform<PlanA, true>(data, n, twiddles, work, last);
}

// Expects bit-reversed input like the forward block, whose result is in natural order and so must
// be reordered before it comes here.
void complexFftBlockInverse_sse2(double* data, int64_t n, const double* twiddles, uint8_t* work, int32_t last)
{
    blockTransform<PlanA, false>(data, n, twiddles, work, last);
}

} // namespace zyn
