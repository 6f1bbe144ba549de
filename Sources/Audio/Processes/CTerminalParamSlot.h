#pragma once

#include <cstdint>

namespace zyn {

class CAudioProcessParam;

// One parameter a terminal process binds for its modules: the module key it
// is read under, the groups the graph marked changed since the last update,
// whether a change of it is applied by a crossfade, and the binding (null
// when the definition's parameter could not be bound: the modules then read
// their defaults).
struct CTerminalParamSlot
{
    int32_t key = 0;
    uint32_t changedGroups = 0;
    uint8_t smooth = 0;
    // Every group reads group 0 (also an allocation that uses all groups).
    uint8_t singleGroup = 0;
    CAudioProcessParam* param = nullptr;
};

} // namespace zyn
