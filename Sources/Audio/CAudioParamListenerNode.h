#pragma once

#include "Audio/CAudioParamChange.h"

#include <cstdint>

namespace zyn {

class CAudioParam;
class CAudioParamEventQueue;
class CAudioParamStorage;

// Binds one process's copy of a parameter to the parameter: events of the
// groups and elements the process follows are appended to its queue.
struct CAudioParamListenerNode
{
    CAudioParam* parameter = nullptr;
    CAudioParamEventQueue* eventQueue = nullptr;
    CAudioParamStorage* storage = nullptr;
    uint8_t* eventsPending = nullptr;
    // -1 follows every group or element.
    int32_t group = -1;
    int32_t element = -1;
    CAudioParamListenerNode* next = nullptr;

    bool matches(const CAudioParamChange& change) const
    {
        const int32_t g = change.group;
        if (g == CAudioParamChange::kAllGroups)
            return true;
        const bool groupHit = g == group || group == -1 || (change.layout.singleGroup && g == 0);
        if (!groupHit)
            return false;
        const int32_t f = change.firstElement;
        return element == -1 || (change.layout.singleElement && f == 0) ||
               (element >= f && (change.truncate || int64_t(element) < int64_t(f) + change.elementCount));
    }
};

} // namespace zyn
