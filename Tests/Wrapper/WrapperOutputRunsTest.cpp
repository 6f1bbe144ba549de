// A band change reaches the equaliser's processes at a time inside the host's
// block, so the graph delivers that piece in two runs; the wrapper writes
// each run after the one before. The graph's output does not depend on how
// the host cuts its stream into blocks, so an instance called with whole
// blocks and one called with quarters of them, each given the same changes
// at the same stream positions, write the same bits into every output.

#include "Tests/Wrapper/CResumedInstance.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace zyn::test {
namespace {

TEST(WrapperOutputRunsTest, APieceDeliveredInSeveralRunsReachesTheHostAsInShorterBlocks)
{
    constexpr int32_t kWhole = 512, kParts = 4, kPart = kWhole / kParts;
    CResumedInstance whole(kWhole), parts(kPart);
    ASSERT_TRUE(whole.open());
    ASSERT_TRUE(parts.open());
    const int32_t params = whole.wrapper->getAeffect()->numParams;
    ASSERT_GT(params, 17);
    std::mt19937 random(3);
    std::normal_distribution<double> noise(0.0, 0.3);
    for (int32_t block = 0; block < 12; ++block) {
        for (size_t c = 0; c < 2; ++c)
            for (double& v : whole.in[c])
                v = noise(random);
        // The band parameters 1 to 16, one a block: their changes land at
        // different frames of the block.
        if (block >= 2) {
            const int32_t band = 1 + (block - 2) % 16;
            const float value = block % 2 ? 0.8f : 0.2f;
            whole.wrapper->setParameter(band, value);
            parts.wrapper->setParameter(band, value);
        }
        whole.process();
        for (int32_t p = 0; p < kParts; ++p) {
            for (size_t c = 0; c < parts.in.size(); ++c)
                std::memcpy(parts.in[c].data(), whole.in[c].data() + p * kPart, kPart * sizeof(double));
            parts.process();
            for (size_t c = 0; c < whole.out.size(); ++c)
                ASSERT_EQ(std::memcmp(parts.out[c].data(), whole.out[c].data() + p * kPart, kPart * sizeof(double)), 0)
                    << "block " << block << ", quarter " << p << ", output " << c;
        }
        for (size_t c = 2; c < whole.out.size(); ++c)
            for (int32_t i = 0; i < kWhole; ++i)
                ASSERT_EQ(whole.out[c][size_t(i)], 0.0) << "block " << block << ", output " << c << ", frame " << i;
    }
}

} // namespace
} // namespace zyn::test
