#pragma once

#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CParamInterfaceClient.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

class CAudioInterfaceVizProcessor;

// The element "audio:interface-client": the editor's interface client with
// the instance's channel counts, sample rate and channel-group names, and the
// end of the visualisation exchange.
class CAudioInterfaceClient : public CParamInterfaceClient
{
public:
    // Keeps the client's copy of the group-names parameter.
    class CGroupNamesParamListener : public CParamInterfaceParamListener
    {
    public:
        ZYN_MUST_CHECK CError* paramInfo(CInputStream& in) override;
        void paramValues(const CAudioParamChange& change) override;

        CAudioInterfaceClient* owner = nullptr;
    };

    CAudioInterfaceClient() = default;
    ~CAudioInterfaceClient() override = default;

    // Starts from two channels and groups at 44100 Hz, asks the base for
    // the real values (answered before this returns) and follows the
    // group-names parameter named by "group-names-param".
    ZYN_MUST_CHECK CError* init() override;
    void deinit() override;

    // The name of a channel group (from 0): the group-names parameter's text
    // for it, or its number from 1 until the description has arrived.
    CString& getGroupName(CString& text, int32_t index) const;

    // --- visualisation ---
    // Set by the editor's viz exchange while it lives (not owned).
    void setVizProcessor(CAudioInterfaceVizProcessor* processor) { m_vizProcessor = processor; }
    CAudioInterfaceVizProcessor* vizProcessor() const { return m_vizProcessor; }
    void requestVizData();
    void requestExportSlotNames();
    // Follows a named source of the instance (exportSlot -1) or an entry of
    // an export slot (0 to 47); the new viz listener id, 0 when none is left.
    uint32_t listenViz(int32_t exportSlot, const CString& name);
    void unlistenViz(uint32_t id);
    int32_t vizListenerCount() const { return m_vizListeners.count(); }

    // --- messages of the base ---
    ZYN_MUST_CHECK virtual CError* clearClient();
    ZYN_MUST_CHECK virtual CError* startViz();
    ZYN_MUST_CHECK virtual CError* stopViz();
    ZYN_MUST_CHECK virtual CError* updateInternalChannelCount();
    ZYN_MUST_CHECK virtual CError* updateGroupCount();
    ZYN_MUST_CHECK virtual CError* updateIOChannelCounts();
    ZYN_MUST_CHECK virtual CError* updateSampleRate();
    ZYN_MUST_CHECK virtual CError* vizData();
    ZYN_MUST_CHECK virtual CError* exportSlotNames();
    // The editor's command: asks the base to import the host's labels.
    ZYN_MUST_CHECK virtual CError* importChannelLabels();

    int32_t internalChannelCount() const { return m_internalChannels; }
    int32_t groupCount() const { return m_groups; }
    int32_t inputChannelCount() const { return m_inputs; }
    int32_t outputChannelCount() const { return m_outputs; }
    int32_t sidechainChannelCount() const { return m_sidechains; }
    double sampleRate() const { return m_sampleRate; }
    const CAudioParamInfo& groupNamesInfo() const { return m_groupNamesInfo; }

    static void registerHandlers(CClassInfo& info);

private:
    void sendRequest(const char* name);

    int32_t m_internalChannels = 2;
    int32_t m_groups = 2;
    int32_t m_inputs = 2;
    int32_t m_outputs = 2;
    int32_t m_sidechains = 0;
    double m_sampleRate = 44100.0;
    CAudioParamInfo m_groupNamesInfo;
    CAudioParamStorage m_groupNames;
    CGroupNamesParamListener m_groupNamesListener;
    CAudioInterfaceVizProcessor* m_vizProcessor = nullptr;
    int32_t m_vizCounter = 0;
    CIntMap<CString> m_vizListeners;
};

} // namespace zyn
