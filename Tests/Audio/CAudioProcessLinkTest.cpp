#include "Tests/Audio/CAudioProcessTestSupport.h"

#include "Audio/CAudioBufferQueue.h"
#include "Core/CError.h"

#include <functional>
#include <tuple>

namespace zyn {
namespace {

using test::CTestContainer;
using test::CTestPass;
using test::CTestSink;
using test::CTestSource;
using LinkTest = test::ProcessFixture;

std::string errorText(CError* error)
{
    CString text;
    CError::takeText(error, text, false);
    text.narrow();
    std::string line = text.chars();
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

TEST_F(LinkTest, FreshInputWaitsForDataThenReportsAFormatChange)
{
    auto* source = make<CTestSource>("src");
    auto* sink = make<CTestSink>("sink");
    source->declareOutputs(2, 0, 0, 0, 48000.0);
    link(source, sink);

    const CAudioProcessInput* input = sink->port(0)->inputs[0];
    EXPECT_EQ(input->bias, 1);
    EXPECT_EQ(input->mask, -1);
    EXPECT_EQ(input->reader()->channelCount(), 2);
    // An active input without data makes the process wait.
    EXPECT_EQ(sink->prepareRun(), 0);
    EXPECT_EQ(sink->runnableLength(), CAudioProcessBase::kNotRunnable);

    source->emitConstant(64, 0.5);
    sink->process();
    EXPECT_EQ(sink->formatChangesSeen, 1);
    EXPECT_EQ(sink->sampleRate(), 48000.0);
    EXPECT_EQ(sink->port(0)->channelCount, 2);
    ASSERT_EQ(sink->received.size(), 2u);
    EXPECT_EQ(sink->received[1], std::vector<double>(64, 0.5));
    // The second block is no format change.
    source->emitConstant(32, 0.25);
    sink->process();
    EXPECT_EQ(sink->formatChangesSeen, 1);
    EXPECT_EQ(sink->blockLengths, (std::vector<int32_t>{64, 32}));
    EXPECT_NEAR(sink->processTime(), 96 / 48000.0, 1e-15);
}

TEST_F(LinkTest, RemovedLinkIsDrainedThenDroppedWithItsPort)
{
    auto* a = make<CTestSource>("a");
    auto* b = make<CTestSource>("b");
    auto* sink = make<CTestSink>("sink");
    a->declareOutputs(1);
    b->declareOutputs(1, 0, 0, 7);
    link(a, sink);
    link(b, sink, 3);
    a->emitConstant(16, 1.0);
    b->emitConstant(16, 2.0);
    sink->process();
    ASSERT_EQ(sink->portCount(), 2);

    // b's link goes while it still has data queued: the sink keeps running on
    // it, then drops the input and the idle port 3; port 0 loses its input
    // too and stays.
    b->emitConstant(8, 3.0);
    b->removeLink(sink, 3, 0);
    EXPECT_EQ(b->outputLinks().count(), 0);
    CAudioProcessPort* port3 = sink->findPort(3);
    ASSERT_NE(port3, nullptr);
    ASSERT_EQ(port3->inputs.count(), 1);
    EXPECT_EQ(port3->inputs[0]->active, 0);
    a->emitConstant(8, 1.0);
    sink->process();
    EXPECT_EQ(sink->blocks, 2);
    EXPECT_NE(sink->findPort(3), nullptr);

    a->emitConstant(8, 1.0);
    sink->process();
    EXPECT_EQ(sink->findPort(3), nullptr);
    a->removeLink(sink, 0, 0);
    sink->prepareRun();
    sink->prepareRun();
    ASSERT_NE(sink->findPort(0), nullptr);
    EXPECT_EQ(sink->findPort(0)->inputs.count(), 1); // drained, waits for the next format update
    EXPECT_EQ(sink->prepareRun(), 0);
}

TEST_F(LinkTest, RemovingLinksKeepsTheOrderOfTheOthers)
{
    auto* source = make<CTestSource>("src");
    auto* s1 = make<CTestSink>("s1");
    auto* s2 = make<CTestSink>("s2");
    source->declareOutputs(1);
    link(source, s1);
    link(source, s2);
    link(source, s1, 1);
    CAudioBufferQueue* third = source->outputLinks().queue(2);
    source->removeLink(s2, 5, 0); // no such link: nothing changes
    EXPECT_EQ(source->outputLinks().count(), 3);
    source->removeLink(s2, 0, 0);
    ASSERT_EQ(source->outputLinks().count(), 2);
    EXPECT_EQ(source->outputLinks().link(1).destinationPort, 1);
    EXPECT_EQ(source->outputLinks().queue(1), third);
    EXPECT_EQ(source->outputLinks().queue(2), nullptr);
}

TEST_F(LinkTest, LinkFromAnotherTimeCountsATimeShift)
{
    auto* early = make<CTestSource>("early");
    auto* late = make<CTestSource>("late");
    auto* sink = make<CTestSink>("sink");
    early->declareOutputs(1);
    late->declareOutputs(1);
    late->setProcessTime(0.01);
    link(early, sink);
    EXPECT_EQ(sink->inputPorts().timeShiftChanges(), 0);
    link(late, sink);
    EXPECT_EQ(sink->inputPorts().timeShiftChanges(), 1);
    EXPECT_DOUBLE_EQ(sink->port(0)->inputs[1]->timeDifference, 0.01);
}

TEST_F(LinkTest, ContainerPassesPortZeroThroughUntilItHasAnOutputSource)
{
    auto* source = make<CTestSource>("src");
    auto* box = make<CTestContainer>("box");
    auto* inner = make<CTestPass>("box.inner");
    auto* sink = make<CTestSink>("sink");
    source->declareOutputs(1);
    inner->declareOutputs(1);
    link(source, box);
    link(box, sink);
    // Without an inner producer the container forwards its port 0.
    ASSERT_EQ(box->port(0)->forwardCount, 1);
    EXPECT_EQ(box->port(0)->forwards[0].consumer, sink);
    source->emitConstant(4, 0.5);
    box->process();
    sink->process();
    ASSERT_EQ(sink->received.size(), 1u);
    EXPECT_EQ(sink->received[0], std::vector<double>(4, 0.5));

    // The first output source replaces the pass-through with its own link.
    CError* error = box->addOutputSource(inner);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(box->port(0)->forwardCount, 0);
    ASSERT_EQ(inner->outputLinks().count(), 1);
    EXPECT_EQ(inner->outputLinks().link(0).destination, sink);
    ASSERT_EQ(sink->port(0)->inputs.count(), 2);
    EXPECT_EQ(sink->port(0)->inputs[0]->active, 0);
    inner->setProcessTime(source->processTime());
    link(source, inner);
    source->emitConstant(4, 0.75);
    inner->process();
    sink->process();
    EXPECT_EQ(sink->received[0].size(), 8u);
    EXPECT_EQ(sink->received[0].back(), 0.75);
    EXPECT_EQ(sink->port(0)->inputs.count(), 1); // the drained pass-through input is gone

    // Withdrawing the last source brings the pass-through back.
    box->removeOutputSource(inner);
    EXPECT_EQ(inner->outputLinks().count(), 0);
    EXPECT_EQ(box->port(0)->forwardCount, 1);
    EXPECT_EQ(box->outputLinks().sourceCount(), 0);
}

TEST_F(LinkTest, ResetKeepsOnlyTheNewestEpochEmptied)
{
    auto* source = make<CTestSource>("src");
    auto* sink = make<CTestSink>("sink");
    source->declareOutputs(1);
    link(source, sink);
    source->emitConstant(16, 1.0);
    sink->process();
    source->emitConstant(16, 1.0);
    source->openOutputQueues();
    source->emitConstant(16, 2.0);
    CAudioProcessInput* input = sink->port(0)->inputs[0];
    ASSERT_EQ(input->queues.count(), 2);
    const int32_t held = ctx->buffersInUse();
    EXPECT_EQ(held, 2);

    sink->reset();
    EXPECT_EQ(input->queues.count(), 1);
    EXPECT_FALSE(input->reader()->holdsData());
    EXPECT_EQ(ctx->buffersInUse(), 0);
    // The dropped epoch makes the next block a format change.
    source->emitConstant(8, 3.0);
    EXPECT_EQ(input->readHeads(), -8);
    sink->process();
    EXPECT_EQ(sink->received[0].back(), 3.0);
}

TEST_F(LinkTest, FullTablesAreRefused)
{
    auto* source = make<CTestSource>("src");
    auto* sink = make<CTestSink>("sink");
    for (int32_t c = 0; c < CAudioProcessBase::kMaxOutputChannels; ++c)
        EXPECT_TRUE(source->addOutputChannel(c, 0, 0));
    EXPECT_FALSE(source->addOutputChannel(99, 0, 0));
    EXPECT_FALSE(sink->addOutputChannel(-1, 0, 0));
    EXPECT_FALSE(sink->addOutputChannel(3, 0, 0) && sink->addOutputChannel(3, 0, 0));

    for (int32_t i = 0; i < CAudioProcessBase::kMaxLinks; ++i)
        link(source, sink, i);
    EXPECT_EQ(errorText(source->addLink(sink, 99, 0)),
              "Audio process 'src' has too many outgoing links (at most 16).");
    EXPECT_EQ(source->outputLinks().count(), CAudioProcessBase::kMaxLinks);
    EXPECT_EQ(sink->findPort(99), nullptr);
    EXPECT_EQ(errorText(source->addLink(sink, -1, 0)), "Invalid link of audio process 'src'.");

    auto* box = make<CTestContainer>("box");
    for (int32_t i = 0; i < CAudioProcessPort::kMaxForwards; ++i) {
        CError* error = box->addInputForward(0, sink, 100 + i);
        EXPECT_EQ(error, nullptr);
    }
    EXPECT_EQ(errorText(box->addInputForward(0, sink, 500)),
              "An input port of audio process 'box' is forwarded too often (at most 64).");
    EXPECT_EQ(sink->findPort(500), nullptr);
}

// Channel numbers are looked up by index, other keys by search: both find
// exactly the channels the queue has, also after its channels were dropped.
TEST_F(LinkTest, ChannelQueuesAreFoundByTheirKey)
{
    CAudioBufferQueue queue(ctx.get(), 48000.0);
    const int32_t keys[] = {0, 5, 63, 64, 1000};
    for (int32_t key : keys)
        ASSERT_NE(queue.addChannel(key, 0, 0), nullptr) << key;
    EXPECT_EQ(queue.addChannel(5, 1, 0), nullptr);
    for (int32_t i = 0; i < 5; ++i) {
        ASSERT_NE(queue.findChannel(keys[i]), nullptr) << keys[i];
        EXPECT_EQ(queue.findChannel(keys[i]), queue.channel(i)) << keys[i];
    }
    for (int32_t key : {1, 62, 65, 999, -1, -4096})
        EXPECT_EQ(queue.findChannel(key), nullptr) << key;
    queue.removeChannels();
    for (int32_t key : keys)
        EXPECT_EQ(queue.findChannel(key), nullptr) << key;
    CAudioChannelQueue* again = queue.addChannel(63, 2, 0);
    EXPECT_EQ(queue.findChannel(63), again);
    EXPECT_EQ(queue.findChannel(0), nullptr);
}

// A reader walks only the channels whose rings hold a buffer: the set must
// follow every way a ring gains its first buffer or loses its last one, and
// a ring dropped into the pool must not mark its old place when reused.
TEST_F(LinkTest, FilledChannelSetFollowsEveryRingChange)
{
    CAudioBufferQueue queue(ctx.get(), 48000.0);
    for (int32_t key : {0, 1, 2})
        ASSERT_NE(queue.addChannel(key, 0, 0), nullptr);
    auto buffer = [&]() { return ctx->allocDoubles(8); };
    const struct
    {
        const char* step;
        std::function<void()> change;
        uint32_t filled;
    } steps[] = {
        {"nothing queued", [] {}, 0u},
        {"push on 2", [&] { queue.channel(2)->push(buffer(), 8); }, 4u},
        {"push in front on 1", [&] { queue.channel(1)->pushFront(buffer(), 8); }, 6u},
        {"part of 2 read", [&] { queue.channel(2)->consume(3); }, 6u},
        {"rest of 2 read", [&] { queue.channel(2)->consume(5); }, 2u},
        {"1 popped", [&] { queue.channel(1)->pop(); }, 0u},
        {"pop on empty 1", [&] { queue.channel(1)->pop(); }, 0u},
        {"two on 0", [&] { queue.channel(0)->push(buffer(), 8), queue.channel(0)->push(buffer(), 8); }, 1u},
        {"one of them popped", [&] { queue.channel(0)->pop(); }, 1u},
        {"refused push on 1", [&] { EXPECT_FALSE(queue.channel(1)->push(kOrvikNoBuffer, 0)); }, 1u},
        {"all emptied", [&] { queue.channel(2)->push(buffer(), 8), queue.empty(); }, 0u},
        {"pushes, then channels dropped", [&] { queue.channel(1)->push(buffer(), 8), queue.removeChannels(); }, 0u},
        {"pooled ring back at 0, filled", [&] { queue.addChannel(7, 0, 0)->push(buffer(), 8); }, 1u},
    };
    for (const auto& step : steps) {
        step.change();
        EXPECT_EQ(queue.liveChannels(), step.filled) << step.step;
        EXPECT_EQ(queue.holdsData(), step.filled != 0) << step.step;
    }
    queue.empty();
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

// Publishing with the caller's use handed on leaves every use count where
// publishing and then giving that use back does: for no link, one, two, and
// a link whose ring is full.
TEST_F(LinkTest, PublishingTakingTheCallersUseCountsAsPublishThenRelease)
{
    auto* source = make<CTestSource>("src");
    source->declareOutputs(1);
    auto publishBoth = [&](OrvikBufferRef buffer) {
        source->publishTakingBuffer(0, buffer, 4);
        return ctx->useCount(buffer);
    };
    const OrvikBufferRef alone = ctx->allocDoubles(4);
    EXPECT_EQ(publishBoth(alone), 0) << "no link";
    EXPECT_EQ(ctx->buffersInUse(), 0);

    auto* a = make<CTestSink>("a");
    auto* b = make<CTestSink>("b");
    link(source, a);
    const OrvikBufferRef one = ctx->allocDoubles(4);
    EXPECT_EQ(publishBoth(one), 1) << "one link";
    // The only link's ring is full: it refuses the block and the caller's
    // use goes back, whether the caller hands it on or keeps it.
    while (!a->port(0)->inputs[0]->reader()->channel(0)->isFull())
        source->emitConstant(4, 1.0);
    const int32_t refusedBefore = source->refusedBuffers();
    const OrvikBufferRef refused = ctx->allocDoubles(4);
    EXPECT_EQ(publishBoth(refused), 0) << "the only link full, taking";
    const OrvikBufferRef kept = ctx->allocDoubles(4);
    EXPECT_FALSE(source->publishBuffer(0, kept, 4));
    EXPECT_EQ(ctx->useCount(kept), 1) << "the only link full, keeping";
    ctx->release(kept);
    EXPECT_EQ(source->refusedBuffers(), refusedBefore + 2);
    a->process();
    link(source, b);
    const OrvikBufferRef two = ctx->allocDoubles(4);
    EXPECT_EQ(publishBoth(two), 2) << "two links";
    // One ring fills up while the other is read: the full one refuses, the
    // other takes the buffer, whichever of the two comes first.
    for (auto [full, read, label] : {std::tuple{b, a, "second"}, std::tuple{a, b, "first"}}) {
        while (!full->port(0)->inputs[0]->reader()->channel(0)->isFull()) {
            source->emitConstant(4, 1.0);
            read->process();
        }
        read->process();
        const int32_t refusedBefore = source->refusedBuffers();
        const OrvikBufferRef late = ctx->allocDoubles(4);
        EXPECT_EQ(publishBoth(late), 1) << label << " link full";
        EXPECT_EQ(source->refusedBuffers(), refusedBefore + 1);
        full->process();
        read->process();
    }
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

TEST_F(LinkTest, FullRingRefusesInsteadOfOverwriting)
{
    auto* source = make<CTestSource>("src");
    auto* sink = make<CTestSink>("sink");
    source->declareOutputs(1);
    link(source, sink);
    for (int32_t i = 0; i < 20; ++i)
        source->emitConstant(2, double(i));
    EXPECT_EQ(source->refusedBuffers(), 5);
    EXPECT_EQ(ctx->buffersInUse(), 15);
    sink->process();
    ASSERT_EQ(sink->received.size(), 1u);
    ASSERT_EQ(sink->received[0].size(), 30u);
    EXPECT_EQ(sink->received[0][28], 14.0);
}

TEST_F(LinkTest, DisconnectDeactivatesEverythingDownstream)
{
    auto* source = make<CTestSource>("src");
    auto* box = make<CTestContainer>("box");
    auto* s1 = make<CTestSink>("s1");
    auto* s2 = make<CTestSink>("s2");
    source->declareOutputs(1);
    link(source, box);
    link(box, s1);
    link(box, s2);
    source->emitConstant(8, 1.0);
    box->process();
    box->disconnect();
    EXPECT_EQ(box->outputLinks().count(), 0);
    EXPECT_EQ(box->port(0)->forwardCount, 0);
    EXPECT_EQ(s1->port(0)->inputs[0]->active, 0);
    // Already forwarded audio still reaches the consumers.
    s2->process();
    EXPECT_EQ(s2->received[0], std::vector<double>(8, 1.0));
}

} // namespace
} // namespace zyn
