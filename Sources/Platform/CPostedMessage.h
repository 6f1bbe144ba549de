#pragma once

#include <cstdint>

namespace zyn {

// One message taken from a thread's queue.
struct CPostedMessage
{
    void* window = nullptr; // null for a message to the thread itself
    uint32_t message = 0;
    uint64_t wparam = 0;
    int64_t lparam = 0;
};

} // namespace zyn
