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

bool CAudioChannelQueue::push(OrvikBufferRef buffer, int32_t frames)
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

bool CAudioChannelQueue::pushFront(OrvikBufferRef buffer, int32_t frames)
{
    if (isFull() || frames <= 0)
        return false;
    m_head = (m_head - 1) & (kNodes - 1);
    CAudioBufferNode& node = m_nodes[m_head];
    node.buffer = buffer;
    node.frames = frames;
    markLive();
    return true;
}

bool CAudioChannelQueue::consume(int32_t n)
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

void CAudioChannelQueue::pop()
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

void CAudioChannelQueue::clear()
{
    while (!isEmpty())
        pop();
}

void CAudioChannelQueue::reset(int32_t key, int32_t id, int32_t latency)
{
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
