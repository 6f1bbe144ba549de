// A change of the channel groups or of the mid/side pairs that falls inside a
// host block switches the shipped equaliser's output at its own frame: up to
// the frame before, the output is that of an instance without the change,
// sample for sample; from that frame on it is not. The blocks that carry the
// switch neither allocate nor free: what it runs on was made ready when the
// instance resumed.

#include "Audio/COrvikContext.h"

#include "Tests/AudioRealtime/AllocationCounting.h"
#include "Tests/AudioRealtime/CHeapCounting.h"
#include "Tests/Support/Instance/CAudioInstanceHarness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace zyn {
namespace {

using test::CAudioInstanceHarness;

constexpr double kSwitchRate = 48000.0;
constexpr int32_t kSwitchBlock = 512;
constexpr int32_t kSwitchChannels = 2;
// Blocks before the change, for every fade of the start to end.
constexpr int32_t kLeadBlocks = 20;
// The change's frame within its block.
constexpr int32_t kSwitchFrame = 300;

// The equaliser as the wrapper resumes it, stereo, with group 1's output
// gain at one half, so that a channel moved into group 1 is heard to move.
class SwitchInstance
{
public:
    explicit SwitchInstance(const std::vector<double>& pairs)
    {
        for (int32_t c = 0; c < kSwitchChannels; ++c) {
            m_in[c].resize(kSwitchBlock);
            m_out[c].resize(kSwitchBlock);
        }
        if (!harness.build(kSwitchRate, kSwitchChannels, kSwitchChannels))
            return;
        harness.setParam("modMain.modOutGain.gain", 1, {0.5});
        harness.setParam("modMain.io-params.ms-pairs", 0, pairs);
        run(1);
        // The collector's own copies take a dispatched change in at the next
        // dispatch that finds one: here, not in the blocks counted.
        harness.setParam("modMain.io-params.ms-pairs", 0, pairs);
        run(1);
        COrvikContext* ctx = harness.context();
        ctx->markHeld();
        run(1);
        harness.main()->prepareChannels(kSwitchChannels);
        harness.output()->prepareChannels(kSwitchChannels);
        m_ready = ctx->reserve(int32_t(ctx->releasedSinceMark() + harness.main()->changeBuffers()),
                               int64_t(kSwitchBlock) * int64_t(sizeof(double)));
    }
    bool ready() const { return m_ready; }

    // Blocks of noise, the same in every instance; the heap is counted
    // inside the process calls only.
    void run(int32_t blocks)
    {
        for (int32_t b = 0; b < blocks; ++b) {
            for (auto& channel : m_in)
                for (double& v : channel)
                    v = m_noise(m_random);
            const double* ins[] = {m_in[0].data(), m_in[1].data()};
            double* outs[] = {m_out[0].data(), m_out[1].data()};
            test::startCountingCHeap();
            test::startCounting();
            harness.process(ins, outs, kSwitchBlock);
            test::stopCounting();
            test::stopCountingCHeap();
            heapCalls += test::countedNews() + test::countedDeletes() + test::countedCHeapAllocations() +
                         test::countedCHeapFrees();
            for (int32_t c = 0; c < kSwitchChannels; ++c)
                rendered[c].insert(rendered[c].end(), m_out[c].begin(), m_out[c].end());
        }
    }

    CAudioInstanceHarness harness;
    std::vector<double> rendered[kSwitchChannels];
    long heapCalls = 0;

private:
    bool m_ready = false;
    std::vector<double> m_in[kSwitchChannels];
    std::vector<double> m_out[kSwitchChannels];
    std::mt19937 m_random{41};
    std::normal_distribution<double> m_noise{0.0, 0.25};
};

struct SwitchCase
{
    const char* what;
    // The pairs the instance starts with.
    std::vector<double> pairs;
    const char* param;
    std::vector<double> values;
    // Once settled, the second channel against the instance without the
    // change (a pair of equal filters gives its channels back).
    double settledFactor;
};

void PrintTo(const SwitchCase& c, std::ostream* out)
{
    *out << c.what;
}

class SwitchFrameTest : public ::testing::TestWithParam<SwitchCase>
{
};

TEST_P(SwitchFrameTest, TheNewLayoutStartsAtTheChangesFrameWithoutTouchingTheHeap)
{
    const SwitchCase& c = GetParam();
    SwitchInstance changed(c.pairs);
    SwitchInstance steady(c.pairs);
    ASSERT_TRUE(changed.ready()) << changed.harness.error();
    ASSERT_TRUE(steady.ready()) << steady.harness.error();
    changed.run(kLeadBlocks);
    steady.run(kLeadBlocks);
    changed.heapCalls = 0;

    const size_t at = changed.rendered[0].size() + kSwitchFrame;
    changed.harness.setParam(c.param, 0, c.values, 0, kSwitchFrame / kSwitchRate);
    changed.run(16);
    steady.run(16);
    EXPECT_EQ(changed.heapCalls, 0);

    size_t first = changed.rendered[0].size();
    for (int32_t ch = 0; ch < kSwitchChannels; ++ch) {
        const std::vector<double>& a = changed.rendered[ch];
        const std::vector<double>& b = steady.rendered[ch];
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < first; ++i)
            if (a[i] != b[i])
                first = i;
    }
    EXPECT_EQ(first, at);

    // The last block: the change took.
    const size_t end = changed.rendered[1].size();
    for (size_t i = end - kSwitchBlock; i < end; ++i)
        ASSERT_NEAR(changed.rendered[1][i], steady.rendered[1][i] * c.settledFactor, 1e-9) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SwitchFrameTest,
    ::testing::Values(SwitchCase{"second channel into group 1", {0, 0}, "modMain.io-params.grouping", {0, 1}, 0.5},
                      SwitchCase{"a mid/side pair made", {0, 0}, "modMain.io-params.ms-pairs", {1, 1}, 1.0},
                      SwitchCase{"the mid/side pair undone", {1, 1}, "modMain.io-params.ms-pairs", {0, 0}, 1.0}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string("Case") + std::to_string(info.index); });

} // namespace
} // namespace zyn
