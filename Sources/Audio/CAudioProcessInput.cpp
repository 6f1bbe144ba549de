#include "Audio/CAudioProcessInput.h"

#include "Audio/CAudioInputDelay.h"

#include <bit>

namespace zyn {

CAudioProcessInput::CAudioProcessInput(COrvikContext* context, int32_t sourcePort, double timeDifference,
                                       int32_t* portCounter, double rate)
    : timeDifference(timeDifference), sourcePort(sourcePort), context(context), portCounter(portCounter)
{
    queues.add(new CAudioBufferQueue(context, rate));
}

CAudioProcessInput::~CAudioProcessInput() = default;

CAudioBufferQueue* CAudioProcessInput::openQueue(double rate)
{
    CAudioBufferQueue* newest = writer();
    if (!newest->holdsData()) {
        newest->removeChannels();
        newest->setSampleRate(rate);
        if (queues.count() == 1) {
            // The consumer may already have taken the old layout in.
            bias = 1;
            mask = -1;
        }
        return newest;
    }
    CAudioBufferQueue* spare = spareQueues.takeAt(spareQueues.count() - 1);
    if (spare)
        spare->setSampleRate(rate);
    else
        spare = new CAudioBufferQueue(context, rate);
    return queues.add(spare);
}

void CAudioProcessInput::reserveQueues(int32_t channels, int32_t epochs)
{
    while (queues.count() + spareQueues.count() < epochs)
        spareQueues.add(new CAudioBufferQueue(context, writer()->sampleRate()));
    const int32_t held = queues.count() + spareQueues.count();
    queues.reserve(held);
    spareQueues.reserve(held);
    for (CAudioBufferQueue* queue : queues)
        queue->reserveChannels(channels);
    for (CAudioBufferQueue* queue : spareQueues)
        queue->reserveChannels(channels);
}

void CAudioProcessInput::recycle(CAudioBufferQueue* queue)
{
    queue->removeChannels();
    spareQueues.add(queue);
}

int32_t CAudioProcessInput::readHeads()
{
    CAudioBufferQueue* queue = reader();
    const int32_t count = queue->channelCount();
    uint32_t live = queue->liveChannels();
    if (queue != headsQueue || queue->layout() != headsLayout || count != headCount) {
        const int32_t before = headCount;
        headCount = count;
        for (int32_t i = 0; i < headCount; ++i)
            heads[i] = queue->channel(i)->head();
        // Entries past the count were cleared when it last shrank.
        for (int32_t i = headCount; i < before; ++i)
            heads[i] = nullptr;
        headsQueue = queue;
        headsLayout = queue->layout();
    } else {
        // Only a ring that holds data moves its head. An empty ring's entry
        // may still name the place its last buffer left, which reads as
        // empty just as its head does.
        for (; live; live &= live - 1) {
            const int32_t i = std::countr_zero(live);
            heads[i] = queue->channel(i)->head();
        }
    }
    const int32_t frames = queue->liveChannels() & 1 ? heads[0]->frames : 0;
    available = (frames - bias) ^ mask;
    return available;
}

bool CAudioProcessInput::consume(int32_t n)
{
    CAudioBufferQueue* queue = reader();
    bool drained = true;
    bool newEpoch = false;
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
    if (drained && queues.count() > 1) {
        // Whatever the old epoch still holds in other channels goes with it.
        recycle(queues.takeAt(0));
        newEpoch = true;
        drained = false;
    }
    if (newEpoch) {
        bias = 1;
        mask = -1;
    } else {
        bias = 0;
        mask = 0;
    }
    return drained;
}

void CAudioProcessInput::reset()
{
    if (queues.count() > 1) {
        while (queues.count() > 1)
            recycle(queues.takeAt(0));
        bias = 1;
        mask = -1;
    }
    reader()->empty();
}

int64_t CAudioProcessInput::queuedFrames(int32_t key) const
{
    int64_t frames = 0;
    for (CAudioBufferQueue* queue : queues)
        if (CAudioChannelQueue* channel = queue->findChannel(key))
            frames += channel->queuedFrames();
    return frames;
}

OrvikBufferRef* CAudioProcessInput::timeShiftTable()
{
    if (!timeShift) {
        timeShift = std::make_unique<OrvikBufferRef[]>(kMaxChannels);
        for (int32_t i = 0; i < kMaxChannels; ++i)
            timeShift[i] = kOrvikNoBuffer;
    }
    return timeShift.get();
}

} // namespace zyn
