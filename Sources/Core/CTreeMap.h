#pragma once

#include "Core/CRbTree.h"

#include <cstdint>
#include <functional>

namespace zyn {

// Key order of the maps: negative, zero or positive like a three-way compare.
// The default orders integers by signed value and pointers by address.
template <typename K>
struct CKeyOrder
{
    static int compare(const K& a, const K& b)
    {
        std::less<K> less;
        return less(a, b) ? -1 : (less(b, a) ? 1 : 0);
    }
};

// Ordered map with unique keys on the shared red-black tree. Nodes hold their
// key and value in place; a value is destroyed with its node, so owning value
// types (strings, arrays, inner maps, COwnedPtr) clean up by themselves.
// Lookups return null for "not found".
template <typename K, typename V, typename Order = CKeyOrder<K>>
class CTreeMap : public CRbTree
{
public:
    struct Node : CRbLink
    {
        explicit Node(const K& k) : CRbLink{}, key(k), value() {}
        Node(const Node& other) : CRbLink{nullptr, nullptr, nullptr, other.colour}, key(other.key), value(other.value) {}

        const K key;
        V value;
    };

    CTreeMap() = default;
    CTreeMap(const CTreeMap& other) : CRbTree() { copyFrom(other); }
    CTreeMap& operator=(const CTreeMap& other)
    {
        if (this != &other) {
            clear();
            copyFrom(other);
        }
        return *this;
    }
    ~CTreeMap() { destroySubtree(m_root); }

    Node* find(const K& key) const
    {
        const CRbLink* link = m_root;
        while (!isLeaf(link)) {
            const Node* node = asNode(link);
            int c = Order::compare(key, node->key);
            if (c == 0)
                return const_cast<Node*>(node);
            link = c < 0 ? link->left : link->right;
        }
        return nullptr;
    }

    // The node of the key; a new one with a value-initialised value when the
    // key is absent.
    Node* findOrInsert(const K& key, bool* inserted = nullptr)
    {
        CRbLink* parentLink = nullptr;
        CRbLink* link = m_root;
        int c = 0;
        while (!isLeaf(link)) {
            parentLink = link;
            c = Order::compare(key, asNode(link)->key);
            if (c == 0) {
                if (inserted)
                    *inserted = false;
                return asNode(link);
            }
            link = c < 0 ? link->left : link->right;
        }
        Node* node = new Node(key);
        linkAndRebalance(node, parentLink, c < 0);
        if (inserted)
            *inserted = true;
        return node;
    }

    void erase(Node* node)
    {
        unlinkAndRebalance(node);
        delete node;
    }

    bool erase(const K& key)
    {
        Node* node = find(key);
        if (node)
            erase(node);
        return node != nullptr;
    }

    Node* begin() const { return asNode(firstLink()); }
    Node* next(const Node* node) const { return asNode(nextLink(node)); }

    void clear()
    {
        destroySubtree(m_root);
        resetEmpty();
    }

private:
    static Node* asNode(CRbLink* link) { return static_cast<Node*>(link); }
    static const Node* asNode(const CRbLink* link) { return static_cast<const Node*>(link); }

    // Left subtree, right subtree, then the node itself.
    void destroySubtree(CRbLink* link)
    {
        if (isLeaf(link))
            return;
        destroySubtree(link->left);
        destroySubtree(link->right);
        delete asNode(link);
    }

    // A node-by-node copy that keeps every colour, so the copy has the same
    // shape. Each node is linked in as soon as it exists, so a copy that
    // fails half-way leaves a tree that clear() can take down.
    void copyFrom(const CTreeMap& other)
    {
        if (other.isEmpty())
            return;
        try {
            copySubtree(other, other.m_root, nullptr, &m_root);
        } catch (...) {
            clear();
            throw;
        }
    }

    void copySubtree(const CTreeMap& other, const CRbLink* source, CRbLink* parentLink, CRbLink** slot)
    {
        Node* node = new Node(*asNode(source));
        node->left = node->right = leaf();
        node->parent = parentLink;
        *slot = node;
        ++m_count;
        if (!other.isLeaf(source->left))
            copySubtree(other, source->left, node, &node->left);
        if (!other.isLeaf(source->right))
            copySubtree(other, source->right, node, &node->right);
    }
};

} // namespace zyn
