#pragma once

#include <cstdint>

namespace zyn {

// Intrusive ABA-safe lock-free stack of 16-byte aligned nodes whose first 8
// bytes are free for the link. Nodes must stay readable memory while the stack
// is in use (a pop may read the link of a node another thread just took); the
// allocator's chunks satisfy that.
class CLockFreeStack
{
public:
    CLockFreeStack();
    CLockFreeStack(const CLockFreeStack&) = delete;
    CLockFreeStack& operator=(const CLockFreeStack&) = delete;

    void push(void* node);
    void* pop(); // null when empty
    void clear(); // forgets every node without touching them

private:
    alignas(16) unsigned char m_head[16];
};

} // namespace zyn
