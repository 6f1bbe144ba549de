#pragma once

#include "Audio/CAudioWrapper.h"
#include "Audio/CAudioWrapperDeferredCalls.h"
#include "Audio/CAudioWrapperProcessGate.h"
#include "Audio/VST/AudioEffectX.h"
#include "Core/CMemoryBlock.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace zyn {

// One plug-in instance as a VST 2.4 host sees it: the effect role on top of
// the host-independent wrapper. The host's calls become the wrapper's
// operations; the wrapper's calls back (automation, edits, display) go to the
// host.
class CAudioWrapperVST : public AudioEffectX, public CAudioWrapper
{
public:
    explicit CAudioWrapperVST(audioMasterCallback host);
    ~CAudioWrapperVST() override;

    ZYN_MUST_CHECK CError* init() override;

    // --- the host's calls ---
    void suspend() override;
    void resume() override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames) override;
    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    int32_t getProgram() override;
    void setProgram(int32_t program) override;
    void setProgramName(const char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    int32_t getChunk(void** data, bool isPreset) override;
    int32_t setChunk(void* data, int32_t byteSize, bool isPreset) override;
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override;
    bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output) override;
    bool getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output) override;
    bool setProcessPrecision(int32_t precision) override;
    int32_t processEvents(VstEvents* events) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int32_t getVendorVersion() override;
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override;
    intptr_t canDo(const char* text) override;
    int32_t getPlugCategory() override;

    // --- the wrapper's calls towards the host ---
    void automateParam(int32_t hostIndex, double normalised) override;
    void updateDisplay() override;
    void beginEdit(int32_t hostIndex) override;
    void endEdit(int32_t hostIndex) override;
    int32_t setWindowSize(int32_t width, int32_t height) override;

    // What initialisation learnt of the host; for tests.
    const CString& hostProduct() const { return m_hostProduct; }
    const CString& hostVendor() const { return m_hostVendor; }
    bool hasWrapperLock() const { return m_wrapperLock != nullptr; }
    // True while another thread's suspend, resume or precision change
    // runs; for tests.
    bool isControlCallRunning();
    // True once the instance has begun to go (its destructor waits for the
    // process calls still running); for tests.
    bool isClosing() const { return m_processGate.isShut(); }

    // The capability texts and the categories the instance knows.
    static intptr_t capabilityAnswer(const char* text);
    static int32_t categoryOf(const CString& name);

private:
    template <typename T>
    void processBlock(T** inputs, T** outputs, int32_t frames);
    // The block inside the process gate; true when the host is to hear of
    // a latency change.
    template <typename T>
    bool runBlock(T** inputs, T** outputs, int32_t frames);
    // A suspend, resume or precision change: under the control lock (and
    // the wrapper lock, when the instance has one) with the gate closed,
    // after what a process call kept.
    template <typename Work>
    void underControl(Work work);
    // What the host asked from inside a process call, in order; on the
    // thread of whichever control call comes first, that call's own or
    // another's. Under control.
    void carryOutKept();
    // The work of resume, suspend and setProcessPrecision, under control.
    void resumeNow();
    void suspendNow();
    void setPrecisionNow(bool doubles);
    void followHostState();
    void updateOffline();
    // The channel labels from the kept input arrangement's speaker names,
    // or numbered for the inputs when the host set none.
    void rebuildLabels();

    std::unique_ptr<CCriticalSection> m_wrapperLock;
    // Closed only while a suspend, resume or precision change works, and
    // shut for good by the destructor; a call that finds it closed gives
    // the host silence.
    CAudioWrapperProcessGate m_processGate;
    // What the host asked from inside a process call, on its thread, until
    // a control call carries it out. Touched only by the call inside the
    // gate, and by a control call that has closed the gate.
    CAudioWrapperDeferredCalls m_deferredCalls;
    // One host call at a time of those that close the gate (suspend,
    // resume, precision). Never taken inside the gate or under the wrapper
    // lock by the audio thread: the holder may be waiting for either.
    CCriticalSection m_controlLock{CCriticalSection::kDefaultSpinCount};
    // The kept speaker arrangements, which a resume reads. Never held while
    // the gate closes, so a host may set them from inside a process call.
    CCriticalSection m_arrangementLock{CCriticalSection::kDefaultSpinCount};
    CMemoryBlock m_chunk;
    VstSpeakerArrangement* m_inputArrangement = nullptr;
    VstSpeakerArrangement* m_outputArrangement = nullptr;
    CString m_hostProduct;
    CString m_hostVendor;
    bool m_hostOffline = false;
    bool m_doublePrecision = false;
    // The thread running a load the host asked for (a program change or a
    // chunk), 0 when none runs. What such a load changes is the host's own
    // request and is not reported back to it as automation; an edit made
    // meanwhile on another thread, in the editor, still is.
    std::atomic<uint32_t> m_hostLoadThread{0};
};

} // namespace zyn
