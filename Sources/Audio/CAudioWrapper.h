#pragma once

#include "Audio/CAudioExtParamHostBridge.h"
#include "Audio/CAudioInterfaceDataProvider.h"
#include "Core/COwnedBridge.h"
#include "Core/CString.h"
#include "Core/MustCheck.h"
#include "Platform/CCriticalSection.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace zyn {

class CApplicationData;
class CAudioEnv;
class CAudioInterfaceBase;
class CAudioExtParamList;
class CAudioParam;
class CAudioParamCollector;
class CAudioParamEvent;
class CAudioParamRegistry;
class CAudioProcessBase;
class CAudioProcessDefBase;
class CAudioVizCollector;
class CAudioWrapperInput;
class CAudioCCTable;
class CError;
class CMemoryBlock;
class CModOutput;
class CObject;
class COrvikContext;

// The host-independent part of a plug-in instance: builds the instance's
// object tree and its audio graph from the shared definitions, reads the
// product's settings, keeps the host's configuration (channels, rate,
// precision, offline state, tempo, latency) and turns it into the graph's
// state, and packs the parameter state into chunks. A host framework derives
// from it and supplies the calls back to its host.
//
// It is also the interface base's data provider, and keeps a few bridges:
// settings mirrored between parameters and the application-data stores
// (shared by every instance of the process), the display update asked of
// the host when the registry changes, and the window size that follows a
// parameter.
class CAudioWrapper : public CAudioExtParamHostBridge, public CAudioInterfaceDataProvider
{
public:
    // A parameter mirrored into an item of an application-data store:
    // defined in CAudioWrapperGlobalParam.h.
    class CGlobalParam;

    // Asks the host to update its display when the registry changed, unless
    // the wrapper itself made the change.
    class CProgramChangeBridge : public COwnedBridge<CAudioWrapper>
    {
    public:
        ~CProgramChangeBridge() override;
        void notify(const CBridgeNotification* data) override;
    };

    // Asks the host for a new editor size when the window-size parameter
    // changed.
    class CWinSizeParamListener : public COwnedBridge<CAudioWrapper>
    {
    public:
        ~CWinSizeParamListener() override;
        void notify(const CBridgeNotification* data) override;
    };

    static constexpr int32_t kPieceFrames = 512;
    // Events of one parameter a block dispatches without any queue growing,
    // and events kept ready for the audio thread's own changes.
    static constexpr int32_t kDispatchRoom = 64;
    static constexpr int32_t kPooledEvents = 32;
    static constexpr int32_t kMaxChannels = 32;
    static constexpr int32_t kMaxGroups = 8;
    // The head in front of the compressed record of a host chunk.
    static constexpr int32_t kChunkHeadBytes = 16;

    CAudioWrapper();
    ~CAudioWrapper() override;
    CAudioWrapper(const CAudioWrapper&) = delete;
    CAudioWrapper& operator=(const CAudioWrapper&) = delete;

    ZYN_MUST_CHECK virtual CError* init();
    virtual void updateDisplay() = 0;
    virtual void beginEdit(int32_t hostIndex) = 0;
    virtual void endEdit(int32_t hostIndex) = 0;
    virtual int32_t setWindowSize(int32_t width, int32_t height);
    virtual void onLatencyChange();

    // Fills block with the current program (preset) or the session bank, in
    // the host chunk layout when header is set. The block changes only on
    // success.
    ZYN_MUST_CHECK CError* getChunkData(CMemoryBlock& block, bool preset, bool header);
    // Applies a chunk of that kind; with the header a chunk of up to 16 bytes
    // changes nothing.
    ZYN_MUST_CHECK CError* setChunkData(const void* data, int32_t size, bool preset, bool header);

    // The integer grammar of the settings texts ("-", decimal, or hexadecimal
    // after "0x", "0X", "#", "$"); ok cleared for anything else.
    static int32_t parseSettingInt(const CString& text, bool& ok);
    // "major.minor" or "major.minor.build", each part a setting integer of 0
    // to 255 (the host reads the version as three bytes); false otherwise.
    static bool parseVersionText(const CString& text, int32_t& major, int32_t& minor, int32_t& build);
    // Exactly four characters, the first in the most significant byte.
    static bool pluginCodeOf(const CString& text, uint32_t& code);
    // The offline oversampling mode for a level at a rate, limited to 0..3.
    static int32_t offlineOversamplingMode(int32_t level, double sampleRate);

