#pragma once

#include "Other/CInterfaceMessagePool.h"

#include <atomic>
#include <cstdint>

namespace zyn {

// The messages waiting for a client: any thread appends, one thread (the
// client's owner) takes them out. Lock-free: appending is a compare and swap
// on the list head, taking is one exchange, so an appending thread never
// waits for the one that runs the messages, and the order of appending is
// the order of running. The queue does not own its nodes.
class CInterfaceMessageQueue
{
public:
    CInterfaceMessageQueue() = default;
    CInterfaceMessageQueue(const CInterfaceMessageQueue&) = delete;
    CInterfaceMessageQueue& operator=(const CInterfaceMessageQueue&) = delete;

    void push(CInterfaceMessagePool::CNode* node);
    // Every node appended so far, oldest first, linked through next; null
    // when none waits. The queue is empty afterwards.
    CInterfaceMessagePool::CNode* takeAll();

    bool isEmpty() const { return m_newest.load(std::memory_order_acquire) == nullptr; }
    // Appended and not yet taken.
    int32_t count() const { return m_count.load(std::memory_order_acquire); }

private:
    // Newest first: each node's next is the one appended before it.
    std::atomic<CInterfaceMessagePool::CNode*> m_newest{nullptr};
    std::atomic<int32_t> m_count{0};
};

} // namespace zyn
