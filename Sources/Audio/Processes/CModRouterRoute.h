#pragma once

#include "Audio/CAudioChannelDesc.h"

#include <cstdint>

namespace zyn {

// One output channel of the router: the channel index and group it is
// announced with and the input channels that feed it (their places in the
// main port's slot table, in the order found), whose mean it carries.
struct CModRouterRoute
{
    static constexpr int32_t kMaxSources = 32;

    int32_t channel = 0;
    int32_t group = 0;
    int32_t sourceCount = 0;
    double scale = 1.0;
    CAudioChannelDesc* const* sources[kMaxSources] = {};
    // A single source no other route reads: its block's use may be handed on.
    bool handOn = false;
    CModRouterRoute* next = nullptr;
};

} // namespace zyn
