#pragma once

#include <cstdint>

namespace zyn {

// The process-wide counter that audio modules stamp their buffers with,
// starting from the tick count at load so that stamps differ between runs.
class CAudioProcessStamp
{
public:
    // The current stamp, raising the counter by one.
    static uint32_t next();
};

} // namespace zyn
