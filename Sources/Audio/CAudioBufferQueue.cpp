#include "Audio/CAudioBufferQueue.h"

namespace zyn {

CAudioBufferQueue::CAudioBufferQueue(COrvikContext* context, double sampleRate)
    : m_context(context), m_sampleRate(sampleRate)
{
}

CAudioChannelQueue* CAudioBufferQueue::findLargeKey(int32_t key) const
{
    for (CAudioChannelQueue* queue : m_channels)
        if (queue->key() == key)
            return queue;
    return nullptr;
}

CAudioChannelQueue* CAudioBufferQueue::addChannel(int32_t key, int32_t id, int32_t latency)
{
    if (m_channels.count() >= kMaxChannels || findChannel(key))
        return nullptr;
    CAudioChannelQueue* queue = m_channels.add(new CAudioChannelQueue(m_context, key, id, latency));
    if (queue && uint32_t(key) < uint32_t(kIndexedKeys))
        m_byKey[key] = queue;
    return queue;
}

void CAudioBufferQueue::removeChannels()
{
    m_channels.clear();
    for (CAudioChannelQueue*& queue : m_byKey)
        queue = nullptr;
}

void CAudioBufferQueue::empty()
{
    for (CAudioChannelQueue* queue : m_channels)
        queue->clear();
}

bool CAudioBufferQueue::holdsData() const
{
    for (CAudioChannelQueue* queue : m_channels)
        if (!queue->isEmpty())
            return true;
    return false;
}

} // namespace zyn
