#pragma once

#include "Audio/CAudioBufferQueue.h"
#include "Audio/CAudioProcessLink.h"
#include "Audio/OrvikBufferRef.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zyn {

class CAudioProcessBase;
class CAudioProcessInput;
class COrvikContext;

// The output side of a process: the links it feeds, with the queue of each
// link's newest epoch, the output channels every link carries and their
// rate, and on a container the inner processes that produce its output
// (its output sources). Publishing a block queues it on every link that
// carries its channel.
//
// The tables are fixed arrays or keep their capacity, so publishing and the
// epochs started after an output change neither allocate nor free.
class CAudioProcessOutputLinks
{
public:
    static constexpr int32_t kMaxLinks = 16;
    static constexpr int32_t kMaxChannels = 32;

    struct SChannel
    {
        int32_t key;
        int32_t id;
        int32_t latency;
    };

    CAudioProcessOutputLinks() = default;
    CAudioProcessOutputLinks(const CAudioProcessOutputLinks&) = delete;
    CAudioProcessOutputLinks& operator=(const CAudioProcessOutputLinks&) = delete;

    void setContext(COrvikContext* context) { m_context = context; }

    // Output channels: key = output port x 16 + channel number. False for a
    // full table, a negative key or one already declared.
    bool addChannel(int32_t key, int32_t id, int32_t latency);
    void clearChannels() { m_channelCount = 0; }
    int32_t channelCount() const { return m_channelCount; }
    const SChannel& channel(int32_t i) const { return m_channels[i]; }
    double sampleRate() const { return m_sampleRate; }
    void setSampleRate(double rate) { m_sampleRate = rate; }
    // Declares every output channel in a link's new epoch.
    void announceChannels(CAudioBufferQueue* queue) const;

    // Outgoing links, in the order they were added.
    bool isFull() const { return m_links.count() >= kMaxLinks; }
    int32_t count() const { return m_links.count(); }
    const CAudioProcessLink& link(int32_t i) const { return m_links[i]; }
    // The queue a leaf publishes into on link i; null for a container's link
    // or an index out of range.
    CAudioBufferQueue* queue(int32_t i) const { return i >= 0 && i < kMaxLinks ? m_queues[i] : nullptr; }
    // Appends a link without an input yet; the caller checked isFull.
    void add(const CAudioProcessLink& link) { m_links.add(link); }
    // Gives the newest link its input in the destination and its queue.
    void attachLast(CAudioProcessInput* input, CAudioBufferQueue* queue);
    // The index of the link, -1 when there is none.
    int32_t find(const CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort) const;
    void removeAt(int32_t i);
    // Starts a new epoch with every output channel on every link.
    void openQueues();
    // Queues the buffer for the channel on every link that carries it, one
    // use per link; false when some link's queue was full (that link misses
    // the block, and the block is counted as refused).
    bool publish(int32_t key, OrvikBufferRef buffer, int32_t frames)
    {
        // Most outputs feed one link: that case stays inline.
        if (CAudioChannelQueue* channel = soleChannel(key)) {
            m_context->addRef(buffer);
            if (channel->push(buffer, frames))
                return true;
            m_context->release(buffer);
            ++m_refusedBuffers;
            return false;
        }
        return publishOnLinks(key, buffer, frames);
    }
    // The same with the caller's own use of the buffer handed on: what
    // publish and then giving that use back leave, with two use-count
    // changes fewer for a channel that one link carries.
    bool publishTaking(int32_t key, OrvikBufferRef buffer, int32_t frames)
    {
        if (CAudioChannelQueue* channel = soleChannel(key))
            if (m_context->useCount(buffer) >= 1 && channel->push(buffer, frames))
                return true;
        return publishTakingOnLinks(key, buffer, frames);
    }
    // The same with the use `owner` holds handed on when one link carries
    // the channel and takes the block: owner is then left without it, and
    // the buffer's use count ends where publishing and giving that use back
    // would leave it. Otherwise as publish, owner keeping its use.
    bool publishHanding(int32_t key, OrvikBufferRef& owner, int32_t frames)
    {
        if (CAudioChannelQueue* channel = soleChannel(key)) {
            if (channel->push(owner, frames)) {
                owner = kOrvikNoBuffer;
                return true;
            }
            ++m_refusedBuffers;
            return false;
        }
        return publishOnLinks(key, owner, frames);
    }
    int32_t refusedBuffers() const { return m_refusedBuffers; }

    // Output sources of a container.
    int32_t sourceCount() const { return m_sources.count(); }
    const CArray<CAudioProcessBase*>& sources() const { return m_sources; }
    bool hasSource(const CAudioProcessBase* source) const;
    void addSource(CAudioProcessBase* source) { m_sources.add(source); }
    void removeSource(const CAudioProcessBase* source);
    void clearSources() { m_sources.clear(); }

private:
    // The channel queue of the key on the only link, null when there are
    // several links or that one does not carry the key.
    CAudioChannelQueue* soleChannel(int32_t key) const
    {
        return m_links.count() == 1 && m_queues[0] ? m_queues[0]->findChannel(key) : nullptr;
    }
    bool publishOnLinks(int32_t key, OrvikBufferRef buffer, int32_t frames);
    bool publishTakingOnLinks(int32_t key, OrvikBufferRef buffer, int32_t frames);

    COrvikContext* m_context = nullptr;
    CArray<CAudioProcessLink> m_links;
    // Parallel to m_links.
    CAudioBufferQueue* m_queues[kMaxLinks] = {};
    CArray<CAudioProcessBase*> m_sources;
    SChannel m_channels[kMaxChannels] = {};
    int32_t m_channelCount = 0;
    double m_sampleRate = 44100.0;
    int32_t m_refusedBuffers = 0;
};

} // namespace zyn
