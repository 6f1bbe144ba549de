/*
 * Passes a store notification on as a posted event, or drops it without an owner.
 */
#include "UI/CPresetListBridge.h"

#include "Core/CAttrMap.h"

namespace zyn {

void CPresetListBridge::notify(const CBridgeNotification*)
{
    CObject* object = owner;
    if (!object)
        return;
    CAttrMap attrs;
    object->postEventToSelf(CString(), CString("shared-banks-update"), attrs);
}

} // namespace zyn
