#pragma once

#include "Core/CMemoryBlock.h"
#include "Platform/CLockFreeStack.h"

#include <atomic>
#include <cstdint>

namespace zyn {

// Spare message blocks with storage already reserved, so that a message can
// be written and queued on the audio thread without allocating. Taking and
// giving back are lock-free: a thread that writes a message never waits for
// one that holds the pool.
//
// The pool is bounded: its nodes are made ahead, on the thread that
// registers a client, and taking never makes one. When every node is out,
// a sender that must not allocate is refused; one that may allocate makes a
// node of the moment, which goes again when it is given back. A node of the
// pool lives until the pool is destroyed (a lock-free pop may still read a
// node another thread just took).
class CInterfaceMessagePool
{
public:
    // Storage of each spare block: an update of a parameter of a few dozen
    // values fits.
    static constexpr int32_t kBlockBytes = 1024;
    // A block that grew beyond this gets its storage back to kBlockBytes
    // when it returns, so big messages do not stay in the pool.
    static constexpr int32_t kMaxKeptBytes = 8 * kBlockBytes;

    // One block and the links of the lists it is on: the pool's spares (the
    // stack's link comes first, as it asks), a queue, and every node made.
    struct alignas(16) CNode
    {
        void* spareLink = nullptr;
        CNode* next = nullptr;
        CNode* made = nullptr;
        // Made for one message; deleted, not kept, when it is given back.
        bool temporary = false;
        CMemoryBlock block;
    };

    explicit CInterfaceMessagePool(int32_t maxNodes);
    ~CInterfaceMessagePool();
    CInterfaceMessagePool(const CInterfaceMessagePool&) = delete;
    CInterfaceMessagePool& operator=(const CInterfaceMessagePool&) = delete;

    // Adds count spare nodes, as far as the pool's maximum allows.
    // Allocates: for the thread that registers a client, never the audio
    // thread.
    void grow(int32_t count);

    // An empty block with at least kBlockBytes reserved, or null when every
    // node is out. Never allocates.
    CNode* takeNode();
    // A node for one message, when none is spare, for a sender that may
    // allocate.
    static CNode* makeTemporary();
    // Empties the block and keeps it as a spare; a temporary node is deleted.
    void giveNode(CNode* node);

    // The same for a writer that only sees the block (null when none is
    // spare).
    CMemoryBlock* take();
    void give(CMemoryBlock* block);

    int32_t spareCount() const { return m_spares.load(std::memory_order_relaxed); }
    int32_t nodeCount() const { return m_nodes.load(std::memory_order_relaxed); }
    int32_t maxNodes() const { return m_max; }

private:
    CNode* makeNode();

    CLockFreeStack m_stack;
    std::atomic<CNode*> m_made{nullptr};
    std::atomic<int32_t> m_spares{0};
    std::atomic<int32_t> m_nodes{0};
    int32_t m_max;
};

} // namespace zyn
