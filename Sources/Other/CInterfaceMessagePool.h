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
// A block lives in a node that the pool made and keeps until it is destroyed
// (a lock-free pop may still read a node another thread just took), so the
// pool holds as many nodes as were ever out at once.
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
        CMemoryBlock block;
    };

    // Nodes up to maxNodes are made ahead by grow and reserveNodes; take
    // makes more only when every one is out.
    explicit CInterfaceMessagePool(int32_t maxNodes);
    ~CInterfaceMessagePool();
    CInterfaceMessagePool(const CInterfaceMessagePool&) = delete;
    CInterfaceMessagePool& operator=(const CInterfaceMessagePool&) = delete;

    // Adds count spare nodes, as far as the pool's maximum allows.
    // Allocates: for the thread that registers a client or drains a queue,
    // never the audio thread.
    void grow(int32_t count);
    // Makes spare nodes until the pool holds at least total (within its
    // maximum); what a drain calls after a long batch.
    void reserveNodes(int32_t total);

    // An empty block with kBlockBytes reserved; when every node is out a new
    // one is made (the only allocation of the audio path, for an editor that
    // stopped draining for longer than its spares cover).
    CNode* takeNode();
    // Empties the block and keeps it as a spare.
    void giveNode(CNode* node);

    // The same for a writer that only sees the block.
    CMemoryBlock* take() { return &takeNode()->block; }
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
