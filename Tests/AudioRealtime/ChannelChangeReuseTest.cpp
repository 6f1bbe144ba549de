// A routing change on the audio thread brings channels into the graph and
// takes them out again. What the new channels run on (terminal instances,
// spare modules designed ahead, input delays with their ring blocks) is made
// ready off that thread for every host input, so a change only moves objects
// between lists and pools; and an object a channel gets back from a pool must
// sound exactly like a new one.

#include "Audio/COrvikContext.h"
#include "Audio/Processes/CModBypass.h"
#include "Audio/Processes/CModFilterFIR.h"
#include "Audio/Processes/CModGain.h"

#include "Tests/Support/Instance/CAudioInstanceHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace zyn {
namespace {

using test::CAudioInstanceHarness;

constexpr int32_t kChannels = 16;
constexpr int32_t kBlockFrames = 512;

std::vector<double> routing(int32_t channels)
{
    std::vector<double> table(kChannels, 0.0);
    for (int32_t c = 0; c < channels; ++c)
        table[size_t(c)] = c + 1;
    return table;
}

// A 16-input instance prepared as the wrapper prepares one at a resume: the
// processes make ready what every host input would need, then the context
// reserves the buffers a block and its changes can hold.
class ChannelChangeInstance
{
public:
    ChannelChangeInstance()
    {
        for (int32_t c = 0; c < kChannels; ++c) {
            m_in[c].resize(kBlockFrames);
            m_out[c].resize(kBlockFrames);
        }
        if (!harness.build(48000.0, kChannels, kChannels))
            return;
        harness.setParam("modMain.io-params.in-routing", 0, routing(2));
        harness.setParam("modMain.io-params.out-routing", 0, routing(kChannels));
        COrvikContext* ctx = harness.context();
        ctx->markHeld();
        run(1);
        harness.main()->prepareChannels(kChannels);
        m_ready = ctx->reserve(int32_t(ctx->releasedSinceMark() + harness.main()->changeBuffers()),
                               int64_t(kBlockFrames) * int64_t(sizeof(double)));
    }
    bool ready() const { return m_ready; }

    // Blocks of noise, the same on every input and in every instance made
    // alike; the output of every channel is kept from the last block.
    void run(int32_t blocks)
    {
        for (int32_t b = 0; b < blocks; ++b) {
            for (int32_t c = 0; c < kChannels; ++c)
                for (double& v : m_in[c])
                    v = m_noise(m_random) + 0.01 * c;
            const double* ins[kChannels];
            double* outs[kChannels];
            for (int32_t c = 0; c < kChannels; ++c) {
                ins[c] = m_in[c].data();
                outs[c] = m_out[c].data();
            }
            harness.process(ins, outs, kBlockFrames);
            for (int32_t c = 0; c < kChannels; ++c)
                m_rendered[c].insert(m_rendered[c].end(), m_out[c].begin(), m_out[c].end());
        }
    }
    void route(int32_t channels) { harness.setParam("modMain.io-params.in-routing", 0, routing(channels)); }
    void clearRendered()
    {
        for (auto& channel : m_rendered)
            channel.clear();
    }
    const std::vector<double>& rendered(int32_t channel) const { return m_rendered[channel]; }

