#include "Audio/CAudioWrapper.h"

#include "Audio/CAudioCCTable.h"
#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamEvent.h"
#include "Audio/CAudioParamEventPool.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/CAudioWrapperGlobalParam.h"
#include "Audio/CAudioWrapperInput.h"
#include "Audio/COrvikContext.h"
#include "Audio/COrvikContextObject.h"
#include "Audio/Processes/CModOutput.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CMemoryBlock.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/LibraryStartup.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace zyn {

namespace {

constexpr uint32_t wrapperTag(const char (&text)[5])
{
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

constexpr uint32_t kWrapperPresetTag = wrapperTag("aprs");
constexpr uint32_t kWrapperBankTag = wrapperTag("abnk");
// A field after the bank record of a bank chunk: the tag, the byte count that
// follows, then that many bytes. The bank record has no place for the program
// a project was saved on, and readers of the record alone never look past it.
constexpr uint32_t kWrapperProgramTag = wrapperTag("prog");
constexpr uint32_t kWrapperProgramBytes = 4;

// True for exactly "1" or "true".
bool wrapperFlag(const CString& text)
{
    return text == CString("1") || text == CString("true");
}

CString wrapperGlobal(const char* name, const char* defaultText)
{
    return CApplicationData::readString(CGlobalData::instance(), CString(name), CString(defaultText));
}

int32_t wrapperRound(double value)
{
    return int32_t(std::lround(value));
}

// The program field of a bank chunk, -1 when the chunk has none (saved before
// it was written) or its fields do not read: a field claiming more bytes than
// are left. Fields of other tags are skipped.
int32_t wrapperChunkProgram(CMemoryReader& in)
{
    int32_t program = -1;
    for (;;) {
        uint64_t position = 0;
        uint64_t size = 0;
        uint32_t tag = 0;
        uint32_t bytes = 0;
        CError* e = in.getPosition(position);
        if (!e)
            e = in.getSize(size);
        if (!e && size - position < 8)
            return program;
        if (!e)
            e = in.readInt(tag);
        if (!e)
            e = in.readInt(bytes);
        if (!e && bytes > size - position - 8)
            return -1;
        if (!e && tag == kWrapperProgramTag && bytes == kWrapperProgramBytes)
            e = in.readInt(program);
        else if (!e)
            e = in.consume(int32_t(bytes));
        if (e) {
            delete e;
            return -1;
        }
    }
}

// The host's 32-bit samples to and from the graph's doubles, four at a time:
// all four are read before any is written, which lets the compiler use
// vector instructions whatever it assumes of the two buffers.
void widenHostSamples(const float* from, double* to, int32_t count)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        double v[4];
        for (int32_t k = 0; k < 4; ++k)
            v[k] = double(from[i + k]);
        for (int32_t k = 0; k < 4; ++k)
            to[i + k] = v[k];
    }
    for (; i < count; ++i)
        to[i] = double(from[i]);
}

void narrowToHostSamples(const double* from, float* to, int32_t count)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        float v[4];
        for (int32_t k = 0; k < 4; ++k)
            v[k] = float(from[i + k]);
        for (int32_t k = 0; k < 4; ++k)
            to[i + k] = v[k];
    }
    for (; i < count; ++i)
        to[i] = float(from[i]);
}

} // namespace

CAudioWrapper::CAudioWrapper()
{
    m_programChangeBridge.owner = this;
}

CAudioWrapper::~CAudioWrapper()
{
    if (m_context)
        m_context->flush();
    // Before the tree goes: a store notification from another instance, a
    // registry or parameter change must find no bridge of this wrapper.
    releaseBridges();
    // The interface base keeps no pointer to a provider that is going.
    if (m_interfaceBase)
        m_interfaceBase->setDataProvider(nullptr);
    if (m_input)
        m_input->disconnect();
    if (m_rootProcess)
        m_rootProcess->disconnect();
    delete m_input;
    m_input = nullptr;
    CAudioProcessBase* root = m_rootProcess;
    m_rootProcess = nullptr;
    delete root;
    CModOutput* output = m_output;
    m_output = nullptr;
    delete output;
    // The host parameters must not call back into a wrapper that is going.
    if (m_extParams)
        for (int32_t i = 0; i < m_extParams->count(); ++i)
            if (CAudioExtParam* item = m_extParams->entry(i))
                item->setHost(i, nullptr);
    if (m_root)
        CObject::destroyTree(m_root);
    m_root = nullptr;
    m_winSizeListener.reset();
    for (auto it = m_globalParams.rbegin(); it != m_globalParams.rend(); ++it)
        delete *it;
    m_globalParams.clear();
}

