/*
 * Manages the format epochs of one link. The producer fills the newest queue and the consumer
 * reads the oldest; a queue read to its end is emptied into a spare list, from which openQueue
 * takes it again. The pair bias and mask marks an epoch as new to the consumer: with 1 and -1, 256
 * frames read as (256 - 1) ^ -1 = -256, and with 0 and 0 as 256.
 */
#include "Audio/CAudioProcessInput.h"

#include "Audio/CAudioInputDelay.h"

#include <bit>

namespace zyn {

CAudioProcessInput::CAudioProcessInput(COrvikContext* context, int32_t sourcePort, double timeDifference,
                                       int32_t* portCounter, double rate)
    : timeDifference(timeDifference), sourcePort(sourcePort), context(context), portCounter(portCounter)
{
    // reader() and writer() index the list unchecked, so at least one epoch must exist at all
    // times.
    queues.add(new CAudioBufferQueue(context, rate));
}

CAudioProcessInput::~CAudioProcessInput() = default;

CAudioBufferQueue* CAudioProcessInput::openQueue(double rate)
{
    CAudioBufferQueue* newest = writer();
    if (!newest->holdsData()) {
        newest->removeChannels();
        newest->setSampleRate(rate);
        // With older epochs still queued the mark is not needed here: nextEpoch sets it when the
        // consumer gets this far.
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
    // Both lists get room for every queue, since any of them may move between the two while blocks
    // run.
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

int32_t CAudioProcessInput::readAllHeads()
{
    CAudioBufferQueue* queue = reader();
    const int32_t before = headCount;
    headCount = queue->channelCount();
    for (int32_t i = 0; i < headCount; ++i)
        heads[i] = queue->channel(i)->head();
    // Entries past the count were cleared when it last shrank.
    for (int32_t i = headCount; i < before; ++i)
        heads[i] = nullptr;
    headsQueue = queue;
    headsLayout = queue->layout();
    return takeAvailable(queue);
}

// Needs a second epoch in the list, or reader() would have nothing left to return. The result is
// false because the input is not drained: the newer epoch is still to be read.
bool CAudioProcessInput::nextEpoch()
{
    // Whatever the old epoch still holds in other channels goes with it.
    recycle(queues.takeAt(0));
    bias = 1;
    mask = -1;
    return false;
}

void CAudioProcessInput::reset()
{
    // A lone epoch keeps its bias and mask, as the consumer's view of its format has not changed.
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
    // Looks the channel up by key in each epoch, because its position may differ between formats.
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