    // What the instance was built with and runs on; for the host framework
    // and for tests.
    const CString& appName() const { return m_appName; }
    const CString& vendorName() const { return m_vendorName; }
    uint32_t uniqueId() const { return m_uniqueId; }
    int32_t versionMajor() const { return m_versionMajor; }
    int32_t versionMinor() const { return m_versionMinor; }
    int32_t versionBuild() const { return m_versionBuild; }
    int32_t intChannelCount() const { return m_intChannelCount; }
    int32_t groupCount() const { return m_groupCount; }
    int32_t windowWidth() const { return m_windowWidth; }
    int32_t windowHeight() const { return m_windowHeight; }
    int32_t currentOversamplingMode() const { return m_currentOversamplingMode; }
    bool isStarted() const { return m_started; }
    CObject* rootObject() const { return m_root; }
    CObject* projectObject() const { return m_project; }
    CAudioEnv* env() const { return m_env; }
    CAudioParamCollector* paramCollector() const { return m_collector; }
    CAudioParamRegistry* paramRegistry() const { return m_registry; }
    CAudioExtParamList* extParamList() const { return m_extParams; }
    // The host index of a parameter's element in a group, or -1.
    int32_t hostIndexOf(const CAudioParam* param, int32_t element, int32_t group) const;
    CAudioInterfaceBase* interfaceBase() const { return m_interfaceBase; }
    // A copy of the host's input channel labels.
    std::vector<CString> channelLabels();
    int32_t globalParamCount() const { return int32_t(m_globalParams.size()); }

    // --- data provider ---
    uint32_t getInternalChannelCount() override;
    uint32_t getGroupCount() override;
    uint32_t getInputChannelCount() override;
    uint32_t getOutputChannelCount() override;
    uint32_t getSidechainChannelCount() override;
    double getSampleRate() override;
    void beginParamEdit(CAudioParam* param, int32_t group, int32_t element) override;
    void endParamEdit(CAudioParam* param, int32_t group, int32_t element) override;
    void importChannelLabels() override;

protected:
    // One label per host input: the names given (null: "IN1", "IN2", ...).
    // Takes the provider lock.
    void rebuildChannelLabels(int32_t count, const CString* names);
    // The window size from the window-size parameter at the current
    // user-interface scale; asks the host once started. 0 when the size
    // does not follow the parameter, else the host's answer or 1.
    int32_t syncWindowSize();
    CGlobalParam* newGlobalParam();
    // The settings mirrored between parameters and the stores.
    void bindGlobalParams();
    // Detaches the bridges towards the host and the stores, deletes the
    // global parameters: nothing calls back into a wrapper that is going.
    void releaseBridges();

    ZYN_MUST_CHECK CError* acquirePluginCode();
    ZYN_MUST_CHECK CError* parseVersion();
    void finishInit();

    // Processing, host side (9.108 of the design): see the source.
    void startProcessing();
    void stopProcessing();
    void restartProcessing();
    // After the priming frame of a start, its buffers marked before it: the
    // DSP context's slots for the worst block to come.
    void reserveBlockBuffers();
    void changeSampleRate(double sampleRate);
    void setOffline(bool offline);
    void setHostTempo(double tempo);
    void setHostRecording(bool recording);
    void acknowledgeLatency();
    void setParamValue(CAudioParam* param, double value, bool stamped, double time, const void* origin,
                       CAudioParamEvent** takenEvent = nullptr);
    // Host state reaches its parameters here. Inside a process call the
    // audio thread must not wait for another thread that holds the
    // parameter's lock or is notifying listeners: the parameter then keeps
    // its value for this block and gets the latest one at the start of the
    // next block that finds both free. Outside, the value is written at once.
    void writeHostValue(CAudioParam* param, double value, bool stamped);

    // Marks a process call: host-state values held back by an earlier one
    // are written first.
    class CProcessCallScope
    {
    public:
        explicit CProcessCallScope(CAudioWrapper& wrapper) : m_wrapper(wrapper)
        {
            m_wrapper.m_inProcessCall = true;
            if (m_wrapper.m_heldHostValueCount > 0)
                m_wrapper.writeHeldHostValues();
        }
        ~CProcessCallScope() { m_wrapper.m_inProcessCall = false; }
        CProcessCallScope(const CProcessCallScope&) = delete;
        CProcessCallScope& operator=(const CProcessCallScope&) = delete;

