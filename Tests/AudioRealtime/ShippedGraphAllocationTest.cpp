// The shipped equaliser on the audio thread: once its format is steady and
// no parameter changes, a host block neither allocates nor frees. A band
// change designs the new filter in the block where it applies; its design
// plan exists by then, so the design takes no memory of its own, and what
// the new filter is made of is counted here so that it cannot grow unseen.

#include "Tests/Audio/CAudioInstanceHarness.h"
#include "Tests/AudioRealtime/AllocationCounting.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <vector>

namespace zyn {
namespace {

using test::CAudioInstanceHarness;
using test::countedDeletes;
using test::countedNews;
using test::startCounting;
using test::stopCounting;

constexpr int32_t kFrames = 512;

class ShippedGraphBlocks
{
public:
    explicit ShippedGraphBlocks(CAudioInstanceHarness& harness) : m_harness(harness)
    {
        for (int32_t c = 0; c < 2; ++c) {
            m_in[c].resize(kFrames);
            m_out[c].resize(kFrames);
        }
    }
    // Fills the input before counting starts.
    void prepare()
    {
        for (auto& channel : m_in)
            for (double& v : channel)
                v = m_noise(m_random);
    }
    void run()
    {
        const double* ins[] = {m_in[0].data(), m_in[1].data()};
        double* outs[] = {m_out[0].data(), m_out[1].data()};
        m_harness.process(ins, outs, kFrames);
    }

private:
    CAudioInstanceHarness& m_harness;
    std::vector<double> m_in[2], m_out[2];
    std::mt19937 m_random{5};
    std::normal_distribution<double> m_noise{0.0, 0.3};
};

TEST(ShippedGraphAllocationTest, SteadyBlocksTouchNoHeap)
{
    CAudioInstanceHarness harness;
    ASSERT_TRUE(harness.build(48000.0)) << harness.error();
    ShippedGraphBlocks blocks(harness);
    for (int32_t i = 0; i < 20; ++i) {
        blocks.prepare();
        blocks.run();
    }
    blocks.prepare();
    startCounting();
    for (int32_t i = 0; i < 200; ++i)
        blocks.run();
    stopCounting();
    EXPECT_EQ(countedNews(), 0);
    EXPECT_EQ(countedDeletes(), 0);
}

// After the first changes have made the spare modules, their lists and the
// plan, every band change costs the same: the generator's filter record and taps and the new
// convolver of each channel it renews (the design itself takes nothing),
// while the reused module's old convolver goes. The blocks after its fade
// are steady again.
TEST(ShippedGraphAllocationTest, BandChangeAllocatesOnlyTheNewFilters)
{
    CAudioInstanceHarness harness;
    ASSERT_TRUE(harness.build(48000.0)) << harness.error();
    ShippedGraphBlocks blocks(harness);
    std::vector<double> gains(16, 1.0);
    std::vector<long> news;
    for (int32_t round = 0; round < 4; ++round) {
        gains[size_t(round + 3)] = 2.0;
        harness.setParam("modMain.modBrisalBSQ.gains", 0, gains);
        blocks.prepare();
        startCounting();
        blocks.run();
        stopCounting();
        news.push_back(countedNews());
        for (int32_t i = 0; i < 10; ++i)
            blocks.run();
        startCounting();
        for (int32_t i = 0; i < 20; ++i)
            blocks.run();
        stopCounting();
        EXPECT_EQ(countedNews(), 0) << round;
        EXPECT_EQ(countedDeletes(), 0) << round;
    }
    std::printf("allocations of a band change block: %ld\n", news.back());
    EXPECT_GT(news[3], 0);
    EXPECT_EQ(news[3], news[2]);
}

} // namespace
} // namespace zyn
