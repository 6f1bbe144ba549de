#pragma once

#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CParamInterfaceClient.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Core/MustCheck.h"

#include <cstdint>

namespace zyn {

// The element "audio:interface-client": the editor's interface client with
// the instance's channel counts, sample rate and channel-group names.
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

    // --- messages of the base ---
    ZYN_MUST_CHECK virtual CError* updateInternalChannelCount();
    ZYN_MUST_CHECK virtual CError* updateGroupCount();
    ZYN_MUST_CHECK virtual CError* updateIOChannelCounts();
    ZYN_MUST_CHECK virtual CError* updateSampleRate();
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
};

} // namespace zyn
