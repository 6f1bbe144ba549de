#include "Tests/Audio/CAudioProcessTestSupport.h"

#include "Audio/CAudioInputDelay.h"

#include <algorithm>

namespace zyn {
namespace {

using test::CTestLatent;
using test::CTestSink;
using test::CTestSource;
using DelayAlignTest = test::ProcessFixture;

struct AlignCase
{
    int32_t latency;
    int32_t block;
    int32_t sourceBlock = 0; // frames the direct path gets at once; 0 = block
    int32_t impulseAt = 37;
};

class AlignTest : public test::ProcessFixture, public ::testing::WithParamInterface<AlignCase>
{
};

// One signal reaches a summing sink twice: through a process with latency
// and directly. The direct path is delayed to match, so an impulse arrives
// once, doubled, at the latency; a second sink on the direct path alone
// still reads the undelayed impulse although it shares the buffers. The
// direct path may come in larger buffers, which the latent path's blocks cut.
TEST_P(AlignTest, ImpulseThroughPathsOfDifferentLatencyArrivesAligned)
{
    const AlignCase c = GetParam();
    const int32_t sourceBlock = c.sourceBlock > 0 ? c.sourceBlock : c.block;
    const int32_t total = (4 * c.latency / c.block + 3) * c.block;
    auto* source = make<CTestSource>("src");
    auto* feed = make<CTestSource>("feed");
    auto* latent = make<CTestLatent>("latent", c.latency);
    auto* sum = make<CTestSink>("sum");
    auto* plain = make<CTestSink>("plain");
    source->declareOutputs(1);
    feed->declareOutputs(1);
    link(feed, latent);
    link(source, sum);
    link(latent, sum);
    link(source, plain);
    for (int32_t start = 0; start < total; start += c.block) {
        auto impulse = [&](int32_t from) {
            return [&, from](int32_t, int32_t f) { return from + f == c.impulseAt ? 1.0 : 0.0; };
        };
        if (start % sourceBlock == 0)
            source->emit(std::min(sourceBlock, total - start), impulse(start));
        feed->emit(c.block, impulse(start));
        latent->process();
        sum->process();
        plain->process();
    }
    EXPECT_EQ(sum->inputLatency(), c.latency);
    EXPECT_EQ(sum->port(0)->channels[0].latency, c.latency);
    EXPECT_EQ(sum->inputPorts().delayCount(), 1);
    ASSERT_EQ(sum->received.size(), 1u);
    const std::vector<double>& out = sum->received[0];
    ASSERT_EQ(out.size(), size_t(total));
    for (int32_t f = 0; f < total; ++f)
        ASSERT_EQ(out[f], f == c.impulseAt + c.latency ? 2.0 : 0.0) << f;
    ASSERT_EQ(plain->received.size(), 1u);
    for (int32_t f = 0; f < total; ++f)
        ASSERT_EQ(plain->received[0][f], f == c.impulseAt ? 1.0 : 0.0) << f;
}

INSTANTIATE_TEST_SUITE_P(Latencies, AlignTest,
                         ::testing::Values(AlignCase{128, 64}, AlignCase{128, 512}, AlignCase{700, 100},
                                           AlignCase{1500, 256}, AlignCase{1024, 1000}, AlignCase{5, 3},
                                           AlignCase{128, 128, 512, 200}));

// Two inputs on port 0 feeding channels 0 and 1 with latencies 0 and 128:
// channel 0 is delayed, both records state 128, and the event time shift
// follows when the process asks for it.
TEST_F(DelayAlignTest, ChannelsOfDifferentInputsAreAlignedToTheLargestLatency)
{
    auto* a = make<CTestSource>("a");
    auto* b = make<CTestSource>("b");
    auto* sink = make<CTestSink>("sink");
    sink->setFlags({.useTimeShift = true});
    a->declareOutputs(1, 0, 0, 0, 48000.0);
    b->setOutputRate(48000.0);
    b->addOutputChannel(1, 0, 128);
    link(a, sink);
    link(b, sink);
    a->emit(256, [](int32_t, int32_t f) { return f == 0 ? 1.0 : 0.0; });
    b->emit(256, [](int32_t, int32_t f) { return f == 0 ? 1.0 : 0.0; });
    sink->process();
    const CAudioProcessPort* port = sink->port(0);
    ASSERT_EQ(port->channelCount, 2);
    EXPECT_EQ(port->channels[0].latency, 128);
    EXPECT_EQ(port->channels[1].latency, 128);
    EXPECT_NE(port->inputs[0]->delays[0], nullptr);
    EXPECT_EQ(port->inputs[1]->delays[1], nullptr);
    EXPECT_DOUBLE_EQ(sink->inputPorts().eventTimeShift(), 128 / 48000.0);
    ASSERT_EQ(sink->received.size(), 2u);
    EXPECT_EQ(sink->received[0][128], 1.0);
    EXPECT_EQ(sink->received[1][0], 1.0);
}

// A new latency crossfades the running delay; a new sample rate starts the
// line afresh; a latency that no longer differs removes the delay.
TEST_F(DelayAlignTest, LatencyAndRateChangesReachTheDelayLine)
{
    auto* a = make<CTestSource>("a");
    auto* b = make<CTestSource>("b");
    auto* sink = make<CTestSink>("sink");
    a->declareOutputs(1);
    b->declareOutputs(1, 300);
    link(a, sink);
    link(b, sink, 1);
    a->emitConstant(64, 1.0);
    b->emitConstant(64, 1.0);
    sink->process();
    CModUtilDelay& line = sink->port(0)->inputs[0]->delays[0]->line();
    EXPECT_EQ(line.delay(), 300);
    EXPECT_FALSE(line.isFresh());

    b->clearOutputs();
    b->declareOutputs(1, 500);
    b->openOutputQueues();
    a->emitConstant(64, 1.0);
    b->emitConstant(64, 1.0);
    sink->process();
    EXPECT_TRUE(line.isCrossfading());
    EXPECT_EQ(line.previousDelay(), 300);
    EXPECT_EQ(line.delay(), 500);

    a->clearOutputs();
    a->declareOutputs(1, 0, 0, 0, 96000.0);
    a->openOutputQueues();
    a->emitConstant(64, 1.0);
    b->emitConstant(64, 1.0);
    sink->process();
    ASSERT_EQ(sink->port(0)->inputs[0]->delays[0].get(), &*sink->port(0)->inputs[0]->delays[0]);
    EXPECT_EQ(sink->sampleRate(), 96000.0);
    EXPECT_FALSE(sink->port(0)->inputs[0]->delays[0]->line().isCrossfading());
    EXPECT_EQ(sink->port(0)->inputs[0]->delays[0]->line().delay(), 500);

    b->clearOutputs();
    b->declareOutputs(1, 0);
    b->openOutputQueues();
    a->emitConstant(64, 1.0);
    b->emitConstant(64, 1.0);
    sink->process();
    EXPECT_EQ(sink->port(0)->inputs[0]->delays[0], nullptr);
    EXPECT_EQ(sink->inputPorts().delayCount(), 0);
}

} // namespace
} // namespace zyn
