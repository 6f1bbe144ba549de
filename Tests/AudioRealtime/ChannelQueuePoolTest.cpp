// A link's format change on the audio thread drops its channel queues and
// announces new ones; with the pools made beforehand it takes them from
// there. A reused channel queue must start as a new one would: empty, with
// the new channel's key, id and latency on every node, and without a use of
// a buffer its last channel still held.

#include "Audio/CAudioBufferQueue.h"
#include "Audio/CAudioProcessInput.h"
#include "Audio/COrvikContext.h"
#include "Tests/AudioRealtime/AllocationCounting.h"
#include "Tests/AudioRealtime/CHeapCounting.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zyn {
namespace {

struct ChannelSpec
{
    int32_t key;
    int32_t id;
    int32_t latency;
};

class ChannelQueuePoolTest : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(ctx->buffersInUse(), 0); }

    // A buffer of `frames` doubles counting up from `first`; the caller
    // holds its one use.
    OrvikBufferRef block(double first, int32_t frames)
    {
        const OrvikBufferRef buffer = ctx->allocDoubles(frames);
        for (int32_t i = 0; i < frames; ++i)
            ctx->data(buffer)[i] = first + i;
        return buffer;
    }

    // Queues a block on the channel, giving it the use.
    void push(CAudioChannelQueue* channel, double first, int32_t frames)
    {
        const OrvikBufferRef buffer = block(first, frames);
        ASSERT_TRUE(channel->push(buffer, frames));
    }

    // Every frame the channel holds, oldest first, read through the nodes a
    // consumer reads.
    std::vector<double> queued(CAudioChannelQueue* channel)
    {
        std::vector<double> frames;
        CAudioBufferNode* node = channel->head();
        for (int32_t n = channel->queuedCount(); n > 0; --n, node = node->next)
            for (int32_t i = 0; i < node->frames; ++i)
                frames.push_back(ctx->data(node->buffer)[i]);
        return frames;
    }

    // Counts both heaps around `work`.
    template <class Work>
    long heapCallsOf(Work&& work)
    {
        test::startCountingCHeap();
        test::startCounting();
        work();
        test::stopCounting();
        test::stopCountingCHeap();
        return test::countedNews() + test::countedDeletes() + test::countedCHeapAllocations() +
               test::countedCHeapFrees();
    }

    std::unique_ptr<COrvikContext> ctx = std::make_unique<COrvikContext>();
};

// Formats of one, three and two channels after one another, each dropped
// while its channels still hold buffers: the new channels start empty and
// carry their own key, id and latency on every node; the dropped ones'
// buffers are released; old keys are gone; new data reads back in order.
TEST_F(ChannelQueuePoolTest, FormatChangesReuseChannelQueuesCleanly)
{
    // Buffers made for the first blocks come from the context's own blocks;
    // those the test takes later are served by what went back.
    for (int32_t i = 0; i < 16; ++i)
        ctx->release(ctx->allocDoubles(8));
    CAudioBufferQueue queue(ctx.get(), 48000.0);
    queue.reserveChannels(4);
    ASSERT_EQ(queue.heldChannels(), 4);

    const std::vector<std::vector<ChannelSpec>> formats = {
        {{0, 0, 0}},
        {{2, 1, 64}, {0, 1, 64}, {5, 3, 64}},
        {{1, 7, 12}, {3, 0, 12}},
    };
    std::vector<ChannelSpec> previous;
    for (size_t f = 0; f < formats.size(); ++f) {
        SCOPED_TRACE(f);
        const std::vector<ChannelSpec>& format = formats[f];
        const int32_t inUse = ctx->buffersInUse();
        std::vector<CAudioChannelQueue*> channels;
        channels.reserve(format.size());
        EXPECT_EQ(heapCallsOf([&] {
                      queue.removeChannels();
                      for (const ChannelSpec& spec : format)
                          channels.push_back(queue.addChannel(spec.key, spec.id, spec.latency));
                  }),
                  0);
        // The dropped channels gave back every use they held.
        EXPECT_EQ(ctx->buffersInUse(), inUse - 2 * int32_t(previous.size()));
        EXPECT_EQ(queue.heldChannels(), 4);
        ASSERT_EQ(queue.channelCount(), int32_t(format.size()));
        for (const ChannelSpec& old : previous) {
            bool stays = false;
            for (const ChannelSpec& spec : format)
                stays = stays || spec.key == old.key;
            if (!stays) {
                EXPECT_EQ(queue.findChannel(old.key), nullptr) << old.key;
            }
        }
        for (size_t c = 0; c < format.size(); ++c) {
            CAudioChannelQueue* channel = channels[c];
            ASSERT_NE(channel, nullptr);
            EXPECT_EQ(queue.channel(int32_t(c)), channel);
            EXPECT_EQ(queue.findChannel(format[c].key), channel);
            EXPECT_TRUE(channel->isEmpty());
            EXPECT_EQ(channel->queuedFrames(), 0);
            // Every node a consumer may read names the new channel.
            CAudioBufferNode* node = channel->head();
            for (int32_t n = 0; n < CAudioChannelQueue::kNodes; ++n, node = node->next) {
                EXPECT_EQ(node->key, format[c].key);
                EXPECT_EQ(node->id, format[c].id);
                EXPECT_EQ(node->latency, format[c].latency);
                EXPECT_EQ(node->frames, 0);
                EXPECT_EQ(node->buffer, kOrvikNoBuffer);
            }
            // Two blocks per channel, left queued for the next change to drop.
            push(channel, 100.0 * double(c), 3);
            push(channel, 100.0 * double(c) + 3.0, 2);
            channel->consume(1);
            EXPECT_EQ(queued(channel),
                      (std::vector<double>{100.0 * c + 1, 100.0 * c + 2, 100.0 * c + 3, 100.0 * c + 4}));
        }
        previous = format;
    }
    queue.removeChannels();
}

