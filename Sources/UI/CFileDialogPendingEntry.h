#pragma once

#include "Core/CString.h"
#include "UI/CFileDialogRequest.h"

#include <cstdint>

namespace zyn {

// A request between its creation and its result: the hidden window its
// dialog runs from, and where the result goes. A copy with a null dialog
// window stands for a request that is not pending.
struct CFileDialogPendingEntry
{
    void* dialogWindow = nullptr;
    // The requesting view's window, which owns the dialog; null for none.
    void* requesterWindow = nullptr;
    CFileDialogRequest request;
    // The requesting view's full name and its tree's notify server: the
    // result reaches the view only while that server lives.
    CString requesterName;
    int32_t requesterServer = 0;
};

} // namespace zyn
