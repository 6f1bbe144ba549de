#pragma once

#include "Audio/OrvikBufferRef.h"

#include <cstdint>

namespace zyn {

// What a process reads of one input channel in a block, whether the channel
// comes straight from a queued buffer or from a sum of several sources: the
// channel's key (a port's channel records keep the channel number here), its
// id, the latency its audio already carries, and the buffer of its frames.
struct CAudioChannelDesc
{
    int32_t key = -1;
    int32_t id = 0;
    int32_t latency = 0;
    OrvikBufferRef buffer = kOrvikNoBuffer;
};

} // namespace zyn
