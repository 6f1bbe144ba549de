#include "Audio/VST/CAudioWrapperVST.h"

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/Processes/CModOutput.h"
#include "Audio/VST/CAudioWrapperVSTEditor.h"
#include "Audio/VST/VstText.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CObject.h"
#include "Core/CRealConversion.h"
#include "Platform/CThread.h"
#include "UI/CWindowProc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace zyn {

namespace {

// Hosts below this version get two channels: they cannot take more.
constexpr int32_t kVstFullChannelsVersion = 2300;
// Vendor-specific requests of one host family: parameter value to text and
// text to value, answered with this marker.
constexpr int32_t kVstValueToText = 7;
constexpr int32_t kVstTextToValue = 27;
constexpr intptr_t kVstExtensionAnswer = 0xBEEF;
constexpr int32_t kVstExtensionCodeUpper = vstFourCharCode('s', 't', 'C', 'A');
constexpr int32_t kVstExtensionCodeLower = vstFourCharCode('s', 't', 'C', 'a');
constexpr int32_t kVstExtensionWheel = vstFourCharCode('W', 'h', 'e', 'e');
constexpr int32_t kVstExtensionUid = vstFourCharCode('F', 'U', 'I', 'D');
// Text to value: at most this many characters of the host's text are read.
constexpr size_t kVstValueTextLimit = 255;

struct CategoryRow
{
    const char* name;
    int32_t category;
};

constexpr CategoryRow kVstCategories[] = {
    {"kPlugCategUnknown", 0},    {"kPlugCategEffect", 1},       {"kPlugCategSynth", 2},
    {"kPlugCategAnalysis", 3},   {"kPlugCategMastering", 4},    {"kPlugCategSpacializer", 5},
    {"kPlugCategRoomFx", 6},     {"kPlugSurroundFx", 7},        {"kPlugCategRestoration", 8},
    {"kPlugCategOfflineProcess", 9}, {"kPlugCategShell", 10},   {"kPlugCategGenerator", 11},
};

struct CapabilityRow
{
    const char* text;
    intptr_t answer;
};

constexpr CapabilityRow kVstCapabilities[] = {
    {"hasCockosExtensions", intptr_t(0xBEEF0000)},
    {"receiveVstMidiEvent", 1},
    {"receiveVstTimeInfo", 1},
};

// Host texts are 8-bit, in the host system's Western code page
// (vstHostChar); a character beyond it, a pair of surrogates included, is
// one '?'.
void vstCopyString(char* target, size_t bufferSize, const CString& text)
{
    if (!target || bufferSize == 0)
        return;
    size_t n = 0;
    for (int32_t i = 0; n + 1 < bufferSize && i < text.length(); ++i) {
        const uint16_t unit = text.at(i);
        if (unit >= 0xD800 && unit < 0xDC00 && text.at(i + 1) >= 0xDC00 && text.at(i + 1) < 0xE000)
            ++i;
        target[n++] = vstHostChar(unit);
    }
    target[n] = 0;
}

// A host's text, each byte the character it stands for in the host's code
// page; 8-bit where every character fits.
CString vstHostText(const char* text)
{
    const int32_t length = int32_t(std::strlen(text));
    bool wide = false;
    for (int32_t i = 0; i < length; ++i)
        wide = wide || vstCharOfHostByte(uint8_t(text[i])) > 0xFF;
    if (!wide)
        return CString(text);
    CString out;
    out.widen();
    out.resize(length, false);
    for (int32_t i = 0; i < length; ++i)
        out.wchars()[i] = char16_t(vstCharOfHostByte(uint8_t(text[i])));
    return out;
}

CString vstPresetPart(const CString& name)
{
    CString bank;
    CString preset;
    splitBankPresetName(name, bank, preset);
    return preset;
}

} // namespace

CAudioWrapperVST::CAudioWrapperVST(audioMasterCallback host) : AudioEffectX(host, 1, 1)
{
}

CAudioWrapperVST::~CAudioWrapperVST()
{
    // A process call the host left running ends before anything goes: the
    // whole call, also what it does for its host once out of the gate.
    // What it kept for later is dropped (the instance is going), so it
    // waits for nothing another thread holds. Without the control lock,
    // which such a call may be waiting for.
    m_processGate.shutForGood();
    // The editor's tree talks to the audio tree: it goes first.
    if (AEffEditor* editor = getEditor())
        editor->close();
    deallocateArrangement(&m_inputArrangement);
    deallocateArrangement(&m_outputArrangement);
    // The wrapper part, which owns the object tree, goes next; the effect
    // part (and its editor) after it.
}

