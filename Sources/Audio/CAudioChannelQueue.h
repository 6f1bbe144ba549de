#pragma once

#include "Audio/CAudioBufferNode.h"
#include "Audio/COrvikContext.h"

#include <cstdint>

namespace zyn {

// The buffers of one channel of one link, oldest first: a ring of 16 nodes
// made once, so queueing and consuming never allocate. Head equal to end
// means empty, so at most 15 buffers wait; a full ring refuses more instead
// of overwriting what its consumer has not read.
class CAudioChannelQueue
{
public:
    static constexpr int32_t kNodes = 16;
    static constexpr int32_t kMaxQueued = kNodes - 1;
    static_assert((kNodes & (kNodes - 1)) == 0, "the ring wraps by a mask");

    // Every node carries the channel's key, id and latency from the start.
    CAudioChannelQueue(COrvikContext* context, int32_t key, int32_t id, int32_t latency);
    // Releases every queued buffer.
    ~CAudioChannelQueue();
    CAudioChannelQueue(const CAudioChannelQueue&) = delete;
    CAudioChannelQueue& operator=(const CAudioChannelQueue&) = delete;

    int32_t key() const { return m_nodes[0].key; }
    int32_t id() const { return m_nodes[0].id; }
    int32_t latency() const { return m_nodes[0].latency; }

    CAudioBufferNode* head() { return &m_nodes[m_head]; }
    bool isEmpty() const { return m_head == m_end; }
    bool isFull() const { return following(m_end) == m_head; }
    int32_t queuedCount() const { return (m_end - m_head) & (kNodes - 1); }
    // Frames of every queued buffer together.
    int64_t queuedFrames() const;

    // Queues a buffer at the end, taking over one use of it; false, with the
    // use still the caller's, when the ring is full or frames is not above 0.
    bool push(OrvikBufferRef buffer, int32_t frames);
    // The same before the head: the buffer is read before everything queued.
    bool pushFront(OrvikBufferRef buffer, int32_t frames);
    // Takes n frames from the head buffer: the handle moves on, and a buffer
    // with nothing left is released and leaves the ring. Returns whether the
    // head buffer left.
    bool consume(int32_t n);
    // Releases the head buffer and moves on.
    void pop();
    // Releases every queued buffer.
    void clear();
    // Releases every queued buffer and gives every node the channel's new
    // key, id and latency: a channel queue taken from a pool for another
    // channel starts empty, its ring from the first node.
    void reset(int32_t key, int32_t id, int32_t latency);
    // Keeps `bit` of *mask set exactly while the ring holds a buffer, so
    // that the owner of several rings finds those with data without reading
    // each (a null mask keeps nothing). The ring must be empty.
    void trackIn(uint32_t* mask, uint32_t bit)
    {
        m_liveMask = mask;
        m_liveBit = bit;
    }

private:
    void markLive()
    {
        if (m_liveMask)
            *m_liveMask |= m_liveBit;
    }

    static int32_t following(int32_t i) { return (i + 1) & (kNodes - 1); }

    // The ring's ends first, with what every block reads beside them, so
    // that a block's pass over the channel touches one line more than the
    // nodes it reads.
    int32_t m_head = 0;
    int32_t m_end = 0;
    COrvikContext* m_context;
    uint32_t* m_liveMask = nullptr;
    uint32_t m_liveBit = 0;
    CAudioBufferNode m_nodes[kNodes];
};

// Inline: every link passes each channel's block through these once per
// block.
inline bool CAudioChannelQueue::push(OrvikBufferRef buffer, int32_t frames)
{
    if (isFull() || frames <= 0)
        return false;
    CAudioBufferNode& node = m_nodes[m_end];
    node.buffer = buffer;
    node.frames = frames;
    m_end = following(m_end);
    markLive();
    return true;
}

inline void CAudioChannelQueue::pop()
{
    if (isEmpty())
        return;
    CAudioBufferNode& node = m_nodes[m_head];
    if (node.buffer != kOrvikNoBuffer && m_context)
        m_context->release(node.buffer);
    node.buffer = kOrvikNoBuffer;
    node.frames = 0;
    m_head = following(m_head);
    if (m_head == m_end && m_liveMask)
        *m_liveMask &= ~m_liveBit;
}

inline bool CAudioChannelQueue::consume(int32_t n)
{
    if (isEmpty() || n <= 0)
        return false;
    CAudioBufferNode& node = m_nodes[m_head];
    if (n < node.frames) {
        const OrvikBufferRef advanced = orvikAdvance(node.buffer, n);
        // A buffer too long for its handle to reach the rest cannot be read
        // on; its use must still go back.
        if (advanced != kOrvikNoBuffer) {
            node.frames -= n;
            node.buffer = advanced;
            return false;
        }
    }
    pop();
    return true;
}

} // namespace zyn
