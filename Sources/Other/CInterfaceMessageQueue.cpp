/*
 * Passes message nodes from many appending threads to one taker through a single atomic list head.
 * push links them newest first; takeAll detaches the whole list in one step and reverses it into
 * the order of appending.
 */
#include "Other/CInterfaceMessageQueue.h"

namespace zyn {

void CInterfaceMessageQueue::push(CInterfaceMessagePool::CNode* node)
{
    // Counted before the node can be seen; otherwise a takeAll in between could subtract it first
    // and make the count negative.
    m_count.fetch_add(1, std::memory_order_acq_rel);
    CInterfaceMessagePool::CNode* newest = m_newest.load(std::memory_order_relaxed);
    do {
        node->next = newest;
    } while (!m_newest.compare_exchange_weak(newest, node, std::memory_order_release, std::memory_order_relaxed));
}

CInterfaceMessagePool::CNode* CInterfaceMessageQueue::takeAll()
{
    CInterfaceMessagePool::CNode* node = m_newest.exchange(nullptr, std::memory_order_acquire);
    // Reversed in place: oldest first.
    CInterfaceMessagePool::CNode* oldest = nullptr;
    int32_t taken = 0;
    while (node) {
        CInterfaceMessagePool::CNode* before = node->next;
        node->next = oldest;
        oldest = node;
        node = before;
        ++taken;
    }
    m_count.fetch_sub(taken, std::memory_order_acq_rel);
    return oldest;
}

} // namespace zyn