intptr_t CAudioWrapperVST::capabilityAnswer(const char* text)
{
    if (!text)
        return 0;
    for (const CapabilityRow& row : kVstCapabilities)
        if (std::strcmp(row.text, text) == 0)
            return row.answer;
    return 0;
}

int32_t CAudioWrapperVST::categoryOf(const CString& name)
{
    for (const CategoryRow& row : kVstCategories)
        if (name == CString(row.name))
            return row.category;
    return 0;
}

CError* CAudioWrapperVST::init()
{
    if (CError* e = CAudioWrapper::init())
        return CError::add(e, ZYN_HERE);
    const int32_t hostVersion = getMasterVersion();
    char text[kVstMaxProductStrLen + 1];
    if (getHostProductString(text))
        m_hostProduct = CString(text);
    if (getHostVendorString(text))
        m_hostVendor = CString(text);
    m_doublePrecision = false;

    m_fullChannelsAllowed =
        hostVersion >= kVstFullChannelsVersion && !m_forceTwoChannels && !(m_hostProduct == CString("Sony ACID Pro"));
    const bool lockWanted = [&] {
        if (CApplicationData::readString(CGlobalData::instance(), CString("vst-func-sync"), CString("0")) ==
                CString("1") ||
            CApplicationData::readString(CGlobalData::instance(), CString("vst-func-sync"), CString("0")) ==
                CString("true"))
            return true;
        for (const char* pattern : {"*WaveLab*", "*Samplitude*", "*Tracktion*"})
            if (m_hostProduct.matchWildcard(CString(pattern)))
                return true;
        return false;
    }();
    if (lockWanted)
        m_wrapperLock = std::make_unique<CCriticalSection>(4000);

    setUniqueID(int32_t(m_uniqueId));
    setNumPrograms(m_registry->getProgramCount());
    setNumParams(m_extParams->count());
    programsAreChunks(true);
    canProcessReplacing(true);
    takesMissingArrays(true);
    canDoubleReplacing(true);
    if (!m_fullChannelsAllowed)
        m_intChannelCount = 2;
    setNumInputs(m_intChannelCount);
    setNumOutputs(m_intChannelCount);
    // A press in the editor takes the keyboard focus, but for the one host
    // whose windows then lose their keys.
    setClickTakesFocus(!(m_hostVendor == CString("Steinberg")));
    rebuildLabels();
    finishInit();
    if (CAudioWrapperVSTEditor::isOffered())
        setEditor(new (std::nothrow) CAudioWrapperVSTEditor(this, m_root, m_windowWidth, m_windowHeight));
    return nullptr;
}

bool CAudioWrapperVST::isControlCallRunning()
{
    if (!m_controlLock.tryEnter())
        return true;
    m_controlLock.leave();
    return false;
}

void CAudioWrapperVST::updateOffline()
{
    const bool offline = getCurrentProcessLevel() == kVstProcessLevelOffline;
    if (offline != m_hostOffline) {
        m_hostOffline = offline;
        setOffline(offline);
    }
}

void CAudioWrapperVST::resume()
{
    // Asked from inside a process call, on its thread (before any lock: the
    // holder of the control lock may be waiting for this very call).
    if (m_processGate.isCallerInside()) {
        m_deferredCalls.askResume();
        return;
    }
    underControl([this] { resumeNow(); });
}

void CAudioWrapperVST::suspend()
{
    // From inside a process call: as in resume.
    if (m_processGate.isCallerInside()) {
        m_deferredCalls.askSuspend();
        return;
    }
    underControl([this] { suspendNow(); });
}

template <typename Work>
void CAudioWrapperVST::underControl(Work work)
{
    CCriticalSectionLock control(m_controlLock);
    // Held in place: a process call's thread carries out what it kept
    // through here.
    std::optional<CCriticalSectionLock> hold;
    if (m_wrapperLock)
        hold.emplace(*m_wrapperLock);
    // A process call still running from before (the host's order broken)
    // ends first; those arriving meanwhile give silence.
    m_processGate.close();
    // What a process call kept was asked before this call: it runs first,
    // as it would have had it run when asked, and this call has the last
    // word, as the host's last call.
    carryOutKept();
    work();
    m_processGate.open();
}

