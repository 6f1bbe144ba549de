/*
 * Ties request names to the handler methods of CAudioInterfaceBase through a class info. The names
 * form the protocol with CAudioInterfaceClient, which sends them as message names, so a name
 * changed here must change there too.
 */
#include "Audio/CAudioInterfaceBase.h"

#include "Core/CClassInfo.h"

namespace zyn {

// The base's requests, then those of visualisation and the instance's state.
void CAudioInterfaceBase::registerHandlers(CClassInfo& info)
{
    // The base's handlers are set first, so for a name used by both classes the one set last is
    // this class's.
    CParamInterfaceBase::registerHandlers(info);
    info.setEventHandler("listen-viz", ZYN_EVENT_THUNK(CAudioInterfaceBase, listenViz));
    info.setEventHandler("unlisten-viz", ZYN_EVENT_THUNK(CAudioInterfaceBase, unlistenViz));
    info.setEventHandler("request-viz-data", ZYN_EVENT_THUNK(CAudioInterfaceBase, requestVizData));
    info.setEventHandler("request-export-slot-names", ZYN_EVENT_THUNK(CAudioInterfaceBase, requestExportSlotNames));
    info.setEventHandler("request-internal-channel-count",
                         ZYN_EVENT_THUNK(CAudioInterfaceBase, requestInternalChannelCount));
    info.setEventHandler("request-group-count", ZYN_EVENT_THUNK(CAudioInterfaceBase, requestGroupCount));
    info.setEventHandler("request-io-channel-counts", ZYN_EVENT_THUNK(CAudioInterfaceBase, requestIOChannelCounts));
    info.setEventHandler("request-sample-rate", ZYN_EVENT_THUNK(CAudioInterfaceBase, requestSampleRate));
    info.setEventHandler("import-channel-labels", ZYN_EVENT_THUNK(CAudioInterfaceBase, importChannelLabels));
}

} // namespace zyn
