/*
 * Runs the large-order complex FFT of the AVX class by instantiating the shared level driver with
 * this class's plan and kernels. The two whole-transform functions enter through largeTransform,
 * while the step functions run a single nested level through runLevel. Both routes use the same
 * struct, so they agree on the level split and on the order in which twiddles are read. All tables
 * come from the spec, which must have been built with the AVX plan.
 */
#include "Kernels/LargeFft_avx.h"

#include "Kernels/BitReverse_ssse3.h"
#include "Kernels/ColumnPasses_avx.h"
#include "Kernels/ComplexFft_avx.h"
#include "Kernels/KernelAssert.h"
#include "Kernels/LargeFftLevels_ssse3.h"
#include "Kernels/LargeFftPlanAvx.h"
#include "Kernels/VectorUtils_avx.h"

namespace zyn {

using namespace fft_sse2;

namespace {

// The class's own blocks, strip moves, column passes, copies and scaling on
// four-lane split blocks under its plan. The permutations move whole values
// whatever the class: the SSSE3 class's serve.
struct AvxLevels
{
    static constexpr const int32_t* kOuterOrder = kLargePlanOuterOrder_avx;
    static constexpr const int32_t* kChunkOrder = kLargePlanChunkOrder_avx;
    static constexpr int32_t kBlockFftLimit = kBlockFftLimit_avx;
    static constexpr int32_t kTiledBitReverseOrder = kTiledBitReverseOrder_avx;
    // Read only by the work-size check that a release build asserts away.
    [[maybe_unused]] static constexpr int32_t kTiledBitReverseWork = kTiledBitReverseWork_avx;
    static constexpr int32_t kGatherFromSourceUpTo = 22;
    static constexpr int64_t kCopyPieceValues = int64_t(1) << 23;
    static constexpr int32_t kBlockLast = kBlockLastQuads;
    static constexpr auto bitReverseInPlace = bitReverseInPlace_ssse3;
    static constexpr auto bitReverseCopy = bitReverseCopy_ssse3;
    static constexpr auto bitReverseTile = bitReverseTile_ssse3;
    static constexpr auto checkedBlockCopy = checkedBlockCopy_avx;
    static constexpr auto blockForward = complexFftBlockForward_avx;
    static constexpr auto blockInverse = complexFftBlockInverse_avx;
    static constexpr auto scale = scaleVector_avx;
    static constexpr auto gatherRows = gatherRows_avx;
    static constexpr auto scatterRows = scatterRows_avx;
    static constexpr auto radix4Forward = fftRadix4PassFwd_avx;
    static constexpr auto radix4Inverse = fftRadix4PassInv_avx;
    static constexpr auto radix8Forward = fftRadix8PassFwd_avx;
    static constexpr auto radix8Inverse = fftRadix8PassInv_avx;
    // These point back to the functions at the end of the file, which pass this same struct to
    // runLevel; a level started through them therefore keeps the same plan and kernels.
    static constexpr auto stepForward = complexFftLargeStepForward_avx;
    static constexpr auto stepInverse = complexFftLargeStepInverse_avx;
};

// The struct does not hand the tile bits on, so this check ties the plan to 2^5 = 32 values a
// side, and a different tile size stops the build.
static_assert(kBitReverseTileBits_avx == 5);

} // namespace

void complexFftLargeForward_avx(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work)
{
    largeTransform<AvxLevels, true>(spec, src, dst, n, work);
}

void complexFftLargeInverse_avx(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work)
{
    largeTransform<AvxLevels, false>(spec, src, dst, n, work);
}

void complexFftLargeStepForward_avx(const RealFftSpec* spec, double* row, int32_t m, int32_t depth, uint8_t* work)
{
    // m indexes the plan arrays and must exceed the block limit, since a shorter row has no outer
    // levels to join.
    ZYN_KERNEL_ASSERT(spec && row && work && m > kBlockFftLimit_avx && m <= 27 && depth >= 1);
    runLevel<AvxLevels, true>(spec, row, m, depth, work);
}

void complexFftLargeStepInverse_avx(const RealFftSpec* spec, double* row, int32_t m, int32_t depth, uint8_t* work)
{
    ZYN_KERNEL_ASSERT(spec && row && work && m > kBlockFftLimit_avx && m <= 27 && depth >= 1);
    runLevel<AvxLevels, false>(spec, row, m, depth, work);
}

} // namespace zyn
