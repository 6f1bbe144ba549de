#pragma once

#include "Core/CRbLink.h"

#include <cstdint>

namespace zyn {

// The key-independent part of the ordered maps: a red-black tree whose header
// node is the map object itself. The typed maps (CTreeMap and the maps built
// on it) add nodes, keys and values; linking, rebalancing and walking live
// here once for all of them.
class CRbTree : protected CRbLink
{
public:
    int32_t count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }

    // The root node, or the map's header while the map is empty.
    const CRbLink* rootLink() const { return m_root; }
    // True for the shared leaf, the link every missing child points to.
    bool isLeaf(const CRbLink* link) const { return link == static_cast<const CRbLink*>(this); }

protected:
    CRbTree();
    CRbTree(const CRbTree&) = delete;
    CRbTree& operator=(const CRbTree&) = delete;
    ~CRbTree() = default;

    CRbLink* leaf() { return this; }

    // Links a new node below parent (null for an empty tree) as its left or
    // right child, paints it red and rebalances.
    void linkAndRebalance(CRbLink* node, CRbLink* parent, bool asLeft);
    // Takes the node out of the tree and rebalances; the caller destroys it.
    void unlinkAndRebalance(CRbLink* node);

    CRbLink* firstLink() const; // null when empty
    CRbLink* nextLink(const CRbLink* link) const; // null after the last

    // Forgets every node (the caller has destroyed them).
    void resetEmpty();

    CRbLink* m_root;
    int32_t m_count;

private:
    // One of the two child links; each rebalancing case has a mirror image,
    // written once with the side as a parameter.
    using Side = CRbLink* CRbLink::*;
    static Side opposite(Side side);

    CRbLink* leftmost(CRbLink* link) const;
    void replaceChild(CRbLink* parent, const CRbLink* oldChild, CRbLink* newChild);
    void rotate(CRbLink* x, Side near);
    void rebalanceAfterErase(CRbLink* x);
};

} // namespace zyn
