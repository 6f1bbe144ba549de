#pragma once

#include "Audio/CAudioChannelQueue.h"

#include <cstdint>

namespace zyn {

class COrvikContext;

// One format epoch of one link: a sample rate and one channel queue per
// channel the producer announced. A link holds several while its consumer
// still reads an older format.
//
// Channel queues that a format change drops wait in a pool, emptied, for the
// next format's channels: once the pool holds as many as a link can carry
// (reserveChannels, before blocks run), a format change neither allocates
// nor frees.
class CAudioBufferQueue
{
public:
    static constexpr int32_t kMaxChannels = 32;

    CAudioBufferQueue(COrvikContext* context, double sampleRate);
    // Every queued buffer goes back to the context.
    ~CAudioBufferQueue();
    CAudioBufferQueue(const CAudioBufferQueue&) = delete;
    CAudioBufferQueue& operator=(const CAudioBufferQueue&) = delete;

    double sampleRate() const { return m_sampleRate; }
    void setSampleRate(double rate) { m_sampleRate = rate; }
    int32_t channelCount() const { return m_channelCount; }
    CAudioChannelQueue* channel(int32_t index) const
    {
        return index >= 0 && index < m_channelCount ? m_channels[index] : nullptr;
    }
    // The channel queue of a key; null when none has it. Every buffer a
    // producer publishes looks its channel up here, so small keys (channel
    // numbers) are found by index.
    CAudioChannelQueue* findChannel(int32_t key) const
    {
        return uint32_t(key) < uint32_t(kIndexedKeys) ? m_byKey[key] : findLargeKey(key);
    }

    // Appends a channel, taken from the pool when it holds one; null when the
    // queue has all its channels or one with this key already.
    CAudioChannelQueue* addChannel(int32_t key, int32_t id, int32_t latency);
    // Drops every channel with what it holds; the channel queues go to the
    // pool.
    void removeChannels();
    // Fills the pool so that `count` channels (at most kMaxChannels) can be
    // added without allocating.
    void reserveChannels(int32_t count);
    // Channel queues in use and waiting in the pool.
    int32_t heldChannels() const { return m_channelCount + m_spareCount; }
    // Releases every queued buffer; the channels stay.
    void empty();
    bool holdsData() const { return m_live != 0; }
    // The channels that hold a buffer, bit i for channel(i).
    uint32_t liveChannels() const { return m_live; }
    // Changes whenever a channel is added or the channels are dropped: a
    // reader that kept pointers into the channel queues knows them stale.
    uint32_t layout() const { return m_layout; }

private:
    static constexpr int32_t kIndexedKeys = 64;

    CAudioChannelQueue* findLargeKey(int32_t key) const;

    // What every block reads first, the channel table's start with it.
    int32_t m_channelCount = 0;
    uint32_t m_live = 0;
    uint32_t m_layout = 0;
    double m_sampleRate;
    // Both tables own their channel queues; together they never hold more
    // than kMaxChannels.
    CAudioChannelQueue* m_channels[kMaxChannels] = {};
    COrvikContext* m_context;
    CAudioChannelQueue* m_spares[kMaxChannels] = {};
    int32_t m_spareCount = 0;
    // The channel of each key below kIndexedKeys, null for none.
    CAudioChannelQueue* m_byKey[kIndexedKeys] = {};
};

} // namespace zyn
