#include "Core/CRbTree.h"

namespace zyn {

CRbTree::CRbTree()
{
    resetEmpty();
}

void CRbTree::resetEmpty()
{
    left = right = this;
    parent = nullptr;
    colour = kBlack;
    m_root = this;
    m_count = 0;
}

CRbLink* CRbTree::leftmost(CRbLink* link) const
{
    while (!isLeaf(link->left))
        link = link->left;
    return link;
}

void CRbTree::replaceChild(CRbLink* parentLink, const CRbLink* oldChild, CRbLink* newChild)
{
    if (!parentLink)
        m_root = newChild;
    else if (parentLink->left == oldChild)
        parentLink->left = newChild;
    else
        parentLink->right = newChild;
}

CRbTree::Side CRbTree::opposite(Side side)
{
    return side == &CRbLink::left ? &CRbLink::right : &CRbLink::left;
}

// Rotates x down towards the near side: its child on the far side takes its
// place. Towards &CRbLink::left this is the left rotation.
void CRbTree::rotate(CRbLink* x, Side near)
{
    const Side far = opposite(near);
    CRbLink* y = x->*far;
    x->*far = y->*near;
    if (!isLeaf(y->*near))
        (y->*near)->parent = x;
    y->parent = x->parent;
    replaceChild(x->parent, x, y);
    y->*near = x;
    x->parent = y;
}

void CRbTree::linkAndRebalance(CRbLink* node, CRbLink* parentLink, bool asLeft)
{
    node->left = node->right = leaf();
    node->parent = parentLink;
    node->colour = kRed;
    if (!parentLink)
        m_root = node;
    else if (asLeft)
        parentLink->left = node;
    else
        parentLink->right = node;

    // A red parent is never the root, so the grandparent exists.
    CRbLink* z = node;
    while (z->parent && z->parent->colour == kRed) {
        CRbLink* p = z->parent;
        CRbLink* g = p->parent;
        const Side side = p == g->left ? &CRbLink::left : &CRbLink::right;
        const Side other = opposite(side);
        CRbLink* uncle = g->*other;
        if (uncle->colour == kRed) {
            p->colour = kBlack;
            uncle->colour = kBlack;
            g->colour = kRed;
            z = g;
            continue;
        }
        if (z == p->*other) {
            z = p;
            rotate(z, side);
        }
        z->parent->colour = kBlack;
        g->colour = kRed;
        rotate(g, other);
    }
    m_root->colour = kBlack;
    ++m_count;
}

void CRbTree::unlinkAndRebalance(CRbLink* z)
{
    // y is the node that really leaves its place: z itself when it has at most
    // one child, else its in-order successor, which then takes z's place.
    CRbLink* y = (isLeaf(z->left) || isLeaf(z->right)) ? z : leftmost(z->right);
    CRbLink* x = isLeaf(y->left) ? y->right : y->left;
    // Also when x is the leaf: the rebalancing climbs from it.
    x->parent = y->parent;
    replaceChild(y->parent, y, x);

    if (y->colour == kBlack)
        rebalanceAfterErase(x);

    if (y != z) {
        y->left = z->left;
        y->right = z->right;
        y->parent = z->parent;
        y->colour = z->colour;
        if (!isLeaf(y->left))
            y->left->parent = y;
        if (!isLeaf(y->right))
            y->right->parent = y;
        replaceChild(z->parent, z, y);
    }

    // The header's parent served as scratch for a leaf x.
    parent = nullptr;
    --m_count;
}

void CRbTree::rebalanceAfterErase(CRbLink* x)
{
    // A black y had a real sibling, so x's side is told apart by comparing
    // with the parent's left link even when x is the shared leaf.
    while (x != m_root && x->colour == kBlack) {
        CRbLink* p = x->parent;
        const Side near = x == p->left ? &CRbLink::left : &CRbLink::right;
        const Side far = opposite(near);
        CRbLink* w = p->*far;
        if (w->colour == kRed) {
            w->colour = kBlack;
            p->colour = kRed;
            rotate(p, near);
            w = p->*far;
        }
        if ((w->*near)->colour == kBlack && (w->*far)->colour == kBlack) {
            w->colour = kRed;
            x = p;
            continue;
        }
        if ((w->*far)->colour == kBlack) {
            (w->*near)->colour = kBlack;
            w->colour = kRed;
            rotate(w, far);
            w = p->*far;
        }
        w->colour = p->colour;
        p->colour = kBlack;
        (w->*far)->colour = kBlack;
        rotate(p, near);
        x = m_root;
    }
    x->colour = kBlack;
}

CRbLink* CRbTree::firstLink() const
{
    if (isLeaf(m_root))
        return nullptr;
    return leftmost(m_root);
}

CRbLink* CRbTree::nextLink(const CRbLink* link) const
{
    if (!isLeaf(link->right))
        return leftmost(link->right);
    const CRbLink* child = link;
    CRbLink* up = link->parent;
    while (up && child == up->right) {
        child = up;
        up = up->parent;
    }
    return up;
}

} // namespace zyn