// A full ring dropped at a format change: its reused queue takes a full
// ring's worth again, and refuses the one after.
TEST_F(ChannelQueuePoolTest, ReusedChannelQueueHasItsWholeRing)
{
    CAudioBufferQueue queue(ctx.get(), 48000.0);
    queue.reserveChannels(1);
    CAudioChannelQueue* channel = queue.addChannel(0, 0, 0);
    for (int32_t i = 0; i < CAudioChannelQueue::kMaxQueued; ++i)
        push(channel, double(i), 1);
    for (int32_t i = 0; i < 5; ++i)
        channel->consume(1);
    ASSERT_EQ(channel->queuedCount(), CAudioChannelQueue::kMaxQueued - 5);
    queue.removeChannels();
    EXPECT_EQ(ctx->buffersInUse(), 0);

    CAudioChannelQueue* again = queue.addChannel(4, 1, 0);
    ASSERT_EQ(again, channel);
    for (int32_t i = 0; i < CAudioChannelQueue::kMaxQueued; ++i)
        push(again, double(i), 1);
    const OrvikBufferRef extra = block(0.0, 1);
    EXPECT_FALSE(again->push(extra, 1));
    ctx->release(extra);
    std::vector<double> expected;
    for (int32_t i = 0; i < CAudioChannelQueue::kMaxQueued; ++i)
        expected.push_back(double(i));
    EXPECT_EQ(queued(again), expected);
}

// The epochs of one input: a producer changes format while the consumer
// still has the old one to read, again and again. With the spares made, no
// change takes from the heap; the consumer reads every frame in order, the
// old epoch to its end first, and each new epoch starts as a format change
// with its own channels.
TEST_F(ChannelQueuePoolTest, EpochsWhileTheConsumerStillReadsTouchNoHeap)
{
    for (int32_t i = 0; i < 16; ++i)
        ctx->release(ctx->allocDoubles(8));
    int32_t changes = 0;
    CAudioProcessInput input(ctx.get(), 0, 0.0, &changes, 48000.0);
    input.reserveQueues(3, 2);

    std::vector<double> read;
    long heapCalls = 0;
    for (int32_t round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const int32_t channels = 1 + round % 3;
        const double rate = round % 2 ? 44100.0 : 96000.0;
        heapCalls += heapCallsOf([&] {
            CAudioBufferQueue* writer = input.openQueue(rate);
            for (int32_t c = 0; c < channels; ++c)
                writer->addChannel(c, round, 0);
        });
        CAudioBufferQueue* writer = input.writer();
        ASSERT_EQ(writer->channelCount(), channels);
        EXPECT_EQ(writer->sampleRate(), rate);
        for (int32_t c = 0; c < channels; ++c)
            push(writer->channel(c), 10.0 * round + c, 2);
        if (input.queues.count() > 1) {
            // The older epoch's last frame comes first.
            ASSERT_EQ(input.readHeads(), 1);
            read.push_back(ctx->data(input.heads[0]->buffer)[0]);
            heapCalls += heapCallsOf([&] { input.consume(1); });
        }
        ASSERT_EQ(input.queues.count(), 1);
        EXPECT_EQ(input.readHeads(), -2) << "the new epoch shows as a format change";
        ASSERT_EQ(input.headCount, channels);
        for (int32_t c = 0; c < channels; ++c) {
            EXPECT_EQ(input.heads[c]->key, c);
            EXPECT_EQ(input.heads[c]->id, round);
            EXPECT_EQ(input.heads[c]->frames, 2);
        }
        read.push_back(ctx->data(input.heads[0]->buffer)[0]);
        // Half the block read: the epoch holds data at the next change.
        heapCalls += heapCallsOf([&] { input.consume(1); });
        EXPECT_EQ(input.readHeads(), 1);
    }
    read.push_back(ctx->data(input.heads[0]->buffer)[0]);
    EXPECT_EQ(heapCalls, 0);
    EXPECT_EQ(read, (std::vector<double>{0, 1, 10, 11, 20, 21, 30, 31, 40, 41, 50, 51}));
    // Two epochs live or spare: nothing more was made.
    EXPECT_EQ(input.queues.count() + input.spareQueues.count(), 2);

    // A reset while two epochs wait keeps the newest, emptied; the older one
    // joins the spares.
    input.openQueue(48000.0)->addChannel(0, 9, 0);
    push(input.writer()->channel(0), 90.0, 2);
    ASSERT_EQ(input.queues.count(), 2);
    input.reset();
    EXPECT_EQ(input.queues.count(), 1);
    EXPECT_EQ(input.queues.count() + input.spareQueues.count(), 2);
    EXPECT_EQ(input.reader()->channel(0)->head()->id, 9);
    EXPECT_TRUE(input.reader()->channel(0)->isEmpty());
    EXPECT_EQ(ctx->buffersInUse(), 0);
}

} // namespace
} // namespace zyn
