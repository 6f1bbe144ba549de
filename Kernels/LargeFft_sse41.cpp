/*
 * Binds the shared large-FFT templates to the SSE4.1 class: a struct of compile-time constants and
 * function pointers goes to largeTransform and runLevel, and a bool argument picks the direction.
 * Two entries run a whole transform, two run one nested level on a row. The struct names the
 * nested entries and they instantiate runLevel with the same struct, so a level entered through
 * them keeps this class's plan.
 */
#include "Kernels/LargeFft_sse41.h"

#include "Kernels/BitReverse_ssse3.h"
#include "Kernels/ComplexFft_sse41.h"
#include "Kernels/KernelAssert.h"
#include "Kernels/LargeFftLevels_ssse3.h"
#include "Kernels/LargeFftPlanSse41.h"
#include "Kernels/LargeFft_ssse3.h"
#include "Kernels/VectorUtils_sse41.h"

namespace zyn {

using namespace fft_sse2;

namespace {

// The class's own block transforms; the SSSE3 class's permutations, strip
// moves and column passes compute, on the same two-lane split blocks and
// twiddle stream, exactly what this class needs: they serve it unchanged,
// under this class's plan (deeper joins from complex order 19).
struct Sse41Levels
{
    static constexpr const int32_t* kOuterOrder = kLargePlanOuterOrder_sse41;
    static constexpr const int32_t* kChunkOrder = kLargePlanChunkOrder_sse41;
    // The step entries below assert against the same limit: a row that is no longer than a block
    // has no level to run.
    static constexpr int32_t kBlockFftLimit = kBlockFftLimit_sse41;
    static constexpr int32_t kTiledBitReverseOrder = kTiledBitReverseOrder_sse41;
    // Read only by the work-size check that a release build asserts away.
    [[maybe_unused]] static constexpr int32_t kTiledBitReverseWork = kTiledBitReverseWork_sse41;
    static constexpr int32_t kGatherFromSourceUpTo = 22;
    static constexpr int64_t kCopyPieceValues = int64_t(1) << 23;
    static constexpr int32_t kBlockLast = 0;
    static constexpr auto bitReverseInPlace = bitReverseInPlace_ssse3;
    static constexpr auto bitReverseCopy = bitReverseCopy_ssse3;
    static constexpr auto bitReverseTile = bitReverseTile_ssse3;
    static constexpr auto checkedBlockCopy = checkedBlockCopy_sse41;
    static constexpr auto blockForward = complexFftBlockForward_sse41;
    static constexpr auto blockInverse = complexFftBlockInverse_sse41;
    static constexpr auto scale = scaleVector_sse41;
    static constexpr auto gatherRows = gatherRows_ssse3;
    static constexpr auto scatterRows = scatterRows_ssse3;
    static constexpr auto radix4Forward = fftRadix4PassFwd_ssse3;
    static constexpr auto radix4Inverse = fftRadix4PassInv_ssse3;
    static constexpr auto radix8Forward = fftRadix8PassFwd_ssse3;
    static constexpr auto radix8Inverse = fftRadix8PassInv_ssse3;
    // The header declares these two, which lets the struct take their addresses before their
    // definitions further down.
    static constexpr auto stepForward = complexFftLargeStepForward_sse41;
    static constexpr auto stepInverse = complexFftLargeStepInverse_sse41;
};

// 2^5 = 32 rows and columns per tile. The SSSE3 file asserts the same value for its own constant,
// so the borrowed bitReverseTile_ssse3 serves one tile size in both classes.
static_assert(kBitReverseTileBits_sse41 == 5);

} // namespace

void complexFftLargeForward_sse41(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work)
{
    largeTransform<Sse41Levels, true>(spec, src, dst, n, work);
}

void complexFftLargeInverse_sse41(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work)
{
    largeTransform<Sse41Levels, false>(spec, src, dst, n, work);
}

void complexFftLargeStepForward_sse41(const RealFftSpec* spec, double* row, int32_t m, int32_t depth, uint8_t* work)
{
    // Depth 0 is refused because the outermost level belongs to largeTransform; this entry takes
    // only rows nested inside another level.
    ZYN_KERNEL_ASSERT(spec && row && work && m > kBlockFftLimit_sse41 && m <= 27 && depth >= 1);
    runLevel<Sse41Levels, true>(spec, row, m, depth, work);
}

void complexFftLargeStepInverse_sse41(const RealFftSpec* spec, double* row, int32_t m, int32_t depth, uint8_t* work)
{
    ZYN_KERNEL_ASSERT(spec && row && work && m > kBlockFftLimit_sse41 && m <= 27 && depth >= 1);
    runLevel<Sse41Levels, false>(spec, row, m, depth, work);
}

} // namespace zyn
