#pragma once

#include "Audio/CAudioChannelQueue.h"
#include "Core/CPtrArray.h"

#include <cstdint>

namespace zyn {

class COrvikContext;

// One format epoch of one link: a sample rate and one channel queue per
// channel the producer announced. A link holds several while its consumer
// still reads an older format.
class CAudioBufferQueue
{
public:
    static constexpr int32_t kMaxChannels = 32;

    CAudioBufferQueue(COrvikContext* context, double sampleRate);
    // Every queued buffer goes back to the context.
    ~CAudioBufferQueue() = default;
    CAudioBufferQueue(const CAudioBufferQueue&) = delete;
    CAudioBufferQueue& operator=(const CAudioBufferQueue&) = delete;

    double sampleRate() const { return m_sampleRate; }
    void setSampleRate(double rate) { m_sampleRate = rate; }
    int32_t channelCount() const { return m_channels.count(); }
    CAudioChannelQueue* channel(int32_t index) const
    {
        return index >= 0 && index < m_channels.count() ? m_channels[index] : nullptr;
    }
    // The channel queue of a key; null when none has it. Every buffer a
    // producer publishes looks its channel up here, so small keys (channel
    // numbers) are found by index.
    CAudioChannelQueue* findChannel(int32_t key) const
    {
        return uint32_t(key) < uint32_t(kIndexedKeys) ? m_byKey[key] : findLargeKey(key);
    }

    // Appends a channel; null when the queue has all its channels or one
    // with this key already.
    CAudioChannelQueue* addChannel(int32_t key, int32_t id, int32_t latency);
    // Drops every channel with what it holds.
    void removeChannels();
    // Releases every queued buffer; the channels stay.
    void empty();
    bool holdsData() const;

private:
    static constexpr int32_t kIndexedKeys = 64;

    CAudioChannelQueue* findLargeKey(int32_t key) const;

    COrvikContext* m_context;
    double m_sampleRate;
    CPtrArray<CAudioChannelQueue> m_channels;
    // The channel of each key below kIndexedKeys, null for none.
    CAudioChannelQueue* m_byKey[kIndexedKeys] = {};
};

} // namespace zyn
