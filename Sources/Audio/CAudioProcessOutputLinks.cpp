/*
 * Keeps each outgoing link paired with the queue it feeds and hands published blocks to those
 * queues by counted uses. Slot i of m_queues belongs to link i, so a change to the order of one
 * table has to be mirrored in the other. Channels and sample rate are set before openQueues, which
 * passes both to each new queue; publishing then finds a block's channel there by its key.
 */
#include "Audio/CAudioProcessOutputLinks.h"

#include "Audio/CAudioProcessInput.h"
#include "Audio/COrvikContext.h"

namespace zyn {

bool CAudioProcessOutputLinks::addChannel(int32_t key, int32_t id, int32_t latency)
{
    if (m_channelCount >= kMaxChannels || key < 0)
        return false;
    for (int32_t i = 0; i < m_channelCount; ++i)
        if (m_channels[i].key == key)
            return false;
    m_channels[m_channelCount++] = SChannel{key, id, latency};
    return true;
}

void CAudioProcessOutputLinks::announceChannels(CAudioBufferQueue* queue) const
{
    for (int32_t c = 0; c < m_channelCount; ++c)
        queue->addChannel(m_channels[c].key, m_channels[c].id, m_channels[c].latency);
}

void CAudioProcessOutputLinks::attachLast(CAudioProcessInput* input, CAudioBufferQueue* queue)
{
    // Needs an earlier add: on an empty list the index would be -1.
    const int32_t last = m_links.count() - 1;
    m_links[last].input = input;
    m_queues[last] = queue;
}

int32_t CAudioProcessOutputLinks::find(const CAudioProcessBase* destination, int32_t destinationPort,
                                       int32_t sourcePort) const
{
    for (int32_t i = 0; i < m_links.count(); ++i) {
        const CAudioProcessLink& link = m_links[i];
        if (link.destination == destination && link.destinationPort == destinationPort &&
            link.sourcePort == sourcePort)
            return i;
    }
    return -1;
}

void CAudioProcessOutputLinks::removeAt(int32_t i)
{
    if (i < 0 || i >= m_links.count())
        return;
    m_links.removeAt(i);
    // The link count has already dropped, so k + 1 reaches exactly the old last slot. Removing
    // link 0 of three moves queues 1 and 2 to slots 0 and 1, and slot 2 is then cleared.
    for (int32_t k = i; k < m_links.count(); ++k)
        m_queues[k] = m_queues[k + 1];
    m_queues[m_links.count()] = nullptr;
}

void CAudioProcessOutputLinks::openQueues()
{
    for (int32_t i = 0; i < m_links.count(); ++i) {
        CAudioProcessInput* input = m_links[i].input;
        if (!input)
            continue;
        CAudioBufferQueue* queue = input->openQueue(m_sampleRate);
        announceChannels(queue);
        m_queues[i] = queue;
    }
}

bool CAudioProcessOutputLinks::publishOnLinks(int32_t key, OrvikBufferRef buffer, int32_t frames)
{
    bool all = true;
    for (int32_t i = 0; i < m_links.count(); ++i) {
        CAudioBufferQueue* queue = m_queues[i];
        CAudioChannelQueue* channel = queue ? queue->findChannel(key) : nullptr;
        if (!channel)
            continue;
        // The use is added before the push because an accepted block stays with the queue; a
        // refused one gives the use back.
        m_context->addRef(buffer);
        if (!channel->push(buffer, frames)) {
            m_context->release(buffer);
            ++m_refusedBuffers;
            all = false;
        }
    }
    return all;
}

bool CAudioProcessOutputLinks::publishTakingOnLinks(int32_t key, OrvikBufferRef buffer, int32_t frames)
{
    // A handle the context does not know takes the checked way, so that it
    // is reported just as before.
    if (m_context->useCount(buffer) < 1) {
        const bool all = publishOnLinks(key, buffer, frames);
        m_context->release(buffer);
        return all;
    }
    // Traced with three links that carry the key and a use count of 1: the first push takes that
    // use, the second link is full, so its added use is released again, and the third adds one.
    // The count ends at 2, one refusal is counted and the result is false.
    bool all = true;
    bool handed = false;
    for (int32_t i = 0; i < m_links.count(); ++i) {
        CAudioBufferQueue* queue = m_queues[i];
        CAudioChannelQueue* channel = queue ? queue->findChannel(key) : nullptr;
        if (!channel)
            continue;
        // The first link that takes the buffer takes the caller's use.
        if (handed)
            m_context->addRef(buffer);
        if (!channel->push(buffer, frames)) {
            if (handed)
                m_context->release(buffer);
            ++m_refusedBuffers;
            all = false;
            continue;
        }
        handed = true;
    }
    if (!handed)
        m_context->release(buffer);
    return all;
}

bool CAudioProcessOutputLinks::hasSource(const CAudioProcessBase* source) const
{
    for (const CAudioProcessBase* listed : m_sources)
        if (listed == source)
            return true;
    return false;
}

void CAudioProcessOutputLinks::removeSource(const CAudioProcessBase* source)
{
    for (int32_t i = 0; i < m_sources.count(); ++i)
        if (m_sources[i] == source) {
            // Stops at the first match, so a source added twice stays listed once.
            m_sources.removeAt(i);
            return;
        }
}

} // namespace zyn
