/*
 * Runs small process graphs by hand and checks how a process treats its inputs: how long a block
 * is, when it waits, how links into one channel are summed, which channels and sample rate arrive,
 * and how a late link is padded. Typically a test makes the processes, declares the source's
 * outputs, links, emits blocks and then calls process() on each reader in graph order, since
 * nothing schedules them here. Outputs are declared before emitting because emit() walks the
 * declared channels. Results are read from the sink's received vectors, and the fixture checks
 * afterwards that no buffer is still held.
 */
#include "Tests/Audio/CAudioProcessTestSupport.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace zyn {
namespace {

using test::CTestContainer;
using test::CTestGain;
using test::CTestPass;
using test::CTestSink;
using test::CTestSource;
using RunTest = test::ProcessFixture;

TEST_F(RunTest, BlockIsTheShortestInputAndWaitsForEveryActiveOne)
{
    auto* a = make<CTestSource>("a");
    auto* b = make<CTestSource>("b");
    auto* c = make<CTestSource>("c");
    auto* sink = make<CTestSink>("sink");
    a->declareOutputs(1);
    b->declareOutputs(1);
    c->declareOutputs(1);
    link(a, sink);
    link(b, sink, 1);
    link(c, sink, 2);
    a->emitConstant(256, 1.0);
    b->emitConstant(512, 2.0);
    // c has nothing queued: nobody runs, whatever the others hold.
    EXPECT_EQ(sink->prepareRun(), 0);
    c->emitConstant(300, 3.0);
    // All three inputs now hold audio, so the block is min(256, 512, 300) = 256 frames.
    ASSERT_EQ(sink->prepareRun(), 1);
    EXPECT_EQ(sink->runnableLength(), 256);

    // Port 1 holds b's 512 frames. Publishing uses up 256 of them by moving the queued reference
    // forward inside the same buffer, 256 frames * 8 bytes = 2048, with nothing copied. The
    // reference is saved by value first because head->buffer itself changes.
    CAudioBufferNode* head = sink->findPort(1)->inputs[0]->heads[0];
    const OrvikBufferRef before = head->buffer;
    EXPECT_FALSE(sink->publishOutputs());
    EXPECT_EQ(head->frames, 256);
    EXPECT_EQ(orvikSlotOf(head->buffer), orvikSlotOf(before));
    EXPECT_EQ(orvikByteOffsetOf(head->buffer) - orvikByteOffsetOf(before), 2048);
    // a is drained now and makes the process wait again.
    EXPECT_EQ(sink->prepareRun(), 0);
}

TEST_F(RunTest, ProcessWithoutInputsNeverRuns)
{
    auto* lonely = make<CTestSink>("lonely");
    EXPECT_EQ(lonely->prepareRun(), 0);
    EXPECT_EQ(lonely->runnableLength(), CAudioProcessBase::kNotRunnable);
}

struct SumCase
{
    int32_t sources;
    bool weighted;
};

class SumTest : public test::ProcessFixture, public ::testing::WithParamInterface<SumCase>
{
};

// Sources 1, 2, 4, 8 ... into one channel: the sum (or the average) must
// arrive, and every partial sum must go back to the context.
TEST_P(SumTest, ChannelFedBySeveralLinksCarriesTheirSum)
{
    const SumCase c = GetParam();
    auto* sink = make<CTestSink>("sink");
    sink->setFlags({.weightedInput = c.weighted});
    std::vector<CTestSource*> sources;
    double expected = 0.0;
    for (int32_t i = 0; i < c.sources; ++i) {
        auto* source = make<CTestSource>("src");
        source->declareOutputs(1);
        link(source, sink);
        sources.push_back(source);
        // Powers of two give every subset of sources a different sum, so a link that is dropped or
        // added twice cannot go unnoticed. Three sources expect 1 + 2 + 4 = 7.
        expected += double(1 << i);
    }
    if (c.weighted)
        expected /= c.sources;
    // The factor f + 1 makes each frame differ, so frames that are shifted or repeated fail as
    // well. With five weighted sources, frame 1 must read 31 / 5 * 2 = 12.4.
    for (int32_t i = 0; i < c.sources; ++i)
        sources[i]->emit(8, [i](int32_t, int32_t f) { return double(1 << i) * (f + 1); });
    sink->process();
    ASSERT_EQ(sink->received.size(), 1u);
    ASSERT_EQ(sink->received[0].size(), 8u);
    for (int32_t f = 0; f < 8; ++f)
        EXPECT_DOUBLE_EQ(sink->received[0][f], expected * (f + 1)) << f;
    // All links land in one channel, which counts them as its sources. More than one source rules
    // out the fast path, and the partial sums must be released by the time process() returns,
    // while the processes are still linked.
    EXPECT_EQ(sink->port(0)->channels[0].sources, c.sources);
    EXPECT_FALSE(sink->inputPorts().fastPath());
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

INSTANTIATE_TEST_SUITE_P(Sums, SumTest,
                         ::testing::Values(SumCase{2, false}, SumCase{3, false}, SumCase{4, false},
                                           SumCase{5, false}, SumCase{7, false}, SumCase{8, false},
                                           SumCase{2, true}, SumCase{4, true}, SumCase{5, true}, SumCase{6, true}));

TEST_F(RunTest, SourceOfAnotherChannelIdIsNotSummed)
{
    auto* first = make<CTestSource>("first");
    auto* other = make<CTestSource>("other");
    auto* sink = make<CTestSink>("sink");
    first->declareOutputs(2, 0, 0, 3);
    other->declareOutputs(1, 0, 0, 9);
    link(first, sink);
    link(other, sink);
    first->emit(4, [](int32_t c, int32_t) { return c + 1.0; });
    other->emitConstant(4, 100.0);
    sink->process();
    ASSERT_EQ(sink->received.size(), 2u);
    EXPECT_EQ(sink->received[0], std::vector<double>(4, 1.0));
    EXPECT_EQ(sink->ids, (std::vector<int32_t>{3, 3}));
    EXPECT_TRUE(sink->inputPorts().fastPath());
}

// A wide link (a host's, most of whose channels may carry nothing) whose
// blocks carry another set of channels each time, across a new format:
// every block reads exactly what it carries, and nothing where it carries
// nothing.
TEST_F(RunTest, WideLinkReadsTheChannelsEachBlockCarries)
{
    constexpr int32_t kWide = 12;
    constexpr int32_t kFrames = 4;
    auto* source = make<CTestSource>("src");
    auto* sink = make<CTestSink>("sink");
    source->declareOutputs(kWide);
    link(source, sink);
    // Bit c: channel c carries a block; channel 0 paces the link.
    const uint32_t carried[] = {0x003, 0x023, 0x821, 0x001, 0x009, 0xFFF, 0x481, 0x003, 0x002};
    // The source opens a new format before this block.
    constexpr int32_t kNewFormatAt = 5;
    for (int32_t b = 0; b < int32_t(std::size(carried)); ++b) {
        if (b == kNewFormatAt) {
            // A new format means dropping the old channels, declaring them again and reopening the
            // queues before the next block is published. declareOutputs() alone would add to the
            // channels already there.
            source->clearOutputs();
            source->declareOutputs(kWide);
            source->openOutputQueues();
        }
        // The last block carries no channel 0: it waits.
        const uint32_t mask = carried[b];
        for (int32_t c = 0; c < kWide; ++c) {
            if (!(mask >> c & 1))
                continue;
            // publishTakingBuffer() takes over the caller's reference, so there is no release()
            // here as there is in CTestSource::emit(). The value 100 * b + c names its block and
            // channel: block 2, channel 11 reads 211.
            const OrvikBufferRef buffer = ctx->allocDoubles(kFrames);
            for (int32_t i = 0; i < kFrames; ++i)
                ctx->data(buffer)[i] = 100.0 * b + c;
            EXPECT_TRUE(source->publishTakingBuffer(c, buffer, kFrames));
        }
        sink->received.clear();
        sink->process();
        // Mask 0x002 has channel 1 but not the pacing channel 0, so the sink must not run.
        // received was cleared just before and has to stay empty.
        if (!(mask & 1)) {
            EXPECT_TRUE(sink->received.empty()) << "block " << b;
            continue;
        }
        ASSERT_EQ(sink->received.size(), size_t(kWide)) << "block " << b;
        // CTestSink records -999.0 for a channel without data, which tells an empty channel from
        // one that still shows an earlier block. For mask 0x821, channels 0, 5 and 11 hold values
        // and the other nine hold the marker.
        for (int32_t c = 0; c < kWide; ++c)
            EXPECT_EQ(sink->received[c], std::vector<double>(kFrames, mask >> c & 1 ? 100.0 * b + c : -999.0))
                << "block " << b << ", channel " << c;
    }
    EXPECT_TRUE(sink->inputPorts().fastPath());
}

TEST_F(RunTest, OnlyChannelsOfTheLinkedOutputPortArrive)
{
    auto* source = make<CTestSource>("src");
    auto* sink = make<CTestSink>("sink");
    source->declareOutputs(2, 0, 0);
    source->declareOutputs(3, 0, 1);
    // The arguments are target port 0, then source port 1. emit() numbers the channels across both
    // output ports, so port 0 has values 0 and 1 and port 1 has 2, 3 and 4, which are what the
    // sink must see.
    link(source, sink, 0, 1);
    source->emit(4, [](int32_t c, int32_t) { return double(c); });
    sink->process();
    ASSERT_EQ(sink->received.size(), 3u);
    EXPECT_EQ(sink->received[0][0], 2.0);
    EXPECT_EQ(sink->received[2][0], 4.0);
}

TEST_F(RunTest, SampleRateComesFromTheInputsOr44100)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A rate that is zero, negative, NaN or infinite falls back to 44100, which keeps the sample
    // period and the process time finite. Each rate gets its own source and sink, so no state
    // carries over.
    for (double rate : {96000.0, 0.0, -48000.0, nan, inf}) {
        auto* source = make<CTestSource>("src");
        auto* sink = make<CTestSink>("sink");
        source->declareOutputs(1, 0, 0, 0, rate);
        link(source, sink);
        source->emitConstant(4, 1.0);
        sink->process();
        const double expected = rate == 96000.0 ? 96000.0 : 44100.0;
        EXPECT_EQ(sink->sampleRate(), expected) << rate;
        EXPECT_EQ(sink->samplePeriod(), 1.0 / expected) << rate;
        EXPECT_TRUE(std::isfinite(sink->processTime())) << rate;
    }
}

TEST_F(RunTest, ChainPassesAudioThroughGainAndContainer)
{
    auto* source = make<CTestSource>("src");
    auto* box = make<CTestContainer>("box");
    auto* gain = make<CTestGain>("box.gain", 0.5);
    auto* pass = make<CTestPass>("pass");
    auto* sink = make<CTestSink>("sink");
    source->declareOutputs(2);
    gain->declareOutputs(2);
    pass->declareOutputs(2);
    // The container makes no audio. Its input port 0 is forwarded to the gain, and the link from
    // box to pass is fed by the gain, which is registered as the box's output source even though
    // that link already exists.
    link(source, box);
    CError* error = box->addInputForward(0, gain, 0);
    EXPECT_EQ(error, nullptr);
    link(box, pass);
    EXPECT_EQ(box->addOutputSource(gain), nullptr);
    link(pass, sink);
    for (int32_t block = 0; block < 3; ++block) {
        source->emit(64, [block](int32_t c, int32_t f) { return c * 1000.0 + block * 64 + f; });
        // Each process reads what the one before it has published, so the calls follow the signal
        // path. The frames count on across blocks: output frame 130 is frame 2 of block 2, 0.5 *
        // (1000 + 128 + 2) = 565.
        box->process();
        gain->process();
        pass->process();
        sink->process();
    }
    ASSERT_EQ(sink->received.size(), 2u);
    ASSERT_EQ(sink->received[1].size(), 192u);
    for (int32_t f = 0; f < 192; ++f)
        ASSERT_EQ(sink->received[1][f], 0.5 * (1000.0 + f)) << f;
    EXPECT_TRUE(pass->inputPorts().fastPath());
    EXPECT_TRUE(gain->inputPorts().fastPath());
}

// A link whose source is 0.01 s ahead at 48 kHz starts 480 frames late:
// silent where the other link of the port already has audio queued, then
// holding its first frame. Extreme time differences stay bounded.
TEST_F(RunTest, LateLinkGetsALeadIn)
{
    auto* early = make<CTestSource>("early");
    auto* late = make<CTestSource>("late");
    auto* sink = make<CTestSink>("sink");
    early->declareOutputs(1, 0, 0, 0, 48000.0);
    late->declareOutputs(1, 0, 0, 0, 48000.0);
    link(early, sink);
    early->emitConstant(200, 0.0);
    // 0.01 s * 48000 = 480 frames of lead-in. The 200 frames already queued by early stay silent,
    // the next 280 hold the first value 5.0, and the 600 real frames follow, 1080 in all. early
    // supplies 200 + 880 to match, since the sink waits for both links.
    late->setProcessTime(0.01);
    link(late, sink);
    late->emitConstant(600, 5.0);
    sink->process();
    early->emitConstant(880, 0.0);
    sink->process();
    ASSERT_EQ(sink->received.size(), 1u);
    ASSERT_EQ(sink->received[0].size(), 1080u);
    for (int32_t f = 0; f < 200; ++f)
        ASSERT_EQ(sink->received[0][f], 0.0) << f;
    for (int32_t f = 200; f < 1080; ++f)
        ASSERT_EQ(sink->received[0][f], 5.0) << f;
    EXPECT_EQ(sink->port(0)->inputs[1]->timeDifference, 0.0);
    EXPECT_EQ(sink->inputPorts().timeShiftChanges(), 0);
}

TEST_F(RunTest, LeadInLengthIsBounded)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double time : {-1.0, nan, 1e300}) {
        auto* late = make<CTestSource>("late");
        auto* sink = make<CTestSink>("sink");
        late->declareOutputs(1);
        late->setProcessTime(time);
        link(late, sink);
        late->emitConstant(16, 1.0);
        sink->process();
        // Only 1e300 compares greater than zero, so it alone gets a lead-in, cut to
        // kMaxTimeShiftFrames. A negative or NaN time adds none and leaves the 16 emitted frames.
        const size_t expected = time > 0 ? CAudioProcessBase::kMaxTimeShiftFrames + 16 : 16;
        ASSERT_EQ(sink->received.size(), 1u) << time;
        EXPECT_EQ(sink->received[0].size(), expected) << time;
    }
}

} // namespace
} // namespace zyn
