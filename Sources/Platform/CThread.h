#pragma once

#include <cstdint>

namespace zyn {

class CThread
{
public:
    // The system's id of the calling thread: non-zero, unique among the
    // process's running threads.
    static uint32_t currentId();
};

} // namespace zyn
