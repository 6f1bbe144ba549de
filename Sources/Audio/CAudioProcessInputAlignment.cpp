/*
 * Aligns what the inputs deliver in two ways: one buffer pushed ahead of an input's queued audio
 * makes up a time difference, and a delay run on each block makes up missing latency. addLeadIns
 * changes the queues and rereads the heads, and updateDelays decides from the heads which channels
 * need a delay. Inputs own the delays in use and m_spareDelays the idle ones, while m_delays just
 * lists those in use for applyDelay and has to be rebuilt whenever that set changes.
 */
#include "Audio/CAudioProcessInputAlignment.h"

#include "Audio/CAudioInputDelay.h"
#include "Audio/CAudioProcessPort.h"
#include "Audio/CAudioRound.h"
#include "Audio/COrvikContext.h"
#include "Audio/OrvikPrimitives.h"

namespace zyn {

CAudioProcessInputAlignment::CAudioProcessInputAlignment() = default;
CAudioProcessInputAlignment::~CAudioProcessInputAlignment() = default;

void CAudioProcessInputAlignment::addLeadIns(const CPtrArray<CAudioProcessPort>& ports, int32_t& runnableLength)
{
    for (CAudioProcessPort* port : ports) {
        for (CAudioProcessInput* input : port->inputs) {
            const double frames = input->timeDifference * input->newSampleRate;
            // A lead-in is at most what a buffer handle reaches; NaN gives none.
            const int32_t n = frames >= double(kMaxLeadInFrames) ? kMaxLeadInFrames : CAudioRound::toInt32(frames);
            if (n <= 0)
                continue;
            CAudioBufferQueue* reader = input->reader();
            for (int32_t i = 0; i < reader->channelCount(); ++i) {
                CAudioChannelQueue* ring = reader->channel(i);
                int64_t others = 0;
                for (CAudioProcessInput* other : port->inputs)
                    if (other != input) {
                        const int64_t queued = other->queuedFrames(ring->key());
                        if (queued > others)
                            others = queued;
                    }
                // The lead-in is silent for as many frames as the fullest other input of the port
                // has queued under this key; the rest is filled from the ring's head buffer. With
                // n = 480 and 300 frames queued elsewhere, 300 are zeroed and 180 filled.
                const int32_t silent = others < n ? int32_t(others) : n;
                const OrvikBufferRef buffer = m_context->allocDoubles(n);
                if (buffer == kOrvikNoBuffer)
                    continue;
                if (silent > 0)
                    m_context->submit(Orvik_fill0, silent, 0.0, buffer);
                if (n - silent > 0) {
                    const OrvikBufferRef rest = orvikAdvance(buffer, silent);
                    if (ring->isEmpty())
                        m_context->submit(Orvik_fill0, n - silent, 0.0, rest);
                    else
                        m_context->submit(Orvik_filld, n - silent, 0.0, rest, ring->head()->buffer);
                }
                // A queued buffer's reference stays with the ring, so it is released here just on
                // refusal. The table keeps the bare handle, by which updateDelays recognises the
                // lead-in.
                if (!ring->pushFront(buffer, n)) {
                    m_context->release(buffer);
                    ++m_refusedBuffers;
                    continue;
                }
                input->timeShiftTable()[i] = buffer;
            }
            // Zeroed so that a later call does not add a second lead-in. The heads are read again
            // because the rings have a new front; a negative result marks a new epoch and still
            // carries the frame count.
            input->timeDifference = 0.0;
            const int32_t a = input->readHeads();
            input->available = a < 0 ? -a : a;
            if (input->available > 0 && input->available < runnableLength)
                runnableLength = input->available;
        }
    }
}

// Works by mark and sweep: all delays start as unused, the channel loop marks those still needed,
// and the others are retired. Retiring may delete a delay that m_delays still lists, so nothing
// may run that list before the rebuild at the end.
void CAudioProcessInputAlignment::updateDelays(const CPtrArray<CAudioProcessPort>& ports, int32_t inputLatency,
                                               bool rateChanged)
{
    constexpr int32_t perPort = CAudioProcessPort::kChannelsPerPort;
    for (CAudioProcessPort* port : ports) {
        for (CAudioProcessInput* input : port->inputs) {
            for (const std::unique_ptr<CAudioInputDelay>& delay : input->delays)
                if (delay)
                    delay->setInUse(false);
            bool shifted = false;
            const int32_t count = input->newChannelCount < input->headCount ? input->newChannelCount : input->headCount;
            for (int32_t j = 0; j < count; ++j) {
                CAudioBufferNode* head = input->heads[j];
                if (input->timeShift) {
                    // While the lead-in of a time shift still plays, the channel
                    // is aligned by it and gets no delay.
                    const OrvikBufferRef lead = input->timeShift[j];
                    // Slots alone are compared, because the head's offset may have moved on within
                    // the same lead-in buffer.
                    if (lead != kOrvikNoBuffer && head && head->buffer != kOrvikNoBuffer &&
                        orvikSlotOf(head->buffer) == orvikSlotOf(lead)) {
                        shifted = true;
                        continue;
                    }
                    // Forgotten once another buffer is at the head, so that a later buffer in the
                    // same slot is not taken for the lead-in.
                    input->timeShift[j] = kOrvikNoBuffer;
                }
                if (!head || head->key < 0 || head->key / perPort != input->sourcePort)
                    continue;
                // With an input latency of 256 and a channel at 64 the delay is 192 frames. A
                // channel at 256 needs none, and a delay it had is swept below.
                const int32_t frames = inputLatency - head->latency;
                if (frames <= 0)
                    continue;
                // Filed by channel number, not head index, so a delay keeps its history when a new
                // format moves its channel to another head.
                std::unique_ptr<CAudioInputDelay>& delay = input->delays[head->key % perPort];
                if (!delay) {
                    delay.reset(takeDelay(&input->heads[j]));
                    if (!delay)
                        continue;
                } else if (rateChanged)
                    delay->line().reset();
                delay->line().setDelay(frames);
                delay->setInUse(true);
                delay->setHeadSlot(&input->heads[j]);
            }
            if (!shifted)
                input->dropTimeShift();
            for (std::unique_ptr<CAudioInputDelay>& delay : input->delays)
                if (delay && !delay->isInUse())
                    retireDelay(delay.release());
        }
    }
    m_delays.clear();
    for (CAudioProcessPort* port : ports)
        for (CAudioProcessInput* input : port->inputs)
            for (const std::unique_ptr<CAudioInputDelay>& delay : input->delays)
                if (delay)
                    m_delays.add(delay.get());
}

void CAudioProcessInputAlignment::prepareDelays(const CPtrArray<CAudioProcessPort>& ports, int32_t channels)
{
    constexpr int32_t perInput = CAudioProcessInput::kDelayChannels;
    const int32_t reach = channels < perInput ? (channels > 0 ? channels : 0) : perInput;
    int32_t wanted = 0;
    for (CAudioProcessPort* port : ports)
        for (CAudioProcessInput* input : port->inputs) {
            int32_t live = 0;
            for (const std::unique_ptr<CAudioInputDelay>& delay : input->delays)
                if (delay)
                    ++live;
            // An input counts with its live delays or the reach, whichever is more. With a reach
            // of 2 and inputs holding 0 and 3 live delays, 2 + 3 = 5 are wanted, so an empty pool
            // gains 2.
            wanted += reach > live ? reach : live;
        }
    m_delays.reserve(wanted);
    m_spareDelays.reserve(wanted);
    while (m_delays.count() + m_spareDelays.count() < wanted) {
        auto* delay = new (std::nothrow) CAudioInputDelay(m_context, nullptr);
        if (!delay)
            return;
        // A ring block of a line's block length: a delay below it minus a
        // step needs no more, and the block is grown here, not in a block.
        delay->line().ringBuffer(0);
        delay->line().restart();
        delay->setInUse(false);
        m_spareDelays.add(delay);
    }
}

CAudioInputDelay* CAudioProcessInputAlignment::takeDelay(CAudioBufferNode** headSlot)
{
    if (const int32_t n = m_spareDelays.count()) {
        CAudioInputDelay* delay = m_spareDelays[n - 1];
        // The caller becomes the owner, so the pool's entry is cleared before the count drops.
        m_spareDelays[n - 1] = nullptr;
        m_spareDelays.setCount(n - 1);
        delay->setHeadSlot(headSlot);
        delay->setInUse(true);
        return delay;
    }
    return new (std::nothrow) CAudioInputDelay(m_context, headSlot);
}

// Takes ownership. applyDelay reads through the head slot, so a delay whose slot is nulled here
// must not stay in m_delays.
void CAudioProcessInputAlignment::retireDelay(CAudioInputDelay* delay)
{
    delay->line().restart();
    delay->setHeadSlot(nullptr);
    // Within the room prepareDelays gave; beyond it the delay goes.
    if (m_spareDelays.count() < m_spareDelays.capacity())
        m_spareDelays.add(delay);
    else
        delete delay;
}

void CAudioProcessInputAlignment::applyDelay(CAudioInputDelay* entry, int32_t n)
{
    CAudioBufferNode* node = *entry->headSlot();
    if (!node || node->buffer == kOrvikNoBuffer || n <= 0 || n > node->frames)
        return;
    CModUtilDelay& line = entry->line();
    // Must precede the run, which may overwrite the buffer in place.
    if (line.isFresh())
        line.captureHoldSample(node->buffer);
    if (m_context->useCount(node->buffer) == 1) {
        line.run(node->buffer, node->buffer, n);
        return;
    }
    // Another link reads the same buffer: delay into a copy of our own, at
    // the same offset, so that the other reader keeps the undelayed frames.
    const int32_t offset = orvikByteOffsetOf(node->buffer);
    // Room for the bytes ahead of the offset is included: offset 512 and 100 frames need 512 + 800
    // = 1312 bytes.
    const OrvikBufferRef fresh = m_context->allocBuffer(int64_t(offset) + int64_t(node->frames) * 8);
    if (fresh == kOrvikNoBuffer)
        return; // the context keeps the failure; this block stays undelayed
    const OrvikBufferRef copy = OrvikBufferRef(uint32_t(node->buffer) & ~uint32_t(kOrvikSlotMask)) | fresh;
    line.run(node->buffer, copy, n);
    // Frames past n belong to later blocks, so they are copied undelayed and go through the line
    // when their turn comes.
    if (node->frames > n)
        m_context->submit(Orvik_copy, node->frames - n, 0.0, orvikAdvance(copy, n), orvikAdvance(node->buffer, n));
    // Given up after the commands that read it are submitted; the node then holds the copy's
    // reference.
    m_context->release(node->buffer);
    node->buffer = copy;
}

void CAudioProcessInputAlignment::reset()
{
    for (CAudioInputDelay* delay : m_delays)
        delay->line().reset();
}

} // namespace zyn
