#include "Audio/CParamInterfaceClient.h"

#include "Core/CClassInfo.h"

namespace zyn {

// The messages of the base the client runs, in the order of its handlers.
void CParamInterfaceClient::registerHandlers(CClassInfo& info)
{
    CObject::registerHandlers(info);
    info.setEventHandler("update-undo-history", ZYN_EVENT_THUNK(CParamInterfaceClient, updateUndoHistory));
    info.setEventHandler("update-param-info", ZYN_EVENT_THUNK(CParamInterfaceClient, updateParamInfo));
    info.setEventHandler("update-param", ZYN_EVENT_THUNK(CParamInterfaceClient, updateParam));
    info.setEventHandler("update-registry", ZYN_EVENT_THUNK(CParamInterfaceClient, updateRegistry));
    info.setEventHandler("registry-data", ZYN_EVENT_THUNK(CParamInterfaceClient, registryData));
}

} // namespace zyn
