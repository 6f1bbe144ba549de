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

void CRbTree::rotateLeft(CRbLink* x)
{
    CRbLink* y = x->right;
    x->right = y->left;
    if (!isLeaf(y->left))
        y->left->parent = x;
    y->parent = x->parent;
    replaceChild(x->parent, x, y);
    y->left = x;
    x->parent = y;
}

void CRbTree::rotateRight(CRbLink* x)
{
    CRbLink* y = x->left;
    x->left = y->right;
    if (!isLeaf(y->right))
        y->right->parent = x;
    y->parent = x->parent;
    replaceChild(x->parent, x, y);
    y->right = x;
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
        const bool parentIsLeft = p == g->left;
        CRbLink* uncle = parentIsLeft ? g->right : g->left;
        if (uncle->colour == kRed) {
            p->colour = kBlack;
            uncle->colour = kBlack;
            g->colour = kRed;
            z = g;
            continue;
        }
        if (parentIsLeft) {
            if (z == p->right) {
                z = p;
                rotateLeft(z);
            }
            z->parent->colour = kBlack;
            g->colour = kRed;
            rotateRight(g);
        } else {
            if (z == p->left) {
                z = p;
                rotateRight(z);
            }
            z->parent->colour = kBlack;
            g->colour = kRed;
            rotateLeft(g);
        }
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
        if (x == p->left) {
            CRbLink* w = p->right;
            if (w->colour == kRed) {
                w->colour = kBlack;
                p->colour = kRed;
                rotateLeft(p);
                w = p->right;
            }
            if (w->left->colour == kBlack && w->right->colour == kBlack) {
                w->colour = kRed;
                x = p;
                continue;
            }
            if (w->right->colour == kBlack) {
                w->left->colour = kBlack;
                w->colour = kRed;
                rotateRight(w);
                w = p->right;
            }
            w->colour = p->colour;
            p->colour = kBlack;
            w->right->colour = kBlack;
            rotateLeft(p);
        } else {
            CRbLink* w = p->left;
            if (w->colour == kRed) {
                w->colour = kBlack;
                p->colour = kRed;
                rotateRight(p);
                w = p->left;
            }
            if (w->right->colour == kBlack && w->left->colour == kBlack) {
                w->colour = kRed;
                x = p;
                continue;
            }
            if (w->left->colour == kBlack) {
                w->right->colour = kBlack;
                w->colour = kRed;
                rotateLeft(w);
                w = p->left;
            }
            w->colour = p->colour;
            p->colour = kBlack;
            w->left->colour = kBlack;
            rotateRight(p);
        }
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
