/*
 * Turns a store notification into an event posted to the owning control, and does nothing without
 * an owner.
 */
#include "UI/CPluginControlDefPresetBridge.h"

#include "Core/CAttrMap.h"
#include "UI/CPluginControl.h"

namespace zyn {

void CPluginControlDefPresetBridge::notify(const CBridgeNotification*)
{
    CPluginControl* control = owner;
    if (!control)
        return;
    CAttrMap attrs;
    control->postEventToSelf(CString(), CString("default-preset-update"), attrs);
}

} // namespace zyn
