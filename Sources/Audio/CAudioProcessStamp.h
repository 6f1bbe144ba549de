#pragma once

#include <cstdint>

namespace zyn {

// The process-wide counter that audio modules stamp their buffers with, the
// seed of the noise generators of the bypass and gain modules. It starts from
// the tick count at load, so that stamps differ between runs, and is shared
// by every instance: a generator started from it takes the current value and
// moves it on, so that no two generators start alike.
class CAudioProcessStamp
{
public:
    // The counter's first value, taken once while the library loads.
    static uint32_t initNoiseSeed();
    // The current stamp, raising the counter by one (modulo 2^32). Safe on
    // any thread without a lock.
    static uint32_t next();
};

} // namespace zyn