void CAudioWrapperVST::carryOutKept()
{
    const CAudioWrapperDeferredCalls asked = m_deferredCalls.take();
    // The instance is going: it needs no rebuilding, and its end waits for
    // this call, whatever this call would wait for.
    if (m_processGate.isShut())
        return;
    if (asked.hasPrecision())
        setPrecisionNow(asked.isDoublePrecision());
    for (int32_t i = 0; i < asked.mainsCount(); ++i) {
        if (m_processGate.isShut())
            return;
        if (asked.isResumeAt(i))
            resumeNow();
        else
            suspendNow();
    }
}

void CAudioWrapperVST::resumeNow()
{
    m_env->blockLength = getBlockSize();
    changeSampleRate(double(AudioEffect::getSampleRate()));
    updateOffline();
    int32_t in = 0;
    int32_t out = 0;
    {
        CCriticalSectionLock kept(m_arrangementLock);
        in = m_inputArrangement ? m_inputArrangement->numChannels : getNumInputs();
        out = m_outputArrangement ? m_outputArrangement->numChannels : getNumOutputs();
    }
    m_inputDouble = m_doublePrecision;
    m_outputDouble = m_doublePrecision;
    {
        CCriticalSectionLock envHold(m_env->lock);
        if (in != m_inputChannelCount) {
            m_inputChannelCount = in;
            m_configChanged = true;
        }
        if (out != m_outputChannelCount) {
            m_outputChannelCount = out;
            m_configChanged = true;
        }
    }
    m_output->setDoublePrecision(m_outputDouble);
    m_output->setOutputChannelCount(out);
    startProcessing();
    setInitialDelay(m_env->latency);
    acknowledgeLatency();
}

void CAudioWrapperVST::suspendNow()
{
    // A host may go on calling a suspended instance: its calls find the
    // processing stopped and give silence.
    stopProcessing();
}

void CAudioWrapperVST::followHostState()
{
    updateOffline();
    if (!m_useHostTempo && !m_useHostRecording)
        return;
    int32_t filter = 0;
    if (m_useHostTempo)
        filter |= kVstTempoValid;
    if (m_useHostRecording)
        filter |= kVstTransportPlaying | kVstTransportCycleActive | kVstTransportRecording;
    const VstTimeInfo* time = getTimeInfo(filter);
    if (!time)
        return;
    if ((time->flags & kVstTempoValid) && std::isfinite(time->tempo))
        setHostTempo(time->tempo);
    if (m_useHostRecording)
        setHostRecording((time->flags & kVstTransportRecording) != 0);
}

template <typename T>
void CAudioWrapperVST::processBlock(T** inputs, T** outputs, int32_t frames)
{
    // Counted to the end: the instance's end waits for all of the call.
    m_processGate.beginCall();
    bool report = false;
    bool kept = false;
    bool keptResume = false;
    {
        // Held in place: a block takes nothing from the heap.
        std::optional<CCriticalSectionLock> hold;
        if (m_wrapperLock)
            hold.emplace(*m_wrapperLock);
        if (!m_processGate.tryEnter()) {
            // In the middle of a suspend, resume or precision change, or
            // another thread's call running: nothing of the instance is
            // this call's to touch. The host hears silence.
            for (int32_t c = 0; outputs && frames > 0 && c < getNumOutputs(); ++c)
                if (outputs[c])
                    std::fill(outputs[c], outputs[c] + frames, T(0));
            m_processGate.endCall();
            return;
        }
        report = runBlock(inputs, outputs, frames);
        // What the host asked from inside stays kept until a control call
        // carries it out: this call's own, once out, or another thread's
        // that comes first.
        kept = !m_deferredCalls.empty();
        keptResume = m_deferredCalls.hasResume();
        m_processGate.leave();
    }
    // Outside the gate and the wrapper lock, still before the host has its
    // call back. What the host asked from inside the block, and a suspend
    // or resume it answers the latency report with, take the control lock,
    // whose holder on another thread may be waiting for the gate or for the
    // wrapper lock.
    if (kept && !m_processGate.isShut())
        underControl([] {});
    // A kept resume, whoever carries it out, announces the latency found in
    // the block. A closing instance tells its host nothing more.
    if (report && !keptResume && !m_processGate.isShut())
        ioChanged();
    m_processGate.endCall();
}

