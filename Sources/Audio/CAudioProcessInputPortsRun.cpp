/*
 * Moves one block at a time from the input ports of a process to the queues that read them.
 * Changed inputs and time limits shorten m_runnableLength; fillChannelSlots then points each port
 * channel at a single buffer, summing where several sources meet, and publish pushes those buffers
 * on and consumes the inputs. All of these steps share that one length, so it must be final before
 * the slots are filled. startHop lets a lone inner reader take the outer input directly, and
 * publish leaves the block to it until dropHop.
 */
#include "Audio/CAudioProcessInputPorts.h"

#include "Audio/CAudioProcessBase.h"

#include "Audio/CAudioRound.h"
#include "Audio/COrvikContext.h"
#include "Audio/OrvikPrimitives.h"

#include <bit>

namespace zyn {

bool CAudioProcessInputPorts::scanChangedInput(CAudioProcessInput* input, int32_t a)
{
    // A negative a is a frame count with its sign flipped: -256 stands for 256 available frames in
    // a format that is noted here as new. A runnable length of 512 is then cut to 256.
    if (a < 0) {
        const CAudioBufferQueue* reader = input->reader();
        input->newChannelCount = reader->channelCount();
        input->newSampleRate = reader->sampleRate();
        ++m_inputChanges;
        ++*input->portCounter;
        input->available = -a;
        if (-a < m_runnableLength)
            m_runnableLength = -a;
    } else {
        if (input->active)
            return false;
        // A removed link that has run empty: the format update drops it.
        ++m_inputChanges;
        ++*input->portCounter;
    }
    return true;
}

void CAudioProcessInputPorts::cutRun(double seconds)
{
    const int32_t frames = CAudioRound::toInt32(seconds * m_sampleRate);
    // The inner reader of a hop takes everything queued at once; a cut
    // within that must reach it, so the container passes this block on
    // itself.
    if (m_hopOuter && frames < hopFrames())
        dropHop();
    // At least one frame is left, even for a zero or negative time. At 48000 Hz, 0.01 seconds
    // gives 480 frames, which shortens a run of 512 and leaves one of 256 as it is.
    if (frames < 2)
        m_runnableLength = 1;
    else if (frames < m_runnableLength)
        m_runnableLength = frames;
}

void CAudioProcessInputPorts::fillChannelSlots(bool weighted)
{
    for (CAudioProcessPort* port : m_ports) {
        // The source entries form one flat list grouped by channel: with source counts 1 and 3,
        // channel 0 uses entry 0 and channel 1 uses entries 1 to 3.
        CAudioBufferNode** const* sources = port->sourceEntries.data();
        for (int32_t k = 0; k < port->channelCount; ++k) {
            CAudioProcessPort::SChannel& channel = port->channels[k];
            if (channel.sources == 1) {
                port->slots[k] = *sources[0];
            } else {
                // A sum not handed on by the last block is given back first.
                if (channel.buffer != kOrvikNoBuffer)
                    m_context->release(channel.buffer);
                channel.buffer = sumSources(sources, channel.sources, weighted);
                port->slots[k] = &channel;
            }
            sources += channel.sources;
        }
    }
}

// Adds at most four buffers at a time. Five sources take an add4 over the first four, then an add2
// over that partial sum and the fifth. The caller receives one reference to the result and has to
// release it.
OrvikBufferRef CAudioProcessInputPorts::sumSources(CAudioBufferNode** const* sources, int32_t count, bool weighted)
{
    const int32_t n = m_runnableLength;
    OrvikBufferRef pending[3] = {kOrvikNoBuffer, kOrvikNoBuffer, kOrvikNoBuffer};
    int32_t m = 0;
    OrvikBufferRef partial = kOrvikNoBuffer;
    auto takeFresh = [&]() { return m_context->allocDoubles(n); };
    auto dropPartial = [&]() {
        if (partial != kOrvikNoBuffer)
            m_context->release(partial);
        partial = kOrvikNoBuffer;
    };
    for (int32_t j = 0; j < count; ++j) {
        const OrvikBufferRef buffer = (*sources[j])->buffer;
        if (m < 3) {
            pending[m++] = buffer;
            continue;
        }
        const OrvikBufferRef fresh = takeFresh();
        // The previous partial sum may be among the buffers read here, so it is released only
        // after the submit.
        m_context->submit(Orvik_add4, n, 0.0, fresh, pending[0], pending[1], pending[2], buffer);
        dropPartial();
        partial = fresh;
        pending[0] = fresh;
        m = 1;
    }
    // The mean is scaled in the last operation: three sources are added and multiplied by 1/3 in
    // one add3mul, while four need a mulc by 0.25 after their add4.
    if (weighted) {
        static const OrvikPrimitiveDesc* const kScaled[] = {&Orvik_mulc, &Orvik_add2mul, &Orvik_add3mul};
        const OrvikBufferRef fresh = takeFresh();
        m_context->submit(*kScaled[m - 1], n, 1.0 / count, fresh, pending[0], m > 1 ? pending[1] : kOrvikNoBuffer,
                          m > 2 ? pending[2] : kOrvikNoBuffer);
        dropPartial();
        return fresh;
    }
    // A partial sum already carries the reference from its allocation; a lone source buffer does
    // not, so one is added for the caller.
    if (m == 1) {
        if (pending[0] != partial)
            m_context->addRef(pending[0]);
        return pending[0];
    }
    const OrvikBufferRef fresh = takeFresh();
    if (m == 2)
        m_context->submit(Orvik_add2, n, 0.0, fresh, pending[0], pending[1]);
    else
        m_context->submit(Orvik_add3, n, 0.0, fresh, pending[0], pending[1], pending[2]);
    dropPartial();
    return fresh;
}

void CAudioProcessInputPorts::pushPortBlock(CAudioBufferQueue* queue, const CAudioProcessPort& port, uint32_t channels)
{
    if (!queue)
        return;
    // A port with 3 channels cuts a mask of all ones to 7, which visits channels 0, 1 and 2.
    // Shifting by 32 or more would be undefined, hence the test.
    if (port.channelCount < 32)
        channels &= (uint32_t(1) << port.channelCount) - 1;
    for (; channels; channels &= channels - 1) {
        const int32_t k = std::countr_zero(channels);
        const CAudioChannelDesc* slot = port.slots[k];
        CAudioChannelQueue* channel = queue->channel(k);
        if (!slot || slot->buffer == kOrvikNoBuffer || !channel)
            continue;
        // The reference for the queue is taken before the push and given back when the push is
        // refused.
        m_context->addRef(slot->buffer);
        if (!channel->push(slot->buffer, m_runnableLength)) {
            m_context->release(slot->buffer);
            ++m_refusedBuffers;
        }
    }
}

bool CAudioProcessInputPorts::publish()
{
    const int32_t n = m_runnableLength;
    bool drained = true;
    if (m_fastPath) {
        // The inner reader takes the block straight from the input; the
        // loop goes on only for a new epoch (settleHop).
        if (m_hopOuter)
            return false;
        // Buffers go out before the inputs are consumed, because a slot may point straight at a
        // node in an input's queue. An entry with a sole input sends only the channels that
        // input's reader reports as live.
        for (const ForwardEntry& entry : m_flatForwards)
            pushPortBlock(entry.queue, *entry.port, entry.sole ? entry.sole->reader()->liveChannels() : ~uint32_t(0));
        for (CAudioProcessInput* input : m_flatInputs)
            if (!input->consume(n))
                drained = false;
        return drained;
    }
    for (CAudioProcessPort* port : m_ports) {
        for (int32_t i = 0; i < port->forwardCount; ++i)
            pushPortBlock(port->forwards[i].queue, *port);
        port->releaseSums();
        for (CAudioProcessInput* input : port->inputs)
            if (!input->consume(n))
                drained = false;
    }
    return drained;
}

void CAudioProcessInputPorts::startHop()
{
    // m_hopCandidate is cleared when the links as they stand cannot form a hop. The returns that
    // leave it alone are for states that can pass, such as an inner queue not yet read empty.
    if (!m_fastPath || m_flatInputs.count() != 1 || m_flatForwards.count() != 1 || m_alignment.delayCount() != 0) {
        m_hopCandidate = 0;
        return;
    }
    CAudioProcessPort& port = *m_flatForwards[0].port;
    const CAudioProcessPort::SForward& forward = port.forwards[0];
    CAudioProcessInput* outer = m_flatInputs[0];
    CAudioProcessInput* inner = forward.input;
    // A container that itself reads its input through its own container's
    // hop (its flat input is not its port's) keeps its forward: one
    // container alone moves an input's epochs.
    if (!forward.consumer || port.forwardCount != 1 || m_flatForwards[0].sole != outer) {
        m_hopCandidate = 0;
        return;
    }
    CAudioProcessInputPorts& reader = forward.consumer->inputPorts();
    if (!reader.m_fastPath || reader.m_flatInputs.count() != 1 || reader.m_flatInputs[0] != inner ||
        !reader.m_flatForwards.isEmpty() || reader.m_alignment.delayCount() != 0 || reader.m_ports.count() != 1 ||
        reader.m_ports[0]->inputs.count() != 1) {
        m_hopCandidate = 0;
        return;
    }
    // The reader must have taken the forward's epoch in and read it empty,
    // and the container's input be in its only epoch, read as well.
    const CAudioBufferQueue* innerQueue = inner->reader();
    const CAudioBufferQueue* outerQueue = outer->reader();
    if (inner->queues.count() != 1 || innerQueue != forward.queue || inner->headsQueue != innerQueue ||
        inner->mask != 0 || outer->queues.count() != 1 || outer->mask != 0)
        return;
    const CAudioProcessPort& readerPort = *reader.m_ports[0];
    if (innerQueue->channelCount() != outerQueue->channelCount() ||
        readerPort.channelCount != innerQueue->channelCount()) {
        m_hopCandidate = 0;
        return;
    }
    for (int32_t k = 0; k < innerQueue->channelCount(); ++k) {
        const CAudioChannelQueue* a = innerQueue->channel(k);
        const CAudioChannelQueue* b = outerQueue->channel(k);
        if (a && !a->isEmpty())
            return;
        // The reader will take the outer queue in place of the inner one, so both must describe
        // the same channels, and each reader channel must have this input as its only source.
        if (!a || !b || a->key() != b->key() || a->id() != b->id() || a->latency() != b->latency() ||
            readerPort.channels[k].sources != 1 || readerPort.sourceEntries[k] != &inner->heads[k]) {
            m_hopCandidate = 0;
            return;
        }
    }
    inner->alias = outer;
    inner->aliasHost = this;
    outer->shared = 1;
    m_hopOuter = outer;
    m_hopInner = inner;
    m_hopReader = &reader;
    reader.rebuildFlatLists();
}

void CAudioProcessInputPorts::dropHop()
{
    if (!m_hopOuter)
        return;
    m_hopInner->alias = nullptr;
    m_hopInner->aliasHost = nullptr;
    m_hopOuter->shared = 0;
    // Kept in a local, as the members are cleared before the reader rebuilds its lists without the
    // hop.
    CAudioProcessInputPorts* reader = m_hopReader;
    m_hopOuter = nullptr;
    m_hopInner = nullptr;
    m_hopReader = nullptr;
    reader->rebuildFlatLists();
}

} // namespace zyn
