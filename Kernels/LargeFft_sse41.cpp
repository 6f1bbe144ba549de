#include "Kernels/LargeFft_sse41.h"

#include "Kernels/BitReverse_ssse3.h"
#include "Kernels/ComplexFft_sse41.h"
#include "Kernels/LargeFftLevels_ssse3.h"
#include "Kernels/LargeFftPlanSse41.h"
#include "Kernels/VectorUtils_ssse3.h"

namespace zyn {

using namespace fft_sse2;

namespace {

// The SSSE3 class's blocks, permutations and memory kernels, which this class
// shares, under its own plan: deeper joins from complex order 19.
struct Sse41Levels
{
    static constexpr const int32_t* kOuterOrder = kLargePlanOuterOrder_sse41;
    static constexpr const int32_t* kChunkOrder = kLargePlanChunkOrder_sse41;
    static constexpr int32_t kBlockFftLimit = kBlockFftLimit_sse41;
    static constexpr int32_t kTiledBitReverseOrder = kTiledBitReverseOrder_sse41;
    static constexpr int32_t kTiledBitReverseWork = kTiledBitReverseWork_sse41;
    static constexpr auto bitReverseInPlace = bitReverseInPlace_ssse3;
    static constexpr auto bitReverseCopy = bitReverseCopy_ssse3;
    static constexpr auto bitReverseTile = bitReverseTile_ssse3;
    static constexpr auto checkedBlockCopy = checkedBlockCopy_ssse3;
    static constexpr auto blockForward = complexFftBlockForward_sse41;
    static constexpr auto blockInverse = complexFftBlockInverse_sse41;
    static constexpr auto scale = scaleVector_ssse3;
};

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

} // namespace zyn
