/*
 * Keeps two tables of channel queues, those in use and those pooled, and moves queues between them
 * as channels are added and dropped. The queues in use share one live mask, in which each keeps
 * its own bit.
 */
#include "Audio/CAudioBufferQueue.h"

namespace zyn {

CAudioBufferQueue::CAudioBufferQueue(COrvikContext* context, double sampleRate)
    : m_sampleRate(sampleRate), m_context(context)
{
}

CAudioBufferQueue::~CAudioBufferQueue()
{
    for (int32_t i = m_channelCount; i-- > 0;)
        delete m_channels[i];
    for (int32_t i = m_spareCount; i-- > 0;)
        delete m_spares[i];
}

// Negative keys end up here too, since as unsigned values they lie above the indexed range.
CAudioChannelQueue* CAudioBufferQueue::findLargeKey(int32_t key) const
{
    for (int32_t i = 0; i < m_channelCount; ++i)
        if (m_channels[i]->key() == key)
            return m_channels[i];
    return nullptr;
}

CAudioChannelQueue* CAudioBufferQueue::addChannel(int32_t key, int32_t id, int32_t latency)
{
    if (m_channelCount >= kMaxChannels || findChannel(key))
        return nullptr;
    CAudioChannelQueue* queue = nullptr;
    if (m_spareCount > 0) {
        queue = m_spares[--m_spareCount];
        m_spares[m_spareCount] = nullptr;
        queue->reset(key, id, latency);
    } else {
        queue = new CAudioChannelQueue(m_context, key, id, latency);
    }
    // The bit follows the index the queue is about to get, the third channel's being 1 << 2 = 4,
    // so this comes before the count goes up.
    queue->trackIn(&m_live, uint32_t(1) << m_channelCount);
    m_channels[m_channelCount++] = queue;
    ++m_layout;
    if (uint32_t(key) < uint32_t(kIndexedKeys))
        m_byKey[key] = queue;
    return queue;
}

void CAudioBufferQueue::removeChannels()
{
    // Last in, first out: the next format takes the queues back in the same
    // order.
    while (m_channelCount > 0) {
        CAudioChannelQueue* queue = m_channels[--m_channelCount];
        m_channels[m_channelCount] = nullptr;
        // Cleared while still tracked, so that the last pop resets the live bit, and because
        // trackIn needs an empty ring.
        queue->clear();
        queue->trackIn(nullptr, 0);
        m_spares[m_spareCount++] = queue;
    }
    m_live = 0;
    ++m_layout;
    for (CAudioChannelQueue*& queue : m_byKey)
        queue = nullptr;
}

void CAudioBufferQueue::reserveChannels(int32_t count)
{
    if (count > kMaxChannels)
        count = kMaxChannels;
    // Queues in use count as well: with 2 in use and 3 pooled, a count of 8 makes 3 more.
    while (heldChannels() < count)
        m_spares[m_spareCount++] = new CAudioChannelQueue(m_context, -1, 0, 0);
}

void CAudioBufferQueue::empty()
{
    for (int32_t i = 0; i < m_channelCount; ++i)
        m_channels[i]->clear();
}

} // namespace zyn
