#pragma once

#include "Core/CAttrMap.h"
#include "Core/CString.h"

#include <cstdint>

namespace zyn {

// One pending popup of the window opener: what to create, under which view,
// and the object that must be gone first.
struct CWindowOpenRequest
{
    // Full name of the view that asked; the new object becomes its child.
    CString parent;
    // The run-time template to create, and the new child's name.
    CString tag;
    CString name;
    // Creation attributes of the new object (an owned copy).
    CAttrMap attributes;
    // A creation failure goes to the parent view's error window.
    bool showErrors = false;
    // Full name of the object that must no longer exist; empty for none.
    CString awaited;
    // Tick-clock seconds when the request was last stored, and how long it
    // may wait.
    double requestedAt = 0.0;
    double timeout = 0.0;
    // Grows whenever the request is stored again, so that a pass that opened
    // an older content does not drop the newer one.
    uint32_t generation = 0;
};

} // namespace zyn
