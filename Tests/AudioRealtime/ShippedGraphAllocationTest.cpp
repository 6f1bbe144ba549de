// The shipped equaliser on the audio thread: once its format is set, a host
// block neither allocates nor frees, also when band changes design new
// filters in it, from the very first change on.

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/Processes/CModFilterFIR.h"

#include "Tests/Support/Instance/CAudioInstanceHarness.h"
#include "Tests/AudioRealtime/AllocationCounting.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zyn {
namespace {

using test::CAudioInstanceHarness;
using test::countedDeletes;
using test::countedNews;
using test::startCounting;
using test::stopCounting;

constexpr int32_t kShippedBlockFrames = 512;

class ShippedGraphBlocks
{
public:
    explicit ShippedGraphBlocks(CAudioInstanceHarness& harness) : m_harness(harness)
    {
        for (int32_t c = 0; c < 2; ++c) {
            m_in[c].resize(kShippedBlockFrames);
            m_out[c].resize(kShippedBlockFrames);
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
        m_harness.process(ins, outs, kShippedBlockFrames);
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

// The spare modules (with their convolvers and filter records) and the plan
// are made when the format is set, so a band change designs and hands over
// new filters in the block where it applies without touching the heap, the
// first change too: the design takes its temporaries from the plan, the
// generator its record from the spare's design, the new taps go into the
// spare's convolver, and the event comes from the collector's pool and goes
// back to it.
TEST(ShippedGraphAllocationTest, BandChangeBlocksTouchNoHeapFromTheFirstChange)
{
    CAudioInstanceHarness harness;
    ASSERT_TRUE(harness.build(48000.0)) << harness.error();
    auto* fir = dynamic_cast<CModFilterFIR*>(harness.findProcess("modBrisalBSQ.modFilterFIRSpline"));
    ASSERT_NE(fir, nullptr);
    ShippedGraphBlocks blocks(harness);
    std::vector<double> gains(16, 1.0);
    for (int32_t round = 0; round < 5; ++round) {
        gains[size_t(round + 3)] = 2.0;
        harness.setParam("modMain.modBrisalBSQ.gains", 0, gains);
        blocks.prepare();
        startCounting();
        blocks.run();
        stopCounting();
        // Both channels of group 0 crossfade to their new filters.
        EXPECT_EQ(fir->pendingCount(), 2) << round;
        EXPECT_EQ(countedNews(), 0) << round;
        EXPECT_EQ(countedDeletes(), 0) << round;
        startCounting();
        for (int32_t i = 0; i < 20; ++i)
            blocks.run();
        stopCounting();
        EXPECT_EQ(fir->pendingCount(), 0) << round;
        EXPECT_EQ(countedNews(), 0) << round;
        EXPECT_EQ(countedDeletes(), 0) << round;
    }
}

// Every host parameter moved through its host entry from the first block
// after the format is set, with blocks after each, then every one moved
// back: no block allocates or frees. (The host's own call runs outside the
// counting, as on the host's thread.)
TEST(ShippedGraphAllocationTest, FirstChangeOfEveryHostParameterTouchesNoHeap)
{
    CAudioInstanceHarness harness;
    ASSERT_TRUE(harness.build(48000.0)) << harness.error();
    auto* list = dynamic_cast<CAudioExtParamList*>(harness.collector()->findObject("^ext-param-list"));
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count(), 30);
    ShippedGraphBlocks blocks(harness);
    long news = 0;
    long deletes = 0;
    auto countBlocks = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            blocks.prepare();
            startCounting();
            blocks.run();
            stopCounting();
            news += countedNews();
            deletes += countedDeletes();
        }
    };
    for (double value : {0.7, 0.5}) {
        for (int32_t i = 0; i < list->count(); ++i) {
            CAudioExtParam* entry = list->entry(i);
            ASSERT_NE(entry, nullptr);
            entry->setNormalized(i == 0 ? (value > 0.6 ? 1.0 : 0.0) : value);
            countBlocks(4);
            EXPECT_EQ(news, 0) << i;
            EXPECT_EQ(deletes, 0) << i;
        }
    }
}

} // namespace
} // namespace zyn
