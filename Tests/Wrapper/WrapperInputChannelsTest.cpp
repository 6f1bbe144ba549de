// The host's channels in the default arrangement (16 in, 16 out), mostly at
// 64-bit: what the routing does not read never reaches the output, outputs
// that no route feeds are silence whatever the host's buffers held (in every
// piece of a long block, in either sample type), and a route that starts to
// read a channel carries it from the block it applies in.

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Tests/Wrapper/CResumedInstance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace zyn::test {
namespace {

constexpr int32_t kFrames = 512;
constexpr const char* kInRouting = "plugin.modMain.io-params.in-routing";

// An instance resumed in the arrangement it offers, with host buffers for
// all its channels; the outputs are spoiled before every block.
class CHostChannelsInstance : public CResumedInstance
{
public:
    CHostChannelsInstance() : CResumedInstance(kFrames) {}
    void setInRouting(const std::vector<double>& values)
    {
        CAudioParam* param = wrapper->paramCollector()->getParam(CString(kInRouting));
        ASSERT_NE(param, nullptr);
        CAudioParamChange change;
        change.elementCount = int32_t(values.size());
        {
            CCriticalSectionLock hold(param->lock());
            change.layout = param->info().layout();
        }
        change.values = values.data();
        param->setValues(change, nullptr, CAudioParamChangeContext());
    }
};

void fillNoise(std::vector<double>& channel, std::mt19937& random)
{
    std::normal_distribution<double> noise(0.0, 0.3);
    for (double& v : channel)
        v = noise(random);
}

double rms(const double* samples, int32_t count)
{
    double sum = 0.0;
    for (int32_t i = 0; i < count; ++i)
        sum += samples[i] * samples[i];
    return std::sqrt(sum / count);
}

TEST(WrapperInputChannelsTest, UnreadInputsLeaveTheOutputAloneAndUnfedOutputsAreSilence)
{
    CHostChannelsInstance quiet, loud;
    ASSERT_TRUE(quiet.open());
    ASSERT_TRUE(loud.open());
    ASSERT_EQ(quiet.in.size(), 16u);
    ASSERT_EQ(quiet.out.size(), 16u);
    std::mt19937 random(5);
    for (int32_t block = 0; block < 6; ++block) {
        fillNoise(quiet.in[0], random);
        fillNoise(quiet.in[1], random);
        for (size_t c = 0; c < loud.in.size(); ++c) {
            if (c < 2)
                loud.in[c] = quiet.in[c];
            else
                fillNoise(loud.in[c], random);
        }
        quiet.process();
        loud.process();
        for (size_t c = 0; c < 2; ++c)
            EXPECT_EQ(std::memcmp(quiet.out[c].data(), loud.out[c].data(), kFrames * sizeof(double)), 0)
                << "block " << block << ", output " << c;
        for (size_t c = 2; c < loud.out.size(); ++c)
            for (int32_t i = 0; i < kFrames; ++i)
                ASSERT_EQ(loud.out[c][size_t(i)], 0.0) << "block " << block << ", output " << c << ", frame " << i;
    }
    // The routed outputs carry the input, after the latency.
    EXPECT_GT(rms(loud.out[0].data(), kFrames), 0.1);
    EXPECT_GT(rms(loud.out[1].data(), kFrames), 0.1);
}

TEST(WrapperInputChannelsTest, ARouteToAnUnreadInputCarriesItFromTheBlockItAppliesIn)
{
    CHostChannelsInstance instance;
    ASSERT_TRUE(instance.open());
    ASSERT_GE(instance.in.size(), 4u);
    const int32_t latency = instance.wrapper->getAeffect()->initialDelay;
    ASSERT_GT(latency, 0);
    ASSERT_LT(latency, kFrames);
    // Inputs 1 and 2 stay silent; input 4 (index 3) is noise throughout, and
    // unread until the routing sends it to the second internal channel.
    std::mt19937 random(9);
    for (int32_t block = 0; block < 4; ++block) {
        fillNoise(instance.in[3], random);
        instance.process();
    }
    EXPECT_EQ(rms(instance.out[1].data(), kFrames), 0.0);
    instance.setInRouting({1, 0, 0, 2});
    fillNoise(instance.in[3], random);
    instance.process();
    fillNoise(instance.in[3], random);
    instance.process();
    // This block's frames before the latency are the switching block's
    // input from frame kFrames - latency on: noise, not silence.
    for (int32_t at = 0; at + 64 <= latency; at += 64)
        EXPECT_GT(rms(instance.out[1].data() + at, 64), 0.05) << "frames " << at << " to " << at + 63;
}

// Only the inputs some route reads travel through the graph, so a routing
// change also changes which channels the host's input publishes: first all
// of them (the change may read any), then the routed ones. Moving channel 1's
// source from input 1 to input 3, which carries the same samples, and back,
// leaves input 1, which paces the graph, unread for a while; every output bit
// must stay as an instance that never switches has it.
TEST(WrapperInputChannelsTest, SwitchingBetweenIdenticalInputsLeavesEveryOutputBit)
{
    CHostChannelsInstance steady, switching;
    ASSERT_TRUE(steady.open());
    ASSERT_TRUE(switching.open());
    ASSERT_GE(steady.in.size(), 4u);
    std::mt19937 random(13);
    // The routing before a block: input 3 feeds channel 1 in blocks 3 to 5.
    const std::vector<double> direct = {1, 2}, moved = {0, 2, 1};
    for (int32_t block = 0; block < 9; ++block) {
        if (block == 3)
            switching.setInRouting(moved);
        if (block == 6)
            switching.setInRouting(direct);
        for (size_t c = 0; c < steady.in.size(); ++c)
            fillNoise(steady.in[c], random);
        steady.in[2] = steady.in[0];
        switching.in = steady.in;
        steady.process();
        switching.process();
        for (size_t c = 0; c < steady.out.size(); ++c)
            ASSERT_EQ(std::memcmp(steady.out[c].data(), switching.out[c].data(), kFrames * sizeof(double)), 0)
                << "block " << block << ", output " << c;
    }
    EXPECT_GT(rms(switching.out[0].data(), kFrames), 0.1);
}

// A host block longer than the graph's piece runs as several pieces, and
// each leaves the outputs no route feeds to be cleared from its own offset
// on, in the host's sample type. The host's channels lie back to back with
// guard zones between them: a clear at the wrong offset leaves spoiled
// samples, one in the wrong sample size writes into the next guard.
template <typename T>
void checkUnfedOutputsOverEveryPiece(int32_t frames)
{
    constexpr int32_t kGuard = 64;
    constexpr T kGuardValue = T(1234.5);
    auto wrapper = makeInstance();
    ASSERT_NE(wrapper, nullptr);
    wrapper->setSampleRate(44100.0f);
    wrapper->setBlockSize(frames);
    wrapper->setProcessPrecision(sizeof(T) == sizeof(double) ? kVstProcessPrecision64 : kVstProcessPrecision32);
    wrapper->resume();
    const int32_t inputs = wrapper->getNumInputs(), outputs = wrapper->getNumOutputs();
    ASSERT_GE(outputs, 4);
    const size_t stride = size_t(frames + kGuard);
    std::vector<T> in(size_t(inputs) * size_t(frames), T(0)), out(size_t(outputs) * stride + kGuard);
    std::vector<T*> ins, outs;
    for (int32_t c = 0; c < inputs; ++c)
        ins.push_back(in.data() + size_t(c) * size_t(frames));
    for (int32_t c = 0; c < outputs; ++c)
        outs.push_back(out.data() + kGuard + size_t(c) * stride);
    std::mt19937 random(21);
    std::normal_distribution<double> noise(0.0, 0.3);
    for (int32_t block = 0; block < 3; ++block) {
        for (int32_t i = 0; i < 2 * frames; ++i)
            in[size_t(i)] = T(noise(random));
        std::fill(out.begin(), out.end(), kGuardValue);
        for (T* channel : outs)
            std::fill(channel, channel + frames, std::numeric_limits<T>::quiet_NaN());
        if constexpr (sizeof(T) == sizeof(double))
            wrapper->processDoubleReplacing(ins.data(), outs.data(), frames);
        else
            wrapper->processReplacing(ins.data(), outs.data(), frames);
        for (int32_t c = 0; c < outputs; ++c) {
            for (int32_t i = 0; i < frames; ++i) {
                const T v = outs[size_t(c)][i];
                if (c < 2)
                    ASSERT_TRUE(std::isfinite(v)) << "block " << block << ", output " << c << ", frame " << i;
                else
                    ASSERT_EQ(v, T(0)) << "block " << block << ", output " << c << ", frame " << i;
            }
        }
        for (int32_t c = 0; c <= outputs; ++c)
            for (int32_t i = 0; i < kGuard; ++i)
                ASSERT_EQ(out[size_t(c) * stride + size_t(i)], kGuardValue)
                    << "block " << block << ", guard before output " << c << ", at " << i;
    }
}

TEST(WrapperInputChannelsTest, UnfedOutputsAreSilenceOverEveryPieceInEitherSampleType)
{
    // One piece, a piece and a frame, several pieces and a short tail.
    for (const int32_t frames : {37, 513, 1300}) {
        SCOPED_TRACE(frames);
        checkUnfedOutputsOverEveryPiece<double>(frames);
        checkUnfedOutputsOverEveryPiece<float>(frames);
    }
}

} // namespace
} // namespace zyn::test
