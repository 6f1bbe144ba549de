#pragma once

#include <cstdint>

namespace zyn {

// The links every red-black tree node starts with. The map object itself is
// one too: it is the tree's header and the black leaf that every missing child
// points to.
struct CRbLink
{
    static constexpr int32_t kBlack = 0;
    static constexpr int32_t kRed = 1;

    CRbLink* left;
    CRbLink* right;
    CRbLink* parent; // null at the root
    int32_t colour;
};

} // namespace zyn
