#include "Core/CSharedAttributeBridge.h"

#include "Core/CAttrMap.h"
#include "Core/CSharedAttribute.h"

namespace zyn {

// Runs on the writing thread inside the store's bridge lock: it only hands
// the owner an "update" for its own thread, the writer's owner included.
void CSharedAttributeBridge::notify(const CBridgeNotification*)
{
    CSharedAttribute* shared = owner;
    if (!shared)
        return;
    CAttrMap attrs;
    shared->postEventToSelf(shared->getFullName(), CString("update"), attrs);
}

} // namespace zyn