template <typename T>
bool CAudioWrapperVST::runBlock(T** inputs, T** outputs, int32_t frames)
{
    constexpr bool isDouble = sizeof(T) == sizeof(double);
    const CProcessCallScope call(*this);
    followHostState();
    const int32_t latency = m_env->latency;
    m_vizCollector->processBlock();
    // A setter listing its change right now holds the queue for a moment:
    // its events, and all others pending, go at the next block.
    // A suspended instance runs no process to take the changes: handed over,
    // each would wait in the processes' queues until the next resume, so a
    // host that keeps calling a suspended instance would grow them without
    // bound. Kept pending they merge, and the resume hands them over.
    if (m_env->active)
        m_collector->tryDispatchEvents(m_env->time);
    // The buffers are of the callback's sample type, whatever precision the
    // host announced: reading doubles as floats would be noise.
    m_output->setDoublePrecision(isDouble);
    // Without an input array every input is silence; without an output array
    // the block still runs and its output is dropped, so the next block goes
    // on from where this one ended.
    if (frames > 0) {
        // A suspended instance has no configuration to run: silence.
        const int32_t written = m_env->active ? m_output->outputChannelCount() : 0;
        if (written > 0) {
            for (int32_t offset = 0; offset < frames; offset += kPieceFrames) {
                const int32_t m = frames - offset < kPieceFrames ? frames - offset : kPieceFrames;
                feedPiece(reinterpret_cast<const void* const*>(inputs), isDouble, offset, m);
                writeOutputs(reinterpret_cast<void* const*>(outputs), m, offset);
            }
            advanceTime(frames);
        }
        // Outputs beyond the arrangement the host chose still belong to the
        // host's block: they get silence, not what the buffers held.
        for (int32_t c = written; outputs && c < getNumOutputs(); ++c)
            if (outputs[c])
                std::fill(outputs[c], outputs[c] + frames, T(0));
    }
    m_output->setDoublePrecision(m_outputDouble);
    if (m_env->latency != latency)
        onLatencyChange();
    if (!m_latencyReport)
        return false;
    m_latencyReport = false;
    return true;
}

void CAudioWrapperVST::processReplacing(float** inputs, float** outputs, int32_t sampleFrames)
{
    processBlock(inputs, outputs, sampleFrames);
}

void CAudioWrapperVST::processDoubleReplacing(double** inputs, double** outputs, int32_t sampleFrames)
{
    processBlock(inputs, outputs, sampleFrames);
}

void CAudioWrapperVST::setParameter(int32_t index, float value)
{
    if (index < 0 || index >= m_extParams->count())
        return;
    if (CAudioExtParam* item = m_extParams->entry(index))
        item->setNormalized(double(value));
}

float CAudioWrapperVST::getParameter(int32_t index)
{
    if (index < 0 || index >= m_extParams->count())
        return 0.0f;
    const CAudioExtParam* item = m_extParams->entry(index);
    return item ? float(item->lastNormalized()) : 0.0f;
}

int32_t CAudioWrapperVST::getProgram()
{
    return m_registry->getCurrentProgram();
}

void CAudioWrapperVST::setProgram(int32_t program)
{
    const uint32_t before = m_hostLoadThread.exchange(CThread::currentId());
    AudioEffectX::setProgram(program);
    m_registry->setCurrentProgram(program, static_cast<AudioEffect*>(this));
    m_hostLoadThread.store(before);
}

void CAudioWrapperVST::setProgramName(const char* name)
{
    char text[kVstMaxProgNameLen];
    vstCopyText(text, sizeof text, name, kVstMaxProgNameLen);
    CString full = m_registry->id();
    full.append(CString(":"));
    full.append(vstHostText(text));
    CCriticalSectionLock hold(m_registry->lock());
    m_registry->renameCurrentPreset(full, true, true, true, static_cast<AudioEffect*>(this), nullptr, -1);
}

void CAudioWrapperVST::getProgramName(char* name)
{
    vstCopyString(name, kVstMaxProgNameLen, vstPresetPart(m_registry->getCurrentProgramName()));
}

bool CAudioWrapperVST::getProgramNameIndexed(int32_t, int32_t index, char* text)
{
    if (index < 0 || index >= m_registry->getProgramCount())
        return false;
    vstCopyString(text, kVstMaxProgNameLen, vstPresetPart(m_registry->getProgramName(index)));
    return true;
}

void CAudioWrapperVST::getParameterLabel(int32_t index, char* label)
{
    CAudioExtParam* item = index >= 0 && index < m_extParams->count() ? m_extParams->entry(index) : nullptr;
    vstCopyString(label, kVstMaxParamStrLen, item ? item->getLabel() : CString());
}

