/*
 * Hands out listener nodes from a free list and moves them between it and the bound list, adding a
 * chunk only when the free list is empty.
 */
#include "Audio/CAudioParamListenerPool.h"

namespace zyn {

CAudioParamListenerPool::~CAudioParamListenerPool() = default;

CAudioParamListenerNode* CAudioParamListenerPool::bind()
{
    if (!m_free) {
        if (m_chunkCount >= kMaxChunks)
            return nullptr;
        CAudioParamListenerNode* chunk = new CAudioParamListenerNode[kChunkNodes];
        m_chunks[m_chunkCount].reset(chunk);
        m_chunkCount = m_nodeCount / kChunkNodes + 1;
        m_nodeCount = kChunkNodes * m_chunkCount;
        // Linked from the back, so the chunk's nodes are handed out in ascending order.
        for (int32_t i = kChunkNodes - 1; i >= 0; --i) {
            chunk[i].next = m_free;
            m_free = &chunk[i];
        }
    }
    CAudioParamListenerNode* node = m_free;
    // Must come before the reset below, which clears next.
    m_free = node->next;
    *node = CAudioParamListenerNode();
    node->next = m_bound;
    m_bound = node;
    return node;
}

bool CAudioParamListenerPool::unbind(CAudioParamListenerNode* node)
{
    // Walking the links rather than the nodes lets the first node be unlinked like any other.
    for (CAudioParamListenerNode** link = &m_bound; *link; link = &(*link)->next) {
        if (*link == node) {
            *link = node->next;
            node->next = m_free;
            m_free = node;
            return true;
        }
    }
    return false;
}

} // namespace zyn
