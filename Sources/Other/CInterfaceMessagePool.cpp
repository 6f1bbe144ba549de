/*
 * Keeps message blocks with storage reserved ahead, so that a sender can get one without
 * allocating. Each pool node stays on the m_made list for good, while m_stack holds just the spare
 * ones, so the destructor also reaches nodes that were never given back. Nodes enter through grow,
 * leave through takeNode or take, and return through giveNode or give.
 */
#include "Other/CInterfaceMessagePool.h"

#include <cstddef>
#include <type_traits>

namespace zyn {

// Makes offsetof well defined for the node, which give() needs to get from a block to its node.
static_assert(std::is_standard_layout_v<CInterfaceMessagePool::CNode>);
// The stack gets the node as an untyped pointer and takeNode casts it straight back, so link and
// node must share one address.
static_assert(offsetof(CInterfaceMessagePool::CNode, spareLink) == 0);

CInterfaceMessagePool::CInterfaceMessagePool(int32_t maxNodes) : m_max(maxNodes > 0 ? maxNodes : 0) {}

CInterfaceMessagePool::~CInterfaceMessagePool()
{
    // Every thread is done with the pool: its nodes, spare or not, go.
    CNode* node = m_made.load(std::memory_order_acquire);
    while (node) {
        CNode* made = node->made;
        delete node;
        node = made;
    }
}

CInterfaceMessagePool::CNode* CInterfaceMessagePool::makeNode()
{
    auto* node = new CNode();
    node->block.reserve(kBlockBytes);
    // Only ever pushed: no node leaves this list while the pool lives.
    CNode* head = m_made.load(std::memory_order_relaxed);
    // A failed exchange loads the current head into head, so the link is set again before each
    // try.
    do {
        node->made = head;
    } while (!m_made.compare_exchange_weak(head, node, std::memory_order_release, std::memory_order_relaxed));
    m_nodes.fetch_add(1, std::memory_order_relaxed);
    return node;
}

void CInterfaceMessagePool::grow(int32_t count)
{
    // With 6 nodes made and a maximum of 8, grow(5) adds two and stops.
    for (int32_t i = 0; i < count && nodeCount() < m_max; ++i)
        giveNode(makeNode());
}

CInterfaceMessagePool::CNode* CInterfaceMessagePool::takeNode()
{
    void* spare = m_stack.pop();
    if (!spare)
        return nullptr;
    m_spares.fetch_sub(1, std::memory_order_relaxed);
    auto* node = static_cast<CNode*>(spare);
    node->next = nullptr;
    return node;
}

CInterfaceMessagePool::CNode* CInterfaceMessagePool::makeTemporary()
{
    auto* node = new CNode();
    node->temporary = true;
    return node;
}

void CInterfaceMessagePool::giveNode(CNode* node)
{
    if (!node)
        return;
    if (node->temporary) {
        delete node;
        return;
    }
    CMemoryBlock& block = node->block;
    block.resize(0);
    // A block of 9000 bytes is over the 8192 limit and goes back to 1024. One below 1024 is filled
    // up again, so that the next taker finds the promised room.
    if (block.capacity() > kMaxKeptBytes || block.capacity() < kBlockBytes) {
        block.clear();
        block.reserve(kBlockBytes);
    }
    node->next = nullptr;
    m_stack.push(node);
    m_spares.fetch_add(1, std::memory_order_relaxed);
}

CMemoryBlock* CInterfaceMessagePool::take()
{
    CNode* node = takeNode();
    return node ? &node->block : nullptr;
}

void CInterfaceMessagePool::give(CMemoryBlock* block)
{
    // Steps back from the member to the node around it, so the block must be one that take() or a
    // node of this pool supplied.
    if (block)
        giveNode(reinterpret_cast<CNode*>(reinterpret_cast<char*>(block) - offsetof(CNode, block)));
}

} // namespace zyn
