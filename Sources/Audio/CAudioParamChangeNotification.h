#pragma once

#include "Core/CBridgeNotification.h"

namespace zyn {

class CAudioParam;
class CAudioParamLockScope;
struct CAudioParamChange;

// What the listeners of a parameter receive, under the parameter's lock.
// The head's originator is the change's source (listeners skip their own
// changes); its channel key is the parameter under which they attached.
struct CAudioParamChangeNotification : CBridgeNotification
{
    CAudioParam* parameter = nullptr;
    const CAudioParamChange* change = nullptr;
    // Through its outermost scope a listener defers host notifications until
    // the lock has been left.
    CAudioParamLockScope* scope = nullptr;
};

} // namespace zyn
