#pragma once

#include <cstdint>

namespace zyn {

class CThread
{
public:
    // The system's id of the calling thread: non-zero, unique among the
    // process's running threads. After the first call on a thread it costs
    // no system call (the audio thread asks it in every block); in a forked
    // child it is the child thread's own id.
    static uint32_t currentId();
};

} // namespace zyn
