#include "Kernels/LargeFft_avx.h"

#include "Kernels/BitReverse_ssse3.h"
#include "Kernels/ComplexFft_avx.h"
#include "Kernels/LargeFftLevels_ssse3.h"
#include "Kernels/LargeFftPlanAvx.h"
#include "Kernels/VectorUtils_avx.h"

namespace zyn {

using namespace fft_sse2;

namespace {

// The class's own blocks, copies and scaling under its plan, with the SSSE3
// class's permutations.
struct AvxLevels
{
    static constexpr const int32_t* kOuterOrder = kLargePlanOuterOrder_avx;
    static constexpr const int32_t* kChunkOrder = kLargePlanChunkOrder_avx;
    static constexpr int32_t kBlockFftLimit = kBlockFftLimit_avx;
    static constexpr int32_t kTiledBitReverseOrder = kTiledBitReverseOrder_avx;
    static constexpr int32_t kTiledBitReverseWork = kTiledBitReverseWork_avx;
    static constexpr auto bitReverseInPlace = bitReverseInPlace_ssse3;
    static constexpr auto bitReverseCopy = bitReverseCopy_ssse3;
    static constexpr auto bitReverseTile = bitReverseTile_ssse3;
    static constexpr auto checkedBlockCopy = checkedBlockCopy_avx;
    static constexpr auto blockForward = complexFftBlockForward_avx;
    static constexpr auto blockInverse = complexFftBlockInverse_avx;
    static constexpr auto scale = scaleVector_avx;
};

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

} // namespace zyn