    CAudioInstanceHarness harness;

private:
    bool m_ready = false;
    std::vector<double> m_in[kChannels];
    std::vector<double> m_out[kChannels];
    std::vector<double> m_rendered[kChannels];
    std::mt19937 m_random{23};
    std::normal_distribution<double> m_noise{0.0, 0.25};
};

// Every instance and module a terminal holds, running, fading out, spare or
// pooled: a change that made one anew shows a pointer outside the set.
template <class TProcess>
std::set<const void*> heldObjects(const TProcess& process)
{
    std::set<const void*> held;
    for (int32_t i = 0; i < process.instanceCount(); ++i) {
        const CTerminalInstance& instance = process.instance(i);
        held.insert(&instance);
        held.insert(instance.current.get());
        if (instance.previous)
            held.insert(instance.previous.get());
    }
    for (int32_t i = 0; i < process.spareCount(); ++i)
        held.insert(process.spareModule(i));
    return held;
}

template <class TProcess>
void expectNothingNew(const std::set<const void*>& prepared, const TProcess& process, const std::string& step)
{
    for (const void* object : heldObjects(process))
        EXPECT_TRUE(prepared.count(object)) << step;
}

// Stereo to all 16 channels and back, a regrouping, one channel and three:
// the terminals move their instances and modules between lists and pools and
// never make one, and no context block grows. (Objects pooled away are not
// in heldObjects; counting instances plus pooled ones shows they stay.)
TEST(ChannelChangeReuseTest, RoutingChangesTakeEverythingFromWhatWasMadeReady)
{
    ChannelChangeInstance instance;
    ASSERT_TRUE(instance.ready()) << instance.harness.error();
    CAudioInstanceHarness& harness = instance.harness;
    auto* fir = dynamic_cast<CModFilterFIR*>(harness.findProcess("modBrisalBSQ.modFilterFIRSpline"));
    auto* gain = dynamic_cast<CModGain*>(harness.findProcess("modOutGain"));
    auto* bypass = dynamic_cast<CModBypass*>(harness.findProcess("modBypass"));
    ASSERT_TRUE(fir && gain && bypass);
    instance.run(4);
    ASSERT_EQ(fir->instanceCount(), 2);
    EXPECT_EQ(fir->instanceCount() + fir->freeInstanceCount(), kChannels);
    // A pooled instance is not reachable through the process: the first
    // full routing brings each one out, the others' sets are taken then.
    instance.route(kChannels);
    instance.run(8);
    ASSERT_EQ(fir->instanceCount(), kChannels);
    const std::set<const void*> firHeld = heldObjects(*fir);
    const std::set<const void*> gainHeld = heldObjects(*gain);
    const std::set<const void*> bypassHeld = heldObjects(*bypass);
    const int64_t blockBytes = harness.context()->blockBytes();

    struct Step
    {
        const char* name;
        int32_t channels;
        bool regroup;
    };
    const Step steps[] = {{"stereo", 2, false},      {"all", kChannels, false}, {"regrouped", kChannels, true},
                          {"mono", 1, false},        {"three", 3, false},       {"all again", kChannels, false},
                          {"stereo again", 2, false}};
    for (const Step& step : steps) {
        if (step.regroup) {
            std::vector<double> grouping(kChannels);
            for (int32_t c = 0; c < kChannels; ++c)
                grouping[size_t(c)] = (c + 3) % 8;
            harness.setParam("modMain.io-params.grouping", 0, grouping);
        } else {
            instance.route(step.channels);
        }
        instance.run(8);
        EXPECT_EQ(fir->instanceCount(), step.channels) << step.name;
        EXPECT_EQ(fir->instanceCount() + fir->freeInstanceCount(), kChannels) << step.name;
        expectNothingNew(firHeld, *fir, step.name);
        expectNothingNew(gainHeld, *gain, step.name);
        expectNothingNew(bypassHeld, *bypass, step.name);
        EXPECT_EQ(harness.context()->blockBytes(), blockBytes) << step.name;
    }
}

// Channel 3 comes back after it and 13 others ran and left: its instance,
// modules and input delay come from the pools, where they wait with another
// channel's history. Its output matches, bit for bit, that of an instance in
// which channel 3 starts on objects that never carried audio: through the
// equaliser, and bypassed, where it hears the dry path's delay.
class ChannelChangeReuseSound : public ::testing::TestWithParam<bool>
{
};

TEST_P(ChannelChangeReuseSound, AChannelBackOnPooledObjectsSoundsLikeANewOne)
{
    ChannelChangeInstance reused;
    ChannelChangeInstance fresh;
    ASSERT_TRUE(reused.ready()) << reused.harness.error();
    ASSERT_TRUE(fresh.ready()) << fresh.harness.error();
    if (GetParam()) {
        reused.harness.setParam("modMain.bypass-enable", 0, {1.0});
        fresh.harness.setParam("modMain.bypass-enable", 0, {1.0});
    }
    // The same blocks in both; only the routing before the last change differs.
    reused.route(kChannels);
    fresh.route(2);
    reused.run(12);
    fresh.run(12);
    reused.route(2);
    reused.run(6);
    fresh.run(6);
    reused.route(3);
    fresh.route(3);
    reused.clearRendered();
    fresh.clearRendered();
    reused.run(12);
    fresh.run(12);

    const std::vector<double>& a = reused.rendered(2);
    const std::vector<double>& b = fresh.rendered(2);
    ASSERT_EQ(a.size(), b.size());
    double energy = 0.0;
    for (double v : b)
        energy += v * v;
    ASSERT_GT(energy, 1.0) << "channel 3 renders nothing";
    size_t first = 0;
    while (first < a.size() && std::memcmp(&a[first], &b[first], sizeof(double)) == 0)
        ++first;
    EXPECT_EQ(first, a.size()) << "first differing frame " << first;
}

INSTANTIATE_TEST_SUITE_P(Paths, ChannelChangeReuseSound, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Bypassed" : "Equalised");
                         });

} // namespace
} // namespace zyn