int32_t CAudioWrapper::setWindowSize(int32_t, int32_t)
{
    return 0;
}

int32_t CAudioWrapper::parseSettingInt(const CString& text, bool& ok)
{
    ok = false;
    return text.toInt(0, &ok);
}

int32_t CAudioWrapper::offlineOversamplingMode(int32_t level, double sampleRate)
{
    int64_t mode = level;
    if (sampleRate < 72000.0)
        mode = int64_t(level) + 1;
    else if (sampleRate >= 144000.0)
        mode = int64_t(level) - 1;
    return int32_t(std::clamp<int64_t>(mode, 0, 3));
}

int32_t CAudioWrapper::hostIndexOf(const CAudioParam* param, int32_t element, int32_t group) const
{
    const auto found = m_hostParamMap.find(param);
    if (found == m_hostParamMap.end())
        return -1;
    const auto index = found->second.find(element * 256 + group);
    return index == found->second.end() ? -1 : index->second;
}

bool CAudioWrapper::pluginCodeOf(const CString& text, uint32_t& code)
{
    if (text.length() != 4)
        return false;
    code = 0;
    for (int32_t i = 0; i < 4; ++i)
        code = code << 8 | uint32_t(text.at(i) & 0xFF);
    return true;
}

bool CAudioWrapper::parseVersionText(const CString& text, int32_t& major, int32_t& minor, int32_t& build)
{
    CPtrArray<CString> parts;
    text.split(parts, u'.', true);
    if (parts.count() != 2 && parts.count() != 3)
        return false;
    auto part = [&](int32_t index) {
        bool ok = false;
        const int32_t value = parseSettingInt(*parts[index], ok);
        return ok ? value : -1;
    };
    major = part(0);
    minor = part(1);
    build = parts.count() == 3 ? part(2) : 0;
    // A part above 255 would spill into its neighbour of the host's number.
    return major >= 0 && minor >= 0 && build >= 0 && major <= 255 && minor <= 255 && build <= 255;
}

CError* CAudioWrapper::acquirePluginCode()
{
    const CString& code = m_project->getAttrString(CString("plugin-code"));
    if (!pluginCodeOf(code, m_uniqueId))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CAudioWrapper_acquirePluginCode_PluginCodeError Invalid plug-in code in "
                                   "string '%1'."),
                           code);
    return nullptr;
}

CError* CAudioWrapper::parseVersion()
{
    const CString& text = m_project->getAttrString(CString("app-version"));
    if (!parseVersionText(text, m_versionMajor, m_versionMinor, m_versionBuild))
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CAudioWrapper_parseVersion_InvalidVersion Invalid version specification "
                                   "in string '%1'."),
                           text);
    return nullptr;
}

