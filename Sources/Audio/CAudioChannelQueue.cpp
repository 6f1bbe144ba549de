/*
 * Holds the ring's set-up, its less frequent operations and its reuse for another channel.
 * Emptying goes through pop, which releases each buffer and clears the live bit with the last one.
 */
#include "Audio/CAudioChannelQueue.h"

#include "Audio/COrvikContext.h"

namespace zyn {

CAudioChannelQueue::CAudioChannelQueue(COrvikContext* context, int32_t key, int32_t id, int32_t latency)
    : m_context(context)
{
    for (int32_t i = 0; i < kNodes; ++i)
        m_nodes[i].next = &m_nodes[(i + 1) % kNodes];
    reset(key, id, latency);
}

CAudioChannelQueue::~CAudioChannelQueue()
{
    clear();
}

int64_t CAudioChannelQueue::queuedFrames() const
{
    int64_t frames = 0;
    for (int32_t i = m_head; i != m_end; i = following(i))
        frames += m_nodes[i].frames;
    return frames;
}

bool CAudioChannelQueue::pushFront(OrvikBufferRef buffer, int32_t frames)
{
    if (isFull() || frames <= 0)
        return false;
    // Wraps backwards: from head 0, -1 & 15 gives node 15.
    m_head = (m_head - 1) & (kNodes - 1);
    CAudioBufferNode& node = m_nodes[m_head];
    node.buffer = buffer;
    node.frames = frames;
    markLive();
    return true;
}

void CAudioChannelQueue::clear()
{
    while (!isEmpty())
        pop();
}

void CAudioChannelQueue::reset(int32_t key, int32_t id, int32_t latency)
{
    // Has to come before the nodes are overwritten, or the handles still queued would be lost
    // without a release.
    clear();
    m_head = 0;
    m_end = 0;
    for (CAudioBufferNode& node : m_nodes) {
        node.key = key;
        node.id = id;
        node.latency = latency;
        node.buffer = kOrvikNoBuffer;
        node.frames = 0;
    }
}

} // namespace zyn
