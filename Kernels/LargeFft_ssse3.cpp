/*
 * Supplies the SSSE3 class's large FFT by handing its plan constants and kernels, packed in one
 * struct, to the shared templates largeTransform and runLevel. It also defines the row moves and
 * column passes that the struct points to, as thin entries around the fft_sse2 templates. In a
 * level, rows are gathered into a chunk, the passes run on it while handing the twiddle cursor
 * along, and the rows are scattered back.
 */
#include "Kernels/LargeFft_ssse3.h"

#include "Kernels/BitReverse_ssse3.h"
#include "Kernels/ComplexFft_ssse3.h"
#include "Kernels/KernelAssert.h"
#include "Kernels/LargeFftLevels_ssse3.h"
#include "Kernels/LargeFftPasses_sse2.h"
#include "Kernels/LargeFftPlanSsse3.h"
#include "Kernels/VectorUtils_ssse3.h"

namespace zyn {

using namespace fft_sse2;

namespace {

// Compile-time policy for the templates: members are looked up by name, so a renamed or missing
// one that they use stops the build. Sse41Levels must offer the same names, and a member added for
// the templates has to go into both structs.
struct Ssse3Levels
{
    static constexpr const int32_t* kOuterOrder = kLargePlanOuterOrder_ssse3;
    static constexpr const int32_t* kChunkOrder = kLargePlanChunkOrder_ssse3;
    static constexpr int32_t kBlockFftLimit = kBlockFftLimit_ssse3;
    static constexpr int32_t kTiledBitReverseOrder = kTiledBitReverseOrder_ssse3;
    // Read only by the work-size check that a release build asserts away.
    [[maybe_unused]] static constexpr int32_t kTiledBitReverseWork = kTiledBitReverseWork_ssse3;
    static constexpr auto bitReverseInPlace = bitReverseInPlace_ssse3;
    static constexpr auto bitReverseCopy = bitReverseCopy_ssse3;
    static constexpr auto bitReverseTile = bitReverseTile_ssse3;
    static constexpr auto checkedBlockCopy = checkedBlockCopy_ssse3;
    static constexpr auto blockForward = complexFftBlockForward_ssse3;
    static constexpr auto blockInverse = complexFftBlockInverse_ssse3;
    static constexpr auto scale = scaleVector_ssse3;
    static constexpr int32_t kGatherFromSourceUpTo = 21;
    static constexpr int64_t kCopyPieceValues = int64_t(1) << 22;
    static constexpr int32_t kBlockLast = 0;
    static constexpr auto gatherRows = gatherRows_ssse3;
    static constexpr auto scatterRows = scatterRows_ssse3;
    static constexpr auto radix4Forward = fftRadix4PassFwd_ssse3;
    static constexpr auto radix4Inverse = fftRadix4PassInv_ssse3;
    static constexpr auto radix8Forward = fftRadix8PassFwd_ssse3;
    static constexpr auto radix8Inverse = fftRadix8PassInv_ssse3;
    static constexpr auto stepForward = complexFftLargeStepForward_ssse3;
    static constexpr auto stepInverse = complexFftLargeStepInverse_ssse3;
};

// Fixes the tile at 2^5 = 32 rows and columns; another value in the plan header stops the build
// here.
static_assert(kBitReverseTileBits_ssse3 == 5);

} // namespace

void complexFftLargeForward_ssse3(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work)
{
    largeTransform<Ssse3Levels, true>(spec, src, dst, n, work);
}

void complexFftLargeInverse_ssse3(const RealFftSpec* spec, const double* src, double* dst, int32_t n, uint8_t* work)
{
    largeTransform<Ssse3Levels, false>(spec, src, dst, n, work);
}

void complexFftLargeStepForward_ssse3(const RealFftSpec* spec, double* block, int32_t m, int32_t depth, uint8_t* work)
{
    // depth selects the twiddle table, so it has to stay within 0 to 2. Unlike the SSE4.1 step,
    // depth 0 is accepted here. The caller must have put the block into bit-reversed order, which
    // the assert cannot check.
    ZYN_KERNEL_ASSERT(spec && block && work && m >= 17 && m <= 27 && depth >= 0 && depth < 3);
    runLevel<Ssse3Levels, true>(spec, block, m, depth, work);
}

void complexFftLargeStepInverse_ssse3(const RealFftSpec* spec, double* block, int32_t m, int32_t depth, uint8_t* work)
{
    ZYN_KERNEL_ASSERT(spec && block && work && m >= 17 && m <= 27 && depth >= 0 && depth < 3);
    runLevel<Ssse3Levels, false>(spec, block, m, depth, work);
}

void gatherRows_ssse3(const double* src, double* tile, int64_t stride, int64_t rows, int64_t cols)
{
    // Only the tile must lie on a 16-byte boundary: an address ending in hex 8 is a valid double
    // address but fails here. src may have any double alignment, as the assert leaves it out.
    ZYN_KERNEL_ASSERT(cols % 4 == 0 && (reinterpret_cast<uintptr_t>(tile) & 15) == 0);
    gatherRowsPairs(src, tile, stride, rows, cols);
}

void scatterRows_ssse3(double* dst, const double* tile, int64_t stride, int64_t rows, int64_t cols, int32_t convert)
{
    ZYN_KERNEL_ASSERT(cols % 4 == 0 && (reinterpret_cast<uintptr_t>(tile) & 15) == 0);
    scatterRowsPairs(dst, tile, stride, rows, cols, convert);
}

// Sse41Levels points to these four pass entries and to the two row moves above, so a change to
// their behaviour alters both classes.
const double* fftRadix8PassFwd_ssse3(double* chunk, int64_t t, int64_t groups, const double* twiddles)
{
    return radix8Pass<true>(chunk, t, groups, twiddles);
}

const double* fftRadix8PassInv_ssse3(double* chunk, int64_t t, int64_t groups, const double* twiddles)
{
    return radix8Pass<false>(chunk, t, groups, twiddles);
}

// The passes of a level are chained: the returned pointer is the twiddles argument of the next
// pass. After a radix-8 pass over 32 rows with 4 groups, a radix-4 pass with t eight times as long
// and 1 group finishes the chunk.
const double* fftRadix4PassFwd_ssse3(double* chunk, int64_t t, int64_t groups, const double* twiddles)
{
    return radix4Pass<true>(chunk, t, groups, twiddles);
}

const double* fftRadix4PassInv_ssse3(double* chunk, int64_t t, int64_t groups, const double* twiddles)
{
    return radix4Pass<false>(chunk, t, groups, twiddles);
}

} // namespace zyn
