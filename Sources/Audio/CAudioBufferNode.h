#pragma once

#include "Audio/CAudioChannelDesc.h"

#include <cstdint>

namespace zyn {

// One place of a channel queue's ring: a queued buffer with the number of
// frames it holds from its handle on. The node holds one use of the buffer
// while it is queued; an empty place shows 0 frames and no buffer.
struct CAudioBufferNode : CAudioChannelDesc
{
    int32_t frames = 0;
    CAudioBufferNode* next = nullptr;
};

} // namespace zyn