    private:
        CAudioWrapper& m_wrapper;
    };

    // One piece of at most kPieceFrames frames of the host's input channels
    // (float or double, a null channel is silence) into the graph, and the
    // graph run.
    void feedPiece(const void* const* inputs, bool doubleInput, int32_t offset, int32_t frames);
    // Advances the environment's time by a host block.
    void advanceTime(int32_t frames);

    // Set by the host framework from its host.
    bool m_fullChannelsAllowed = true;

    CObject* m_root = nullptr;
    CObject* m_project = nullptr;
    CObject* m_plugin = nullptr;
    CAudioExtParamList* m_extParams = nullptr;
    CAudioParamRegistry* m_registry = nullptr;
    CAudioEnv* m_env = nullptr;
    COrvikContext* m_context = nullptr;
    CAudioParamCollector* m_collector = nullptr;
    CAudioVizCollector* m_vizCollector = nullptr;
    CAudioInterfaceBase* m_interfaceBase = nullptr;
    CAudioCCTable* m_ccTable = nullptr;
    CAudioProcessDefBase* m_mainDef = nullptr;
    CAudioProcessDefBase* m_outputDef = nullptr;

    CAudioProcessBase* m_rootProcess = nullptr;
    CModOutput* m_output = nullptr;
    CAudioWrapperInput* m_input = nullptr;

    CString m_appName;
    CString m_vendorName;
    int32_t m_intChannelCount = 0;
    int32_t m_groupCount = 0;
    uint32_t m_uniqueId = 0;
    int32_t m_versionMajor = 0;
    int32_t m_versionMinor = 0;
    int32_t m_versionBuild = 0;
    int32_t m_realtimeOversamplingMode = 0;
    int32_t m_offlineOversamplingLevel = 1;
    bool m_forceTwoChannels = false;
    bool m_vizAlwaysActive = false;
    bool m_useHostTempo = false;
    bool m_useHostRecording = false;
    bool m_useWindowResizing = false;
    int32_t m_windowWidth = 0;
    int32_t m_windowHeight = 0;

    CAudioParam* m_paramOversamplingMode = nullptr;
    CAudioParam* m_paramOffline = nullptr;
    CAudioParam* m_paramLatencyChange = nullptr;
    CAudioParam* m_paramBpm = nullptr;
    CAudioParam* m_paramRec = nullptr;
    CAudioParam* m_paramWindowSize = nullptr;

    // Parameter -> (element << 8 | group) -> host index.
    std::map<const CAudioParam*, std::map<int32_t, int32_t>> m_hostParamMap;

    int32_t m_inputChannelCount = 0;
    int32_t m_outputChannelCount = 0;
    int32_t m_sidechainChannelCount = 0;
    bool m_configChanged = false;
    bool m_latencyReport = true;
    bool m_latencyAcknowledged = false;
    bool m_inputDouble = false;
    bool m_outputDouble = false;
    int32_t m_currentOversamplingMode = 0;
    double m_hostTempo = -1.0;
    bool m_hostRecording = false;
    bool m_hostOfflineState = false;

    CCriticalSection m_providerLock{4000};
    bool m_started = false;

    CProgramChangeBridge m_programChangeBridge;
    std::unique_ptr<CWinSizeParamListener> m_winSizeListener;
    // Owned; deleted from the last to the first.
    std::vector<CGlobalParam*> m_globalParams;
    // Provider lock held.
    std::vector<CString> m_channelLabels;

private:
    struct HeldHostValue
    {
        CAudioParam* param;
        double value;
        bool stamped;
    };
    // Offline state, oversampling mode, tempo, recording, latency change.
    static constexpr int32_t kMaxHeldHostValues = 8;

    // The write without waiting; false when a lock was busy.
    bool tryWriteHostValue(CAudioParam* param, double value, bool stamped);
    void writeHeldHostValues();

    bool m_inProcessCall = false;
    HeldHostValue m_heldHostValues[kMaxHeldHostValues] = {};
    int32_t m_heldHostValueCount = 0;

    ZYN_MUST_CHECK CError* createProcesses();

protected:
    // For the host framework's output writer: runs the output process over
    // what the graph has delivered, writing into the host's channels (float
    // or double by the output module's flag) from offset on; frames the
    // graph did not deliver are zero. Without outputs the delivered frames
    // are only taken.
    void writeOutputs(void* const* outputs, int32_t frames, int32_t offset);
};

} // namespace zyn
