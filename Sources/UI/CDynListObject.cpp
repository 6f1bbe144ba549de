/*
 * Drops the recorded item states before raising the event, so listeners that read at once get
 * fresh ones.
 */
#include "UI/CDynListObject.h"

#include "Core/CError.h"

namespace zyn {

CError* CDynListObject::notifyListUpdated()
{
    clearItemStates();
    if (CError* error = sendEvent(CString("dynamic-list-updated")))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

} // namespace zyn