CError* CAudioWrapper::init()
{
    if (!isApplicationRunning())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CAudioWrapper_init_NoApp No application object created."));
    if (CError* e = CApplication::initRootObject(m_root, CString()))
        return CError::add(e, ZYN_HERE);
    const CObject* shared = CObject::sharedObject();
    const CObject* audio = shared ? shared->findObject(CString("audio")) : nullptr;
    if (!audio)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CObject_findObjectChecked_FindError Unable to find object '%1' ('%2')"),
                           CString("shared::audio"), CString("shared::audio"));
    CObject* plugin = nullptr;
    if (CError* e = m_root->createChild(plugin, audio->getAttrString(CString("plugin-tag")), CString("plugin"), true,
                                        nullptr, nullptr))
        return CError::add(e, ZYN_HERE);
    if (CError* e = m_root->findObjectChecked(m_plugin, CString("plugin")))
        return CError::add(e, ZYN_HERE);
    if (CError* e = m_root->findObjectChecked(m_project, CString("shared::project")))
        return CError::add(e, ZYN_HERE);

    m_appName = m_project->getAttrString(CString("app-name"));
    m_vendorName = m_project->getAttrString(CString("app-vendor"));
    if (m_appName.isEmpty())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CAudioWrapper_init_PluginNameEmpty Plug-in name is empty."));
    if (m_vendorName.isEmpty())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CAudioWrapper_init_VendorNameEmpty Vendor name is empty."));
    m_intChannelCount = m_project->getAttrInt(CString("plugin-intchannel-count"));
    if (m_intChannelCount < 1 || m_intChannelCount > kMaxChannels)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CAudioWrapper_init_InvalidIntChannelCount Invalid "
                                   "'plugin-intchannel-count' attribute value."));
    m_groupCount = m_project->getAttrInt(CString("plugin-group-count"));
    if (m_groupCount < 1 || m_groupCount > kMaxGroups)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CAudioWrapper_init_InvalidGroupCount Invalid 'plugin-group-count' "
                                   "attribute value."));
    if (CError* e = acquirePluginCode())
        return CError::add(e, ZYN_HERE);
    if (CError* e = parseVersion())
        return CError::add(e, ZYN_HERE);

    COrvikContextObject* contextObject = nullptr;
    if (CError* e = m_root->findObjectChecked(contextObject, CString("plugin.orvik-context")))
        return CError::add(e, ZYN_HERE);
    m_context = contextObject->context();
    CError* found = m_root->findObjectChecked(m_env, CString("plugin.audio-env"));
    if (!found)
        found = m_root->findObjectChecked(m_collector, CString("plugin.param-collector"));
    if (!found)
        found = m_root->findObjectChecked(m_vizCollector, CString("plugin.viz-collector"));
    if (!found)
        found = m_root->findObjectChecked(m_interfaceBase, CString("plugin.interface-base"));
    if (!found)
        found = m_root->findObjectChecked(m_extParams, CString("plugin.ext-param-list"));
    if (!found)
        found = m_root->findObjectChecked(m_ccTable, CString("plugin.cctable"));
    if (!found)
        found = m_root->findObjectChecked(m_registry, CString("plugin.param-registry"));
    if (!found)
        found = m_root->findObjectChecked(m_mainDef, CString("shared::audio.modMain"));
    if (!found)
        found = m_root->findObjectChecked(m_outputDef, CString("shared::audio.modOutput"));
    if (found)
        return CError::add(found, ZYN_HERE);

    m_paramOversamplingMode = m_collector->getParam(CString("plugin.modMain.host-oversampling-mode"));
    m_paramOffline = m_collector->getParam(CString("plugin.modMain.host-offline"));
    m_paramLatencyChange = m_collector->getParam(CString("plugin.modMain.host-latency-change"));
    m_realtimeOversamplingMode = m_project->getAttrInt(CString("auto-oversampling-rtmode"));
    m_vizAlwaysActive = m_project->getAttrBool(CString("is-viz-always-active"));
    m_useHostTempo = m_project->getAttrBool(CString("use-host-bpm"));
    if (m_useHostTempo) {
        m_hostTempo = -1.0;
        m_paramBpm = m_collector->getParam(CString("plugin.modMain.host-bpm"));
    }
    m_useHostRecording = m_project->getAttrBool(CString("use-host-recording"));
    if (m_useHostRecording) {
        m_hostRecording = false;
        m_paramRec = m_collector->getParam(CString("plugin.modMain.host-rec"));
    }

    if (CError* e = createProcesses())
        return CError::add(e, ZYN_HERE);

    m_windowWidth = wrapperRound(m_project->getAttrInt(CString("window-width")) * uiScale());
    m_windowHeight = wrapperRound(m_project->getAttrInt(CString("window-height")) * uiScale());
    m_useWindowResizing = m_project->getAttrBool(CString("use-window-resizing"));
    if (m_useWindowResizing) {
        m_paramWindowSize = m_collector->getParam(CString("plugin.modMain.main-window-size"));
        syncWindowSize();
        m_winSizeListener = std::make_unique<CWinSizeParamListener>();
        m_winSizeListener->owner = this;
        m_winSizeListener->attach(m_collector, m_paramWindowSize);
    }
    bindGlobalParams();

    for (int32_t i = 0; i < m_extParams->count(); ++i) {
        CAudioExtParam* item = m_extParams->entry(i);
        if (!item)
            continue;
        item->setHost(i, this);
        m_hostParamMap[item->param()][item->elementIndex() * 256 + item->group()] = i;
    }

    m_inputChannelCount = 1;
    m_outputChannelCount = 1;
    m_sidechainChannelCount = 0;
    m_configChanged = true;

    bool ok = false;
    m_offlineOversamplingLevel = parseSettingInt(wrapperGlobal("oversampling-level", "1"), ok);
    if (!ok)
        m_offlineOversamplingLevel = 1;
    m_forceTwoChannels = wrapperFlag(wrapperGlobal("force-2ch", "0"));

    const int32_t mode = m_realtimeOversamplingMode - 1;
    if (mode != m_currentOversamplingMode) {
        m_currentOversamplingMode = mode;
        setParamValue(m_paramOversamplingMode, mode, true, m_env->time, nullptr);
    }
    return nullptr;
}