void CAudioWrapperVST::getParameterDisplay(int32_t index, char* text)
{
    CAudioExtParam* item = index >= 0 && index < m_extParams->count() ? m_extParams->entry(index) : nullptr;
    vstCopyString(text, kVstMaxParamStrLen, item ? item->getDisplayText() : CString());
}

void CAudioWrapperVST::getParameterName(int32_t index, char* text)
{
    CAudioExtParam* item = index >= 0 && index < m_extParams->count() ? m_extParams->entry(index) : nullptr;
    vstCopyString(text, kVstMaxParamStrLen, item ? item->extName() : CString());
}

int32_t CAudioWrapperVST::getChunk(void** data, bool isPreset)
{
    if (CError* e = getChunkData(m_chunk, isPreset, true)) {
        CError::logAndDelete(e);
        *data = nullptr;
        return 0;
    }
    *data = m_chunk.data();
    return m_chunk.size();
}

int32_t CAudioWrapperVST::setChunk(void* data, int32_t byteSize, bool isPreset)
{
    const uint32_t before = m_hostLoadThread.exchange(CThread::currentId());
    CError* e = setChunkData(data, byteSize, isPreset, true);
    m_hostLoadThread.store(before);
    if (e) {
        CError::logAndDelete(e);
        return 0;
    }
    return 1;
}

bool CAudioWrapperVST::setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
{
    // An arrangement without channels would leave the instance with none,
    // and every later resume with nothing to run: refused like any other
    // count the instance cannot take, keeping the arrangement before it.
    if (!input || !output || input->numChannels < 1 || output->numChannels < 1)
        return false;
    if (input->numChannels > getNumInputs() || output->numChannels > getNumOutputs())
        return false;
    if (input->numChannels != output->numChannels && output->numChannels != 1 && output->numChannels != 2)
        return false;
    // A resume on another thread reads the kept arrangements.
    CCriticalSectionLock kept(m_arrangementLock);
    // Both copies are made before either replaces a kept one.
    VstSpeakerArrangement* in = nullptr;
    VstSpeakerArrangement* out = nullptr;
    if (!matchArrangement(&in, input) || !matchArrangement(&out, output)) {
        deallocateArrangement(&in);
        return false;
    }
    deallocateArrangement(&m_inputArrangement);
    deallocateArrangement(&m_outputArrangement);
    m_inputArrangement = in;
    m_outputArrangement = out;
    rebuildLabels();
    return true;
}

void CAudioWrapperVST::rebuildLabels()
{
    if (!m_inputArrangement) {
        rebuildChannelLabels(getNumInputs(), nullptr);
        return;
    }
    // The copy holds numChannels speakers after its head, whatever the
    // declared array says; a name is read to its field's end at most, since
    // hosts do not always terminate it.
    const auto* speakers = reinterpret_cast<const VstSpeakerProperties*>(
        reinterpret_cast<const char*>(m_inputArrangement) + kVstSpeakerArrangementHeader);
    std::vector<CString> names;
    names.reserve(size_t(m_inputArrangement->numChannels));
    for (int32_t i = 0; i < m_inputArrangement->numChannels; ++i) {
        char name[kVstMaxNameLen + 1];
        vstCopyText(name, sizeof name, speakers[i].name, kVstMaxNameLen);
        names.push_back(CString(name));
    }
    rebuildChannelLabels(int32_t(names.size()), names.data());
}

bool CAudioWrapperVST::getSpeakerArrangement(VstSpeakerArrangement** input, VstSpeakerArrangement** output)
{
    CCriticalSectionLock kept(m_arrangementLock);
    const bool both = m_inputArrangement && m_outputArrangement;
    *input = both ? m_inputArrangement : nullptr;
    *output = both ? m_outputArrangement : nullptr;
    return both;
}

bool CAudioWrapperVST::setProcessPrecision(int32_t precision)
{
    if (precision != kVstProcessPrecision32 && precision != kVstProcessPrecision64)
        return false;
    if (m_processGate.isCallerInside()) {
        m_deferredCalls.askPrecision(precision == kVstProcessPrecision64);
        return true;
    }
    // A block reads the output module's sample type per piece: changed
    // under a running block, it would write doubles into the host's floats.
    underControl([this, precision] { setPrecisionNow(precision == kVstProcessPrecision64); });
    return true;
}

void CAudioWrapperVST::setPrecisionNow(bool doubles)
{
    m_doublePrecision = doubles;
    m_inputDouble = m_doublePrecision;
    m_outputDouble = m_doublePrecision;
    m_output->setDoublePrecision(m_doublePrecision);
    m_output->setOutputChannelCount(m_outputChannelCount);
}

