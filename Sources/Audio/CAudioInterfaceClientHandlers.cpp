#include "Audio/CAudioInterfaceClient.h"

#include "Core/CClassInfo.h"

namespace zyn {

// The client's messages, then those of the instance's state.
void CAudioInterfaceClient::registerHandlers(CClassInfo& info)
{
    CParamInterfaceClient::registerHandlers(info);
    info.setEventHandler("update-internal-channel-count",
                         ZYN_EVENT_THUNK(CAudioInterfaceClient, updateInternalChannelCount));
    info.setEventHandler("update-group-count", ZYN_EVENT_THUNK(CAudioInterfaceClient, updateGroupCount));
    info.setEventHandler("update-io-channel-counts", ZYN_EVENT_THUNK(CAudioInterfaceClient, updateIOChannelCounts));
    info.setEventHandler("update-sample-rate", ZYN_EVENT_THUNK(CAudioInterfaceClient, updateSampleRate));
    info.setEventHandler("import-channel-labels", ZYN_EVENT_THUNK(CAudioInterfaceClient, importChannelLabels));
}

} // namespace zyn