CError* CAudioWrapper::createProcesses()
{
    const CAudioCreationContext creation{m_env, m_context, m_collector};
    if (CError* e = m_mainDef->createProcess(&m_rootProcess, CString("plugin.modMain"), creation, 0.0, 0, 0, {}))
        return CError::add(e, ZYN_HERE);
    CAudioProcessBase* output = nullptr;
    if (CError* e = m_outputDef->createProcess(&output, CString("plugin.modOutput"), creation, 0.0, 0, 0, {}))
        return CError::add(e, ZYN_HERE);
    m_output = dynamic_cast<CModOutput*>(output);
    if (!m_output) {
        delete output;
        return CError::add(nullptr, ZYN_HERE, CString(),
                           CString("@zynstr_CAudioWrapper_init_InvalidOutProcessType Output process object "
                                   "'shared::audio.modOutput' is not of required 'CModOutput' type."));
    }
    m_input = new CAudioWrapperInput(m_context);
    m_input->configure(m_env->sampleRate, 1);
    if (CError* e = m_input->addLink(m_rootProcess, 0, 0))
        return CError::add(e, ZYN_HERE);
    if (CError* e = m_rootProcess->addLink(m_output, 0, 0))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

void CAudioWrapper::finishInit()
{
    m_interfaceBase->setDataProvider(this);
    m_programChangeBridge.attach(m_registry, nullptr);
    m_collector->assignParamsToRegistries();
    startProcessing();
    stopProcessing();
    m_started = true;
}

void CAudioWrapper::startProcessing()
{
    {
        CCriticalSectionLock hold(m_env->lock);
        if (m_env->active)
            return;
        m_env->active = 1;
    }
    m_interfaceBase->sendStartViz(-1);
    if (!m_vizAlwaysActive)
        m_interfaceBase->sendClearClient();
    m_context->markHeld();
    restartProcessing();
    // The graph's processes stand and have bound their parameters: the
    // queues and the event pool get their room now, not in a block.
    m_collector->prepareDispatch(kDispatchRoom, kPooledEvents);
    // The start inside the instance's creation runs no block: the host sets
    // its rate and block size before its own resume.
    if (m_started) {
        // A routing or program change can bring every host input into the
        // graph: what those channels need is made now, not in a block.
        m_rootProcess->prepareChannels(m_input->channels());
        // The output's link from the output routing, too.
        m_output->prepareChannels(m_input->channels());
        reserveBlockBuffers();
    }
    m_context->flush();
}

void CAudioWrapper::reserveBlockBuffers()
{
    // The buffers the priming frame took and gave back again bound what a
    // steady block holds at once beyond what stays.
    const int64_t wanted = m_context->releasedSinceMark() + m_rootProcess->changeBuffers();
    const auto buffers = int32_t(std::clamp<int64_t>(wanted, 0, COrvikContext::kSlotCount));
    // A piece of host frames is the largest buffer a block takes: the input
    // delays have their rings from their first block on, and the filters
    // keep their taps.
    if (!m_context->reserve(buffers, int64_t(kPieceFrames) * int64_t(sizeof(double))))
        CError::logAndDelete(m_context->takeFailure());
}

void CAudioWrapper::stopProcessing()
{
    {
        CCriticalSectionLock hold(m_env->lock);
        if (!m_env->active)
            return;
        m_env->active = 0;
    }
    restartProcessing();
    m_rootProcess->reset();
    m_output->reset();
    if (!m_vizAlwaysActive)
        m_interfaceBase->sendStopViz(-1);
    m_vizCollector->reset();
    if (m_vizAlwaysActive)
        m_interfaceBase->sendClearClient();
    m_context->flush();
}

void CAudioWrapper::restartProcessing()
{
    bool changed = false;
    int32_t inputs = 0;
    double rate = 0.0;
    {
        CCriticalSectionLock hold(m_env->lock);
        changed = m_configChanged;
        m_configChanged = false;
        inputs = m_inputChannelCount;
        rate = m_env->sampleRate;
    }
    if (changed) {
        m_interfaceBase->sendIOChannelCounts(-1);
        m_input->configure(rate, inputs);
    }
    m_vizCollector->processBlock();
    m_collector->dispatchEvents(m_env->time);
    const int32_t latency = m_env->latency;
    // One frame of silence primes the graph in the current configuration:
    // its processes are made and report their latency.
    for (int32_t c = 0; c < m_input->channels(); ++c) {
        const OrvikBufferRef buffer = m_context->allocDoubles(1);
        if (double* data = m_context->data(buffer))
            data[0] = 0.0;
        m_input->publish(c, buffer, 1);
        m_context->release(buffer);
    }
    m_input->finishPiece(1);
    m_rootProcess->process();
    writeOutputs(nullptr, 1, 0);
    m_env->time += 1.0 / m_env->sampleRate;
    if (m_env->latency != latency)
        onLatencyChange();
}

void CAudioWrapper::changeSampleRate(double sampleRate)
{
    // Zero, negative and NaN rates would poison every later computation.
    if (!(sampleRate > 0.0) || !std::isfinite(sampleRate))
        return;
    {
        CCriticalSectionLock hold(m_env->lock);
        if (sampleRate == m_env->sampleRate)
            return;
        m_env->sampleRate = sampleRate;
        m_configChanged = true;
    }
    m_interfaceBase->sendSampleRate(-1);
}

void CAudioWrapper::setOffline(bool offline)
{
    if (offline != m_hostOfflineState) {
        m_hostOfflineState = offline;
        writeHostValue(m_paramOffline, offline ? 1.0 : 0.0, true);
    }
    const int32_t mode = offline ? offlineOversamplingMode(m_offlineOversamplingLevel, m_env->sampleRate)
                                 : m_realtimeOversamplingMode - 1;
    if (mode != m_currentOversamplingMode) {
        m_currentOversamplingMode = mode;
        writeHostValue(m_paramOversamplingMode, mode, true);
    }
}

void CAudioWrapper::setHostTempo(double tempo)
{
    if (!m_useHostTempo || tempo == m_hostTempo)
        return;
    m_hostTempo = tempo;
    writeHostValue(m_paramBpm, tempo, true);
}

void CAudioWrapper::setHostRecording(bool recording)
{
    if (!m_useHostRecording || recording == m_hostRecording)
        return;
    m_hostRecording = recording;
    writeHostValue(m_paramRec, recording ? 1.0 : 0.0, true);
}

void CAudioWrapper::onLatencyChange()
{
    m_latencyReport = true;
    m_latencyAcknowledged = false;
    writeHostValue(m_paramLatencyChange, 1.0, false);
}

void CAudioWrapper::acknowledgeLatency()
{
    if (m_latencyAcknowledged)
        return;
    m_latencyReport = false;
    m_latencyAcknowledged = true;
    writeHostValue(m_paramLatencyChange, 0.0, false);
}

void CAudioWrapper::setParamValue(CAudioParam* param, double value, bool, double, const void* origin,
                                  CAudioParamEvent** takenEvent)
{
    if (!param)
        return;
    CAudioParamChange change;
    {
        CCriticalSectionLock hold(param->lock());
        if (!param->info().isValid() || param->info().layout().dataType != CAudioParamLayout::kReal)
            return;
        change.layout = param->info().layout();
    }
    change.group = 0;
    change.firstElement = 0;
    change.elementCount = 1;
    change.source = origin ? origin : param;
    // One value, or one element's worth when the element is wider.
    double values[8] = {value, value, value, value, value, value, value, value};
    if (change.layout.elementSize > 8)
        return;
    change.values = values;
    // Stamped changes take effect at the next dispatch, which runs at the
    // environment's time: the offset from it is 0.
    CAudioParamChangeContext context;
    context.takenEvent = takenEvent;
    param->setValues(change, nullptr, context);
}

void CAudioWrapper::writeHostValue(CAudioParam* param, double value, bool stamped)
{
    if (!param)
        return;
    // The latest value of a parameter replaces one held back before.
    for (int32_t i = 0; i < m_heldHostValueCount; ++i) {
        if (m_heldHostValues[i].param == param) {
            for (int32_t k = i + 1; k < m_heldHostValueCount; ++k)
                m_heldHostValues[k - 1] = m_heldHostValues[k];
            --m_heldHostValueCount;
            break;
        }
    }
    if (!m_inProcessCall) {
        setParamValue(param, value, stamped, m_env->time, nullptr);
        return;
    }
    if (tryWriteHostValue(param, value, stamped))
        return;
    if (m_heldHostValueCount < kMaxHeldHostValues)
        m_heldHostValues[m_heldHostValueCount++] = HeldHostValue{param, value, stamped};
    else
        setParamValue(param, value, stamped, m_env->time, nullptr);
}

bool CAudioWrapper::tryWriteHostValue(CAudioParam* param, double value, bool stamped)
{
    // The parameter's lock, the collector's notification lock and the
    // pending changes' lock, as the setter takes them; all held, the
    // setter's own entries do not wait. The pending changes must have a
    // node spare and the pool an event: a burst from another thread may
    // have taken every one, and the value then waits for a block that
    // finds room.
    if (!param->lock().tryEnter())
        return false;
    if (!m_collector->tryHoldNotifications()) {
        param->lock().leave();
        return false;
    }
    if (!m_collector->tryHoldPendingRoom()) {
        m_collector->releaseNotifications();
        param->lock().leave();
        return false;
    }
    CAudioParamEvent* event = m_collector->eventPool().takePooled(param, 0.0);
    if (!event) {
        m_collector->releasePendingRoom();
        m_collector->releaseNotifications();
        param->lock().leave();
        return false;
    }
    setParamValue(param, value, stamped, m_env->time, nullptr, &event);
    // Taken by the change, or given back when the value changed nothing.
    CAudioParamEvent::release(event);
    m_collector->releasePendingRoom();
    m_collector->releaseNotifications();
    param->lock().leave();
    return true;
}

void CAudioWrapper::writeHeldHostValues()
{
    int32_t kept = 0;
    for (int32_t i = 0; i < m_heldHostValueCount; ++i) {
        const HeldHostValue held = m_heldHostValues[i];
        if (!tryWriteHostValue(held.param, held.value, held.stamped))
            m_heldHostValues[kept++] = held;
    }
    m_heldHostValueCount = kept;
}

void CAudioWrapper::feedPiece(const void* const* inputs, bool doubleInput, int32_t offset, int32_t frames)
{
    // A channel no process reads is not published: it costs no conversion,
    // queue pass or use count anywhere in the graph, so the work per piece
    // grows with the routed channels, not the host's. Channel 0 paces the
    // input's readers and is always published, as silence when unread;
    // read channels the host left out share that silent buffer.
    const uint64_t read = m_input->readChannels();
    const int32_t channels = m_input->channels();
    OrvikBufferRef silence = kOrvikNoBuffer;
    bool silenceMade = false;
    // Walked by their set bits, in order, 64 channels at a time (past the
    // first 64 every channel counts as read): with most channels unread,
    // testing each one cost more than publishing the few that are. One
    // loop, so the publishing stays inline.
    for (int32_t base = 0; base < channels; base += 64) {
        const int32_t left = channels - base;
        uint64_t pending = left >= 64 ? ~uint64_t(0) : (uint64_t(1) << left) - 1;
        if (base == 0)
            pending &= read | 1u;
        for (; pending; pending &= pending - 1) {
            const int32_t c = base + std::countr_zero(pending);
            const bool isRead = base > 0 || ((read >> c) & 1) != 0;
            const void* channel = inputs && isRead ? inputs[c] : nullptr;
            if (!channel) {
                if (!silenceMade) {
                    silenceMade = true;
                    silence = m_context->allocDoubles(frames);
                    if (double* data = m_context->data(silence))
                        std::fill(data, data + frames, 0.0);
                }
                m_input->publish(c, silence, frames);
                continue;
            }
            const OrvikBufferRef buffer = m_context->allocDoubles(frames);
            if (double* data = m_context->data(buffer)) {
                if (doubleInput)
                    std::memcpy(data, static_cast<const double*>(channel) + offset, size_t(frames) * sizeof(double));
                else
                    widenHostSamples(static_cast<const float*>(channel) + offset, data, frames);
            }
            m_input->publishTaking(c, buffer, frames);
        }
    }
    if (silenceMade)
        m_context->release(silence);
    m_input->finishPiece(frames);
    m_rootProcess->process();
}

void CAudioWrapper::advanceTime(int32_t frames)
{
    m_env->time += frames / m_env->sampleRate;
}

void CAudioWrapper::writeOutputs(void* const* outputs, int32_t frames, int32_t offset)
{
    static_assert(kMaxChannels <= 32, "one bit per host output channel");
    const bool doubleOutput = m_output->isDoublePrecision();
    const int32_t channels = std::min(m_output->outputChannelCount(), kMaxChannels);
    // The frames written into each host channel of the piece: written[c]
    // counts only for a channel in `touched`; `full` holds the channels that
    // got the whole piece.
    int32_t written[kMaxChannels];
    uint32_t touched = 0;
    uint32_t full = 0;
    while (m_output->prepareRun()) {
        const int32_t run = m_output->runnableLength();
        m_context->flush();
        const CAudioProcessPort* port = m_output->findPort(0);
        for (int32_t k = 0; port && k < port->channelCount; ++k) {
            const int32_t c = port->channels[k].key;
            if (c < 0 || c >= channels)
                continue;
            const uint32_t bit = uint32_t(1) << c;
            const int32_t done = (touched & bit) != 0 ? written[c] : 0;
            const int32_t n = std::min(frames - done, run);
            if (n <= 0)
                continue;
            const double* data = port->slots[k] ? m_context->data(port->slots[k]->buffer) : nullptr;
            if (data && outputs && outputs[c]) {
                const int32_t at = offset + done;
                if (doubleOutput)
                    std::memcpy(static_cast<double*>(outputs[c]) + at, data, size_t(n) * sizeof(double));
                else
                    narrowToHostSamples(data, static_cast<float*>(outputs[c]) + at, n);
            }
            written[c] = done + n;
            touched |= bit;
            if (done + n == frames)
                full |= bit;
        }
        if (m_output->finishRun())
            break;
    }
    if (!outputs)
        return;
    // Zero bytes are 0.0 in either sample type: one plain clear per channel
    // the graph left short, most of them in the default arrangement, walked
    // by their bits.
    const size_t sampleBytes = doubleOutput ? sizeof(double) : sizeof(float);
    const uint32_t all = channels <= 0 ? 0 : ~uint32_t(0) >> (32 - channels);
    // Channels the graph fed in part: the rest of the piece.
    for (uint32_t part = all & touched & ~full; part; part &= part - 1) {
        const int32_t c = std::countr_zero(part);
        if (outputs[c])
            std::memset(static_cast<char*>(outputs[c]) + size_t(offset + written[c]) * sampleBytes, 0,
                        size_t(frames - written[c]) * sampleBytes);
    }
    // Channels it did not feed: the whole piece.
    const size_t start = size_t(offset) * sampleBytes;
    const size_t bytes = size_t(frames) * sampleBytes;
    for (uint32_t unfed = all & ~touched; unfed; unfed &= unfed - 1) {
        const int32_t c = std::countr_zero(unfed);
        if (outputs[c])
            std::memset(static_cast<char*>(outputs[c]) + start, 0, bytes);
    }
}

CError* CAudioWrapper::getChunkData(CMemoryBlock& block, bool preset, bool header)
{
    CMemoryWriteBuffer buffer;
    if (preset) {
        if (CError* e = m_registry->acquirePreset(false, -1, -1, buffer))
            return CError::add(e, ZYN_HERE);
    } else {
        // The bank and the program it is on, as one state.
        CCriticalSectionLock hold(m_registry->lock());
        if (CError* e = m_registry->acquireBank(false, buffer))
            return CError::add(e, ZYN_HERE);
        CError* e = buffer.writeInt(kWrapperProgramTag);
        if (!e)
            e = buffer.writeInt(kWrapperProgramBytes);
        if (!e)
            e = buffer.writeInt(uint32_t(m_registry->getCurrentProgram()));
        if (e)
            return CError::add(e, ZYN_HERE);
    }
    // Built aside: a failure leaves the host's last chunk as it was.
    CMemoryBlock payload;
    buffer.getData(payload, true);
    if (header) {
        const uint32_t zeros[4] = {0, 0, 0, 0};
        if (CError* e = buffer.write(zeros, sizeof zeros))
            return CError::add(e, ZYN_HERE);
    }
    if (CError* e = buffer.writeCompressedData(payload, preset ? kWrapperPresetTag : kWrapperBankTag))
        return CError::add(e, ZYN_HERE);
    CMemoryBlock chunk;
    buffer.getData(chunk, true);
    block = chunk;
    return nullptr;
}

CError* CAudioWrapper::setChunkData(const void* data, int32_t size, bool preset, bool header)
{
    // An empty chunk is a host with nothing stored, whether or not it hands
    // a buffer with it: nothing to restore, and nothing is read.
    if (header && size == 0)
        return nullptr;
    if (!data || size < 0)
        return CError::add(nullptr, ZYN_HERE, CString(), CString("No chunk data."));
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (header) {
        // Anything up to the head's end is a cut state that cannot hold a
        // record, and saying it loaded would tell the host a state it never
        // got was restored.
        if (size <= kChunkHeadBytes)
            return CError::add(nullptr, ZYN_HERE, CString(),
                               CString("@zynstr_CAudioWrapper_setChunkData_ChunkTooShort The chunk holds %1 bytes, "
                                       "too few for a state record."),
                               CString::fromInt(size));
        bytes += kChunkHeadBytes;
        size -= kChunkHeadBytes;
    }
    CMemoryReader reader(bytes, size);
    CMemoryBlock payload;
    if (CError* e = reader.readCompressedData(payload, preset ? kWrapperPresetTag : kWrapperBankTag))
        return CError::add(e, ZYN_HERE);
    CMemoryReader in(payload.data(), payload.size());
    if (preset) {
        if (CError* e = m_registry->activatePreset(in, true, -1))
            return CError::add(e, ZYN_HERE);
        return nullptr;
    }
    CAudioPresetBank bank;
    if (CError* e = bank.read(in))
        return CError::add(e, ZYN_HERE);
    if (CError* e = m_registry->activateBank(bank, true, wrapperChunkProgram(in)))
        return CError::add(e, ZYN_HERE);
    return nullptr;
}

} // namespace zyn
