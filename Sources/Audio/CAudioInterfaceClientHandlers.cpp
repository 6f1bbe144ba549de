/*
 * Ties the client's message names to its member functions by entering one event handler per name
 * in the class info it is given. The names are the contract with whoever sends the events, so
 * renaming one here means renaming it at every sender too.
 */
#include "Audio/CAudioInterfaceClient.h"

#include "Core/CClassInfo.h"

namespace zyn {

// The client's messages, then those of visualisation and the instance's state.
void CAudioInterfaceClient::registerHandlers(CClassInfo& info)
{
    // The base class adds its own handlers to the same info first; without this call the table
    // filled here would hold just the names below.
    CParamInterfaceClient::registerHandlers(info);
    info.setEventHandler("clear-client", ZYN_EVENT_THUNK(CAudioInterfaceClient, clearClient));
    info.setEventHandler("start-viz", ZYN_EVENT_THUNK(CAudioInterfaceClient, startViz));
    info.setEventHandler("stop-viz", ZYN_EVENT_THUNK(CAudioInterfaceClient, stopViz));
    info.setEventHandler("update-internal-channel-count",
                         ZYN_EVENT_THUNK(CAudioInterfaceClient, updateInternalChannelCount));
    info.setEventHandler("update-group-count", ZYN_EVENT_THUNK(CAudioInterfaceClient, updateGroupCount));
    info.setEventHandler("update-io-channel-counts", ZYN_EVENT_THUNK(CAudioInterfaceClient, updateIOChannelCounts));
    info.setEventHandler("update-sample-rate", ZYN_EVENT_THUNK(CAudioInterfaceClient, updateSampleRate));
    info.setEventHandler("viz-data", ZYN_EVENT_THUNK(CAudioInterfaceClient, vizData));
    info.setEventHandler("export-slot-names", ZYN_EVENT_THUNK(CAudioInterfaceClient, exportSlotNames));
    info.setEventHandler("import-channel-labels", ZYN_EVENT_THUNK(CAudioInterfaceClient, importChannelLabels));
}

} // namespace zyn
