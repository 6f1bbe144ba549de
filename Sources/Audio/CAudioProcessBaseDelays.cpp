/*
 * Evens out latency between the inputs of an audio process. updateInputDelays() compares each
 * channel's latency with m_inputLatency, keeps a delay object for the channels that arrive early,
 * and lists the surviving objects in m_delays. applyInputDelay() then runs one such object over
 * the current block, in place or into a private copy. The two halves meet in the head slot: the
 * update stores its address in the delay, and the block step reads the buffer node through it.
 * m_inputLatency must therefore be final before the update runs.
 */
#include "Audio/CAudioProcessBase.h"

#include "Audio/CAudioInputDelay.h"
#include "Audio/COrvikContext.h"
#include "Audio/OrvikPrimitives.h"

namespace zyn {

void CAudioProcessBase::updateInputDelays(bool rateChanged)
{
    for (CAudioProcessPort* port : m_ports) {
        for (CAudioProcessInput* input : port->inputs) {
            // Mark and sweep: each delay starts as unused, the channel loop marks those still
            // needed, and the rest are deleted at the end of this input's turn.
            for (CAudioInputDelay* delay : input->delays)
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
                    if (lead != kOrvikNoBuffer && head && head->buffer != kOrvikNoBuffer &&
                        orvikSlotOf(head->buffer) == orvikSlotOf(lead)) {
                        shifted = true;
                        continue;
                    }
                    input->timeShift[j] = kOrvikNoBuffer;
                }
                if (!head || head->key < 0 || head->key / kChannelsPerPort != input->sourcePort)
                    continue;
                // A channel waits for the slowest one. With m_inputLatency 512, a head of latency
                // 128 is delayed by 384 frames, while a head of latency 512 gets 0 and needs no
                // delay object.
                const int32_t frames = m_inputLatency - head->latency;
                if (frames <= 0)
                    continue;
                // The array is indexed by channel number, not by head position j, so a channel
                // that moves to another head keeps its delay line and history. That is also why
                // the head slot is set again below.
                CAudioInputDelay*& delay = input->delays[head->key % kChannelsPerPort];
                if (!delay)
                    delay = new CAudioInputDelay(m_context, &input->heads[j]);
                else if (rateChanged)
                    delay->line().reset();
                delay->line().setDelay(frames);
                delay->setInUse(true);
                delay->setHeadSlot(&input->heads[j]);
            }
            if (!shifted)
                input->dropTimeShift();
            for (CAudioInputDelay*& delay : input->delays)
                if (delay && !delay->isInUse()) {
                    delete delay;
                    delay = nullptr;
                }
        }
    }
    // Rebuilt from scratch, because the sweep above may have deleted objects that the old list
    // still points to.
    m_delays.clear();
    for (CAudioProcessPort* port : m_ports)
        for (CAudioProcessInput* input : port->inputs)
            for (CAudioInputDelay* delay : input->delays)
                if (delay)
                    m_delays.add(delay);
}

void CAudioProcessBase::applyInputDelay(CAudioInputDelay* entry)
{
    CAudioBufferNode* node = *entry->headSlot();
    const int32_t n = m_runnableLength;
    if (!node || node->buffer == kOrvikNoBuffer || n <= 0 || n > node->frames)
        return;
    CModUtilDelay& line = entry->line();
    // The hold sample has to be taken before run(), which writes over this very buffer when the
    // node is its sole user.
    if (line.isFresh())
        line.captureHoldSample(node->buffer);
    if (m_context->useCount(node->buffer) == 1) {
        line.run(node->buffer, node->buffer, n);
        return;
    }
    // Another link reads the same buffer: delay into a copy of our own, at
    // the same offset, so that the other reader keeps the undelayed frames.
    const int32_t offset = orvikByteOffsetOf(node->buffer);
    // The size is in bytes, at 8 per frame: offset 64 with 256 frames asks for 64 + 2048 = 2112.
    // The 64-bit arithmetic keeps the product from overflowing.
    const OrvikBufferRef fresh = m_context->allocBuffer(int64_t(offset) + int64_t(node->frames) * 8);
    if (fresh == kOrvikNoBuffer)
        return; // the context keeps the failure; this block stays undelayed
    const OrvikBufferRef copy = OrvikBufferRef(uint32_t(node->buffer) & ~uint32_t(kOrvikSlotMask)) | fresh;
    line.run(node->buffer, copy, n);
    // Frames past this block move over undelayed, since the node will point to the copy and later
    // blocks read them from there.
    if (node->frames > n)
        m_context->submit(Orvik_copy, node->frames - n, 0.0, orvikAdvance(copy, n), orvikAdvance(node->buffer, n));
    m_context->release(node->buffer);
    node->buffer = copy;
}

} // namespace zyn
