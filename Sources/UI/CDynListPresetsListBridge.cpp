/*
 * Turns a store notification into an event without data for the owning list; without an owner,
 * nothing is posted.
 */
#include "UI/CDynListPresetsListBridge.h"

#include "Core/CAttrMap.h"
#include "UI/CDynListPresets.h"

namespace zyn {

void CDynListPresetsListBridge::notify(const CBridgeNotification*)
{
    CDynListPresets* list = owner;
    if (!list)
        return;
    CAttrMap attrs;
    list->postEventToSelf(CString(), CString("shared-banks-update"), attrs);
}

} // namespace zyn