int32_t CAudioWrapperVST::processEvents(VstEvents*)
{
    // MIDI is accepted and has no use in this instance.
    return 1;
}

bool CAudioWrapperVST::getEffectName(char* name)
{
    vstCopyString(name, kVstMaxEffectNameLen, m_appName);
    return true;
}

bool CAudioWrapperVST::getVendorString(char* text)
{
    vstCopyString(text, kVstMaxVendorStrLen, m_vendorName);
    return true;
}

bool CAudioWrapperVST::getProductString(char* text)
{
    CString product = m_vendorName;
    product.append(CString(" "));
    product.append(m_appName);
    vstCopyString(text, kVstMaxProductStrLen, product);
    return true;
}

int32_t CAudioWrapperVST::getVendorVersion()
{
    // Each part is 0 to 255: initialisation refuses anything else.
    return m_versionMajor << 16 | m_versionMinor << 8 | m_versionBuild;
}

intptr_t CAudioWrapperVST::vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt)
{
    if (index == kVstValueToText || index == kVstTextToValue) {
        if (!ptr)
            return 0;
        char* text = static_cast<char*>(ptr);
        CAudioExtParam* item =
            value >= 0 && value < m_extParams->count() ? m_extParams->entry(int32_t(value)) : nullptr;
        if (!item) {
            text[0] = 0;
            return kVstExtensionAnswer;
        }
        if (index == kVstValueToText) {
            vstCopyString(text, kVstMaxParamStrLen, item->normalizedToText(double(opt)));
            return kVstExtensionAnswer;
        }
        // The host's text is read to a bound, and the answer written within
        // the parameter text size the host's buffer has at least.
        char input[kVstValueTextLimit + 1];
        vstCopyText(input, sizeof input, text, kVstValueTextLimit);
        const double normalised = item->textToNormalized(CString(input));
        if (std::isnan(normalised)) {
            text[0] = 0;
            return kVstExtensionAnswer;
        }
        // Six decimals, as "%f" writes them, with '.' whatever locale the
        // host set; cut, as printf into the same room would cut it.
        char number[CRealConversion::kMaxChars + 1];
        CRealConversion().write(normalised, number);
        vstCopyText(text, kVstMaxParamStrLen + 1, number);
        return kVstExtensionAnswer;
    }
    if (index == kVstExtensionCodeUpper || index == kVstExtensionCodeLower) {
        if (value == kVstExtensionWheel)
            return getEditor() && getEditor()->onWheel(opt) ? 1 : 0;
        if (value == kVstExtensionUid && ptr) {
            uint8_t guid[16] = {};
            std::memset(ptr, 0, 16);
            const CString& text = m_project->getAttrString(CString("plugin-uuid"));
            if (!text.parseGuid(guid))
                return 0;
            std::memcpy(ptr, guid, 16);
            return 1;
        }
    }
    return 0;
}

intptr_t CAudioWrapperVST::canDo(const char* text)
{
    return capabilityAnswer(text);
}

int32_t CAudioWrapperVST::getPlugCategory()
{
    return categoryOf(m_project->getAttrString(CString("plugin-category-vst")));
}

void CAudioWrapperVST::automateParam(int32_t hostIndex, double normalised)
{
    if (!m_started || !hasHost())
        return;
    if (m_hostLoadThread.load(std::memory_order_relaxed) == CThread::currentId())
        return;
    callHost(audioMasterAutomate, hostIndex, 0, nullptr, float(normalised));
}

void CAudioWrapperVST::updateDisplay()
{
    if (m_started)
        AudioEffectX::updateDisplay();
}

void CAudioWrapperVST::beginEdit(int32_t hostIndex)
{
    if (m_started)
        AudioEffectX::beginEdit(hostIndex);
}

void CAudioWrapperVST::endEdit(int32_t hostIndex)
{
    if (m_started)
        AudioEffectX::endEdit(hostIndex);
}

int32_t CAudioWrapperVST::setWindowSize(int32_t width, int32_t height)
{
    // Without an editor there is no window to size: a failure, not success.
    auto* editor = dynamic_cast<CAudioWrapperVSTEditor*>(getEditor());
    if (!editor)
        return 0;
    editor->setSize(width, height);
    return sizeWindow(width, height) ? 1 : 0;
}

} // namespace zyn
