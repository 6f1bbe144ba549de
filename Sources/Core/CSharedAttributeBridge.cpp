#include "Core/CSharedAttributeBridge.h"

#include "Core/CAttrMap.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CSharedAttribute.h"

namespace zyn {

// Runs on the writing thread inside the store's bridge lock: it only hands
// the owner an "update" for its own thread, the writer's owner included.
void CSharedAttributeBridge::notify(const CBridgeNotification*)
{
    CSharedAttribute* shared = owner;
    if (!shared)
        return;
    uint32_t threadId = 0;
    CObjectEventBridge* bridge = nullptr;
    if (!shared->findThreadOwner(threadId, bridge) || !bridge)
        return;
    CAttrMap attrs;
    attrs.findOrInsert(CString("sender"))->value = CAttrValue::fromVerbatimString(shared->getFullName());
    attrs.findOrInsert(CString("listener"))->value = CAttrValue::fromVerbatimString(shared->getFullName());
    attrs.setInt("listener-id", shared->getListenerId());
    attrs.setText("listener-proc", "update");
    CError::logAndDelete(bridge->post(attrs));
}

} // namespace zyn
