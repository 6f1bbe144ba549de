/*
 * Supplies the defaults for a bridge without standing events: adding one yields -1, removing does
 * nothing and signalling fails, so such a bridge need only implement post().
 */
#include "Core/CObjectEventBridge.h"

#include "Core/CError.h"

namespace zyn {

int32_t CObjectEventBridge::addStandingEvent(const CAttrMap&)
{
    return -1;
}

void CObjectEventBridge::removeStandingEvent(int32_t) {}

CError* CObjectEventBridge::signalStandingEvent(int32_t)
{
    return CError::add(nullptr, ZYN_HERE, CString(),
                       "@zynstr_CObjectEventBridge_signalStandingEvent_NoStandingEvents "
                       "Event bridge keeps no standing events.");
}

} // namespace zyn
