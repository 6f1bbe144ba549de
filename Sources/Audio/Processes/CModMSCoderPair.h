#pragma once

#include "Audio/CAudioChannelDesc.h"

#include <cstdint>

namespace zyn {

// Two channels of the mid/side coder's main port coded together: the first
// member is the one with the lower channel index.
struct CModMSCoderPair
{
    struct SMember
    {
        // The member's place in the port's slot table.
        CAudioChannelDesc* const* slot = nullptr;
        int32_t channel = -1;
    };

    int32_t number = -1;
    SMember first;
    SMember second;
};

} // namespace zyn
