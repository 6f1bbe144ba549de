#pragma once

#include "Audio/CAudioBufferQueue.h"
#include "Audio/OrvikBufferRef.h"
#include "Core/CPtrArray.h"

#include <bit>
#include <cstdint>
#include <memory>

namespace zyn {

class CAudioInputDelay;
class CAudioProcessInputPorts;
class COrvikContext;

// The end of one link inside a port of its consumer: the link's format epochs
// (the consumer reads the oldest, the producer fills the newest) and what the
// consumer's block preparation found in them. An input outlives its link
// until its queued audio has been read.
class CAudioProcessInput
{
public:
    static constexpr int32_t kMaxChannels = CAudioBufferQueue::kMaxChannels;
    // Channel numbers of one source port.
    static constexpr int32_t kDelayChannels = 16;

    // One empty epoch at `rate`, announced as a format change so that the
    // consumer takes its layout in with the first data.
    CAudioProcessInput(COrvikContext* context, int32_t sourcePort, double timeDifference, int32_t* portCounter,
                       double rate);
    // Out of line: the delays are only declared here.
    ~CAudioProcessInput();
    CAudioProcessInput(const CAudioProcessInput&) = delete;
    CAudioProcessInput& operator=(const CAudioProcessInput&) = delete;

    CAudioBufferQueue* reader() const { return queues[0]; }
    CAudioBufferQueue* writer() const { return queues[queues.count() - 1]; }

    // The epoch a producer writes a new format into: the newest one when it
    // holds nothing (its channels dropped, restamped), else another one,
    // taken from the spare epochs when there is one.
    CAudioBufferQueue* openQueue(double rate);
    // Makes room before blocks run: `epochs` epochs in use or spare, each
    // with channel queues for `channels` channels, so that format changes
    // within that take nothing from the heap.
    void reserveQueues(int32_t channels, int32_t epochs);
    // Points the head entries at the reader's heads and gives the
    // availability: frames of the first channel's head, negated when the
    // epoch is new to the consumer, 0 without data.
    int32_t readHeads();
    // Takes n frames from every channel of the reader; an epoch read to its
    // end gives way to the next one, which the consumer then sees as a
    // format change. True when the input holds nothing more to read.
    bool consume(int32_t n);
    // consume for a block as long as the first channel's head buffer (which
    // holds data): every channel that holds data gives up its head buffer.
    bool consumeHeads();
    // Keeps only the newest epoch, emptied.
    void reset();
    // An input whose reader epoch is read to its end while a newer one waits
    // gives way to the newer one; true when it did.
    bool advanceEpoch()
    {
        if (queues.count() < 2 || (reader()->liveChannels() & 1 && !reader()->channel(0)->isEmpty()))
            return false;
        nextEpoch();
        return true;
    }
    // Frames queued for a channel key over every epoch.
    int64_t queuedFrames(int32_t key) const;
    // The lead-in buffers that a time shift put ahead of the channels, by
    // channel position; made on first use.
    OrvikBufferRef* timeShiftTable();
    void dropTimeShift() { timeShift.reset(); }

    // What every block reads comes first, together with the first head
    // entries.
    uint8_t active = 1;
    int32_t bias = 1;
    int32_t mask = -1;
    int32_t headCount = 0;
    int32_t available = 0;
    // readHeads' own: the epoch and its layout the head entries were last
    // read from in full.
    uint32_t headsLayout = 0;
    const CAudioBufferQueue* headsQueue = nullptr;
    CPtrArray<CAudioBufferQueue> queues;
    CAudioBufferNode* heads[kMaxChannels] = {};
    double timeDifference;
    std::unique_ptr<OrvikBufferRef[]> timeShift;
    int32_t sourcePort;
    COrvikContext* context;
    // Epochs read to their end, emptied, for the next format.
    CPtrArray<CAudioBufferQueue> spareQueues;
    int32_t newChannelCount = 0;
    double newSampleRate = 44100.0;
    int32_t* portCounter;
    // A container's forward input whose consumer reads `alias` (the
    // container's own input) in its place, and the container's ports that
    // set it up; on the consumer side.
    CAudioProcessInput* alias = nullptr;
    CAudioProcessInputPorts* aliasHost = nullptr;
    // Read by an inner consumer in place of the container: that consumer
    // stops at the end of an epoch, the container moves it on.
    uint8_t shared = 0;
    // Latency-alignment delays by channel number.
    std::unique_ptr<CAudioInputDelay> delays[kDelayChannels];

private:
    // An epoch done with goes to the spares, its channel queues to its own
    // pool.
    void recycle(CAudioBufferQueue* queue);
    // readHeads for an epoch or layout the head entries do not follow yet.
    int32_t readAllHeads();
    int32_t takeAvailable(const CAudioBufferQueue* queue)
    {
        const int32_t frames = queue->liveChannels() & 1 ? heads[0]->frames : 0;
        available = (frames - bias) ^ mask;
        return available;
    }
    // consume's end for an epoch read to its end while a newer one waits.
    bool nextEpoch();
};

// Inline: every process reads and consumes each of its inputs once per
// block.
inline int32_t CAudioProcessInput::readHeads()
{
    CAudioBufferQueue* queue = reader();
    if (queue != headsQueue || queue->layout() != headsLayout || queue->channelCount() != headCount)
        return readAllHeads();
    // Only a ring that holds data moves its head. An empty ring's entry may
    // still name the place its last buffer left, which reads as empty just
    // as its head does.
    for (uint32_t live = queue->liveChannels(); live; live &= live - 1) {
        const int32_t i = std::countr_zero(live);
        heads[i] = queue->channel(i)->head();
    }
    return takeAvailable(queue);
}

inline __attribute__((always_inline)) bool CAudioProcessInput::consume(int32_t n)
{
    CAudioBufferQueue* queue = reader();
    bool drained = true;
    const uint32_t live = queue->liveChannels();
    if (live & 1) {
        CAudioChannelQueue* first = queue->channel(0);
        if (n > first->head()->frames)
            n = first->head()->frames;
        const bool left = first->consume(n);
        // Every channel of a link moves in step with the first one; a
        // channel its producer leaves unpublished stays empty.
        for (uint32_t others = live & ~uint32_t(1); others; others &= others - 1) {
            CAudioChannelQueue* other = queue->channel(std::countr_zero(others));
            if (left)
                other->pop();
            else
                other->consume(n);
        }
        drained = first->isEmpty();
    }
    if (drained && queues.count() > 1 && !shared)
        return nextEpoch();
    bias = 0;
    mask = 0;
    return drained;
}

inline bool CAudioProcessInput::consumeHeads()
{
    CAudioBufferQueue* queue = reader();
    for (uint32_t live = queue->liveChannels(); live; live &= live - 1)
        queue->channel(std::countr_zero(live))->pop();
    const bool drained = queue->channel(0)->isEmpty();
    if (drained && queues.count() > 1 && !shared)
        return nextEpoch();
    bias = 0;
    mask = 0;
    return drained;
}

} // namespace zyn
