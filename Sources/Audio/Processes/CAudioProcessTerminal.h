#pragma once

#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CAudioProcessTerminalBase.h"
#include "Audio/CAudioRound.h"
#include "Audio/COrvikContext.h"
#include "Audio/OrvikPrimitives.h"
#include "Audio/Processes/CAudioModule.h"
#include "Audio/Processes/CTerminalInstance.h"
#include "Audio/Processes/CTerminalParamSlot.h"
#include "Core/CArray.h"
#include "Core/CPtrArray.h"

#include <cstdint>
#include <memory>
#include <new>

namespace zyn {

// A leaf of the process graph whose signal work is done by modules of class
// TModule: one per channel of input port 0, or one for all of them in whole
// mode ("is-terminal-whole"). Parameter changes re-derive the modules' state;
// for a parameter marked for smooth update ("is-smooth-update", or named in
// "smooth-update-params") the running module is left alone, a fresh one is
// made with the new values, and the output moves from the old module to the
// new one along a raised cosine over "xfade-length" seconds, after a delay
// when the new module's latency is larger. A change that arrives during a
// fade waits for it to end; a reset ends the fades at once, and a change
// still waiting fades in from the next block. A change of a module's output
// layout (its channels or their groups, a routing change upstream among
// them) switches at once at its frame: a new input format cancels the
// fades, and every module takes its channel's group and all values in
// place.
//
// Runs on the graph's thread without locks. Retired modules wait among the
// spare modules for reuse and fade states and block buffers are context
// buffers. When the input format is set, every instance gets a spare module
// made ready for its first change (for a module that designs, designed like
// the running one) and the lists a change fills get their room, so that
// neither a block nor a change allocates, also at the first change. Before
// blocks run, the owner makes ready instances (pooled) and designed spare
// modules for the most channels a later format can bring
// (`prepareChannels`), so that a routing change allocates nothing either.
template <class TModule>
class CAudioProcessTerminal : public CAudioProcessTerminalBase
{
public:
    static constexpr int32_t kMaxChannels = CAudioModule::kMaxChannels;
    static constexpr double kMinCrossfadeTime = 0.0001;

    CAudioProcessTerminal() = default;

    ZYN_MUST_CHECK CError* init() override;
    void reset() override;
    void update() override;
    void process() override;
    int32_t changeBuffers() const override;
    void prepareChannels(int32_t channels) override;

    int32_t instanceCount() const { return m_instances.count(); }
    const CTerminalInstance& instance(int32_t i) const { return *m_instances[i]; }
    TModule* currentModule(int32_t i) const { return static_cast<TModule*>(m_instances[i]->current.get()); }
    int32_t pendingCount() const { return m_pending.count(); }
    int32_t spareCount() const { return m_spares.count(); }
    // Instances waiting in the pool for a channel to come.
    int32_t freeInstanceCount() const { return m_freeInstances.count(); }
    // A change takes the last one first.
    const TModule* spareModule(int32_t i) const { return m_spares[i]; }
    int32_t runCount() const { return m_runList.count(); }
    int32_t crossfadeLength() const { return m_crossfadeLength; }
    double crossfadeTime() const { return m_crossfadeTime; }

private:
    static constexpr bool kHasSetup = requires(TModule& m) { m.setupInputs(); };
    static constexpr bool kHasRestart = requires(TModule& m) { m.restartStages(); };
    // A module whose update builds what its block step runs (and takes
    // memory for it) is designed ahead as a spare; the others need only the
    // object.
    static constexpr bool kDesignsAhead = TModule::kDesignsAhead;
    // A module that can say which input slot it hands on unchanged (a gain
    // at unity, a bypass letting the processed signal through).
    static constexpr bool kMayPass = requires(const TModule& m) { m.passedInput(); };

    static TModule* moduleOf(const std::unique_ptr<CAudioModule>& p) { return static_cast<TModule*>(p.get()); }

    // A spare module, else a new one bound to this process; null when none
    // can be had.
    TModule* takeModule();
    TModule* newModule();
    // A pooled instance, else a new one; null when none can be had.
    CTerminalInstance* takeInstance();
    // Takes the instance at i out of the list into the pool, its modules
    // among the spares.
    void retireInstance(int32_t i);
    void spare(std::unique_ptr<CAudioModule>& module);
    void markKey(CAudioModule* module, int32_t key);
    void markAll(CAudioModule* module);
    void clearKeys(CAudioModule* module);
    // Mirrors the inputs on the outputs at the module's base latency.
    static void mirrorInputs(CAudioModule* module, const CAudioModule& from);
    static int32_t largestLatency(const CAudioModule& module);
    bool cancelCrossfades();
    void rebuildInstances();
    // The module takes the running one's place: its group, channel, rates,
    // latency and inputs, its outputs mirroring them at the base latency,
    // and its update run with every key changed.
    void configureLike(TModule* fresh, const CAudioModule& old);
    // One spare module ready for the first change of every instance, and
    // room in every list a change adds to.
    void prepareSpares();
    void rebuildPerChannel(CAudioProcessPort* port);
    void rebuildWhole(CAudioProcessPort* port);
    // Runs the module's update in place; a latency it changes is announced.
    void updateInPlace(CAudioModule* module);
    bool renewModule(CTerminalInstance* instance);
    void runCrossfade(CTerminalInstance* instance, int32_t n);
    // An output the module left without a buffer (one it does not serve in
    // whole mode, or a buffer the context refused) carries its input, so
    // that no process after this one waits for it.
    void passUnwritten(CAudioModule* module);
    void publishFormat();
    void rebuildOutputList();
    void rebuildRunList();
    // Whether a block is identity: no fade runs and every running module
    // hands its input on; then lists what each output takes.
    void rebuildPassList();

    // Where an output's buffer comes from while every module passes.
    struct SPass
    {
        CAudioChannelDesc* const* slot;
        int32_t key;
        // No other output passes the same slot: its use may be handed on.
        uint8_t handOn;
    };

    uint8_t m_formatPending = 0;
    uint8_t m_channelListDirty = 0;
    uint8_t m_runListDirty = 0;
    // Set at the block after a reset that ended a fade a change was waiting
    // for; the instance's current module is marked.
    uint8_t m_changesWaiting = 0;
    CAudioChannelDesc* m_outputList[kMaxChannels] = {};
    int32_t m_outputCount = 0;
    // Set only in update and reset, where modules, fades and lists change.
    uint8_t m_passing = 0;
    SPass m_passList[kMaxChannels] = {};
    int32_t m_passCount = 0;
    CPtrArray<CTerminalInstance> m_instances;
    CPtrArray<CTerminalInstance> m_freeInstances;
    // The most channels prepareChannels made ready for.
    int32_t m_reach = 0;
    CArray<TModule*, 4 * sizeof(TModule*)> m_runList;
    CPtrArray<TModule> m_spares;
    CArray<CTerminalInstance*, 4 * sizeof(CTerminalInstance*)> m_pending;
    int32_t m_crossfadeLength = 0;
    double m_crossfadeTime = kMinCrossfadeTime;
    // Raised each time the spares are made ready for a new format.
    uint32_t m_formatSerial = 0;
    // Fixed once bound: the graph writes through pointers into it.
    std::unique_ptr<CTerminalParamSlot[]> m_slots;
    int32_t m_slotCount = 0;
};

template <class TModule>
CError* CAudioProcessTerminal<TModule>::init()
{
    const CAudioProcessDefBase* def = definition();
    if (!def)
        return nullptr;
    const CIntMap<CAudioParamAllocDef*>& reservations = def->reservations();
    m_slots.reset(new CTerminalParamSlot[size_t(reservations.count() > 0 ? reservations.count() : 1)]);
    m_slotCount = 0;
    for (auto* node = reservations.begin(); node; node = reservations.next(node)) {
        const CAudioParamAllocDef* alloc = node->value;
        const int32_t key = node->key;
        // Keys index the modules' fixed tables: others cannot be read.
        if (!alloc || key < 0 || key >= CAudioModule::kMaxKeys)
            continue;
        CTerminalParamSlot& slot = m_slots[m_slotCount++];
        slot.key = key;
        for (int32_t index : def->smoothUpdateIndices())
            if (index == key)
                slot.smooth = 1;
        bindParam(alloc, &slot.param, &slot.changedGroups);
        if (slot.param) {
            if (alloc->useAllGroups())
                slot.param->isGroup0 = 1;
            if (alloc->useAllElements())
                slot.param->isElement0 = 1;
        }
        slot.singleGroup = CAudioModule::isSingleGroup(slot.param) ? 1 : 0;
        setModuleParam(uint32_t(key), slot.param);
    }
    m_runList.clear();
    m_runListDirty = 0;
    const double time = def->getAttrDouble("xfade-length");
    m_crossfadeTime = time >= kMinCrossfadeTime ? time : kMinCrossfadeTime;
    return nullptr;
}

template <class TModule>
void CAudioProcessTerminal<TModule>::reset()
{
    CAudioProcessTerminalBase::reset();
    if constexpr (kHasRestart) {
        for (CTerminalInstance* instance : m_instances)
            moduleOf(instance->current)->restartStages();
    }
    clearWakeUps();
    // A change that was waiting for a fade to end would go with the fade:
    // the instance is marked as the format change marks every one, and the
    // next block's update takes it to the values stored since. One marked
    // by an earlier reset whose update has not run yet still waits.
    for (CTerminalInstance* instance : m_pending)
        if (instance->changedDuringFade)
            markAll(instance->current.get());
    bool waiting = false;
    for (CTerminalInstance* instance : m_instances)
        waiting = waiting || instance->current->m_paramsChanged;
    if (cancelCrossfades())
        rebuildRunList();
    if (waiting)
        addWakeUp(processTime(), &m_changesWaiting);
    rebuildPassList();
}

template <class TModule>
void CAudioProcessTerminal<TModule>::update()
{
    const CAudioProcessDefBase* def = definition();
    // Changes a reset kept from the fades it ended; a new format takes
    // every value anyway.
    const bool waiting = m_changesWaiting != 0;
    m_changesWaiting = 0;
    bool changed = false;
    bool smooth = false;
    if (formatChanged()) {
        cancelCrossfades();
        rebuildInstances();
        // The flags of the cancelled fades may go with their instances.
        clearWakeUps();
        m_formatPending = 1;
        const int32_t length = CAudioRound::toInt32(m_crossfadeTime * sampleRate());
        m_crossfadeLength = length > 1 ? length : 1;
        for (CTerminalInstance* instance : m_instances) {
            CAudioModule* module = instance->current.get();
            markAll(module);
            module->m_inputsChanged = 1;
            module->m_paramsChanged = 1;
        }
        changed = true;
    } else {
        bool smoothSlot = false;
        for (int32_t s = 0; s < m_slotCount; ++s) {
            const CTerminalParamSlot& slot = m_slots[s];
            if (slot.changedGroups == 0)
                continue;
            changed = true;
            smoothSlot = smoothSlot || slot.smooth;
            const bool every = slot.singleGroup || (def && def->isGroup0() && (slot.changedGroups & 1u)) ||
                               flags().useAllGroups;
            for (CTerminalInstance* instance : m_instances) {
                CAudioModule* module = instance->current.get();
                if (every || (slot.changedGroups >> (uint32_t(module->m_group) & 31u)) & 1u)
                    markKey(module, slot.key);
            }
        }
        smooth = changed && ((def && def->isSmoothUpdate()) || smoothSlot);
        // They waited for a fade, so they fade in.
        if (waiting) {
            changed = true;
            smooth = true;
        }
    }

    if (changed) {
        for (CTerminalInstance* instance : m_instances) {
            CAudioModule* module = instance->current.get();
            if (!module->m_paramsChanged)
                continue;
            if (!smooth) {
                updateInPlace(module);
            } else if (instance->crossfading) {
                instance->changedDuringFade = 1;
                module->m_paramsChanged = 0;
            } else if (renewModule(instance)) {
                m_pending.add(instance);
            }
        }
        for (CTerminalInstance* instance : m_instances)
            clearKeys(instance->current.get());
    }
    if (m_formatPending)
        prepareSpares();

    for (int32_t i = 0; i < m_pending.count();) {
        CTerminalInstance* instance = m_pending[i];
        if (!instance->fadeDone) {
            ++i;
        } else if (!instance->changedDuringFade) {
            instance->crossfading = 0;
            instance->releaseFadeStates();
            spare(instance->previous);
            m_runListDirty = 1;
            m_pending.removeAt(i);
        } else if (renewModule(instance)) {
            ++i;
        } else {
            m_pending.removeAt(i);
        }
    }

    if (m_formatPending) {
        m_formatPending = 0;
        m_channelListDirty = 0;
        publishFormat();
    } else if (m_channelListDirty) {
        m_channelListDirty = 0;
        rebuildOutputList();
    }
    if (m_runListDirty) {
        m_runListDirty = 0;
        rebuildRunList();
    }
    rebuildPassList();
}

template <class TModule>
void CAudioProcessTerminal<TModule>::process()
{
    // Steady identity blocks go through the pass plan.
    if (runPlannedBlocks())
        return;
    while (prepareRun()) {
        const int32_t n = runnableLength();
        if (m_passing) {
            // Identity: each input buffer goes on as it is.
            const bool nodes = inputs().fastPath();
            if (passPlanWanted()) {
                beginPassPlan();
                for (int32_t k = 0; k < m_passCount; ++k)
                    planPass(m_passList[k].slot, m_passList[k].key, m_passList[k].handOn, true);
            }
            for (int32_t k = 0; k < m_passCount; ++k) {
                const SPass& pass = m_passList[k];
                if (CAudioChannelDesc* slot = *pass.slot; slot && slot->buffer != kOrvikNoBuffer)
                    passInputBlock(pass.key, slot, n, nodes && pass.handOn);
            }
        } else if (!m_runList.isEmpty()) {
            for (TModule* module : m_runList) {
                module->m_blockLength = n;
                module->processBlock();
                passUnwritten(module);
            }
            for (CTerminalInstance* instance : m_pending)
                runCrossfade(instance, n);
            for (int32_t k = 0; k < m_outputCount; ++k) {
                CAudioChannelDesc* entry = m_outputList[k];
                if (entry->buffer == kOrvikNoBuffer)
                    continue;
                publishTakingBuffer(entry->key, entry->buffer, n);
                entry->buffer = kOrvikNoBuffer;
            }
        }
        advanceTime(n / sampleRate());
        if (publishOutputs())
            break;
    }
}

template <class TModule>
int32_t CAudioProcessTerminal<TModule>::changeBuffers() const
{
    // A fading channel holds its fade state and runs on three block buffers
    // where a steady one may run on none (a module that passes its input
    // on): the fresh module's output, the old one's, and their mix.
    // Counted for the channels made ready for too, which a later format may
    // bring.
    int32_t outputs = 0;
    for (const CTerminalInstance* instance : m_instances)
        outputs += instance->current->m_outputCount;
    const int32_t instances = m_instances.count() > m_reach ? m_instances.count() : m_reach;
    const int32_t buffers = 4 * (outputs > m_reach ? outputs : m_reach);
    // Any module, running, fading out or spare, may start its own state.
    const int32_t modules = 2 * instances + m_spares.count();
    return buffers + modules * TModule::kStateBuffers;
}

template <class TModule>
void CAudioProcessTerminal<TModule>::prepareChannels(int32_t channels)
{
    CAudioProcessTerminalBase::prepareChannels(channels);
    const CAudioProcessDefBase* def = definition();
    int32_t reach = def && def->isTerminalWhole() ? 1 : (channels < kMaxChannels ? channels : kMaxChannels);
    if (reach < m_instances.count())
        reach = m_instances.count();
    if (reach < 1)
        return;
    m_reach = reach > m_reach ? reach : m_reach;
    m_instances.reserve(reach);
    m_freeInstances.reserve(reach);
    while (m_instances.count() + m_freeInstances.count() < reach) {
        auto* instance = new (std::nothrow) CTerminalInstance();
        if (!instance)
            return;
        m_freeInstances.add(instance);
    }
    // As prepareSpares does for the present channels: a module running and
    // one spare (or fading out) per channel, room for every module retired
    // at once, every instance fading at once.
    m_spares.reserve(3 * reach);
    m_pending.reserve(reach);
    m_runList.reserve(2 * reach + 1);
    reserveWakeUps(reach);
    int32_t modules = m_instances.count() + m_spares.count();
    for (const CTerminalInstance* instance : m_instances)
        if (instance->previous)
            ++modules;
    for (; modules < 2 * reach; ++modules) {
        TModule* module = newModule();
        if (!module)
            return;
        m_spares.add(module);
    }
    // Every spare designed like a running module: a new channel's instance
    // or a change then only loads new taps. Those prepareSpares made ready
    // for this format stay as they are, at the end of the list.
    if constexpr (kDesignsAhead) {
        const int32_t n = m_instances.count();
        for (int32_t i = 0; n > 0 && i < m_spares.count(); ++i)
            if (m_spares[i]->m_designSerial != m_formatSerial)
                configureLike(m_spares[i], *m_instances[i % n]->current);
    }
}

template <class TModule>
CTerminalInstance* CAudioProcessTerminal<TModule>::takeInstance()
{
    if (const int32_t n = m_freeInstances.count()) {
        CTerminalInstance* instance = m_freeInstances[n - 1];
        m_freeInstances[n - 1] = nullptr;
        m_freeInstances.setCount(n - 1);
        return instance;
    }
    return new (std::nothrow) CTerminalInstance();
}

template <class TModule>
void CAudioProcessTerminal<TModule>::retireInstance(int32_t i)
{
    CTerminalInstance* instance = m_instances[i];
    spare(instance->current);
    instance->releaseFadeStates();
    spare(instance->previous);
    instance->clearFade();
    m_instances[i] = nullptr;
    m_instances.removeAt(i);
    // Within the room prepareChannels gave; a list that has to grow
    // beyond it lets the instance go.
    if (m_freeInstances.count() < m_freeInstances.capacity())
        m_freeInstances.add(instance);
    else
        delete instance;
}

template <class TModule>
TModule* CAudioProcessTerminal<TModule>::takeModule()
{
    if (const int32_t n = m_spares.count()) {
        TModule* module = m_spares[n - 1];
        m_spares.setCount(n - 1);
        return module;
    }
    return newModule();
}

template <class TModule>
TModule* CAudioProcessTerminal<TModule>::newModule()
{
    TModule* module = new (std::nothrow) TModule();
    if (!module)
        return nullptr;
    module->m_owner = this;
    module->m_processName = &name();
    module->m_context = context();
    module->m_definition = definition();
    module->m_env = env();
    module->m_element = elementIndex();
    module->bindParams();
    return module;
}

template <class TModule>
void CAudioProcessTerminal<TModule>::spare(std::unique_ptr<CAudioModule>& module)
{
    if (!module)
        return;
    // The spare list keeps its capacity: once it has held every module, a
    // retirement allocates nothing.
    TModule* retired = static_cast<TModule*>(module.release());
    m_spares.add(retired);
    // A change takes the last spare: one designed before the format was last
    // set goes behind those made ready since, whose convolvers fit.
    if (kDesignsAhead && retired->m_designSerial != m_formatSerial) {
        for (int32_t i = m_spares.count() - 1; i > 0; --i)
            m_spares[i] = m_spares[i - 1];
        m_spares[0] = retired;
    }
}

template <class TModule>
void CAudioProcessTerminal<TModule>::markKey(CAudioModule* module, int32_t key)
{
    if (key < 0 || key >= CAudioModule::kMaxKeys || !module->m_changed[key])
        return;
    *module->m_changed[key] = 1;
    module->m_paramsChanged = 1;
}

template <class TModule>
void CAudioProcessTerminal<TModule>::markAll(CAudioModule* module)
{
    for (int32_t s = 0; s < m_slotCount; ++s)
        markKey(module, m_slots[s].key);
}

template <class TModule>
void CAudioProcessTerminal<TModule>::clearKeys(CAudioModule* module)
{
    for (uint8_t* flag : module->m_changed)
        if (flag)
            *flag = 0;
}

template <class TModule>
void CAudioProcessTerminal<TModule>::mirrorInputs(CAudioModule* module, const CAudioModule& from)
{
    module->m_outputCount = from.m_outputCount;
    for (int32_t c = 0; c < from.m_outputCount; ++c) {
        module->m_outputs[c].key = from.m_outputs[c].key;
        module->m_outputs[c].id = from.m_outputs[c].id;
        module->m_outputs[c].latency = module->m_baseLatency;
        module->m_outputs[c].buffer = kOrvikNoBuffer;
    }
}

template <class TModule>
int32_t CAudioProcessTerminal<TModule>::largestLatency(const CAudioModule& module)
{
    int32_t largest = 0;
    for (int32_t c = 0; c < module.m_outputCount; ++c)
        if (module.m_outputs[c].latency > largest)
            largest = module.m_outputs[c].latency;
    return largest;
}

template <class TModule>
bool CAudioProcessTerminal<TModule>::cancelCrossfades()
{
    const bool any = !m_pending.isEmpty();
    for (CTerminalInstance* instance : m_pending) {
        instance->crossfading = 0;
        instance->fadeDone = 0;
        instance->changedDuringFade = 0;
        instance->releaseFadeStates();
        spare(instance->previous);
    }
    m_pending.clear();
    if (any)
        m_runListDirty = 1;
    return any;
}

template <class TModule>
void CAudioProcessTerminal<TModule>::rebuildInstances()
{
    CAudioProcessPort* port = findPort(0);
    if (definition() && definition()->isTerminalWhole())
        rebuildWhole(port);
    else
        rebuildPerChannel(port);
    for (CTerminalInstance* instance : m_instances) {
        CAudioModule* module = instance->current.get();
        module->m_buildRate = sampleRate();
        module->m_sampleRate = sampleRate();
        module->m_baseLatency = inputLatency();
        for (int32_t c = 0; c < module->m_outputCount; ++c)
            module->m_outputs[c].latency = module->m_baseLatency;
    }
    // A module sets itself up once; those of earlier instances return at once.
    if constexpr (kHasSetup) {
        for (CTerminalInstance* instance : m_instances)
            moduleOf(instance->current)->setupInputs();
    }
    m_channelListDirty = 1;
}

template <class TModule>
void CAudioProcessTerminal<TModule>::rebuildWhole(CAudioProcessPort* port)
{
    if (m_instances.isEmpty()) {
        TModule* module = takeModule();
        if (!module)
            return;
        CTerminalInstance* instance = takeInstance();
        if (!instance) {
            m_spares.add(module);
            return;
        }
        instance->current.reset(module);
        m_instances.add(instance);
        m_runListDirty = 1;
    }
    CAudioModule* module = m_instances[0]->current.get();
    module->m_group = groupIndex();
    module->m_channelIndex = -1;
    const int32_t count = port ? port->channelCount : 0;
    module->m_inputCount = 0;
    module->m_outputCount = 0;
    for (int32_t k = 0; k < count && k < kMaxChannels; ++k) {
        module->m_inputs[module->m_inputCount++] = &port->slots[k];
        CAudioChannelDesc& out = module->m_outputs[module->m_outputCount++];
        out.key = port->channels[k].key;
        out.id = port->channels[k].id;
        out.buffer = kOrvikNoBuffer;
    }
}

template <class TModule>
void CAudioProcessTerminal<TModule>::rebuildPerChannel(CAudioProcessPort* port)
{
    // By channel index: its position in the port (the later of two with the
    // same index) and its group. Indexes beyond the tables are refused.
    int32_t position[kMaxChannels];
    for (int32_t& p : position)
        p = -1;
    const int32_t count = port ? port->channelCount : 0;
    for (int32_t k = 0; k < count && k < kMaxChannels; ++k) {
        const int32_t index = port->channels[k].key;
        if (index >= 0 && index < kMaxChannels)
            position[index] = k;
    }
    bool present[kMaxChannels] = {};
    for (int32_t i = 0; i < m_instances.count();) {
        CTerminalInstance* instance = m_instances[i];
        CAudioModule* module = instance->current.get();
        const int32_t index = module->m_channelIndex;
        if (index < 0 || index >= kMaxChannels || position[index] < 0 || present[index]) {
            retireInstance(i);
            m_runListDirty = 1;
            continue;
        }
        present[index] = true;
        ++i;
    }
    for (int32_t index = 0; index < kMaxChannels; ++index) {
        if (position[index] < 0 || present[index])
            continue;
        TModule* module = takeModule();
        if (!module)
            continue;
        CTerminalInstance* instance = takeInstance();
        if (!instance) {
            m_spares.add(module);
            continue;
        }
        module->m_channelIndex = index;
        instance->current.reset(module);
        m_instances.add(instance);
        m_runListDirty = 1;
    }
    for (CTerminalInstance* instance : m_instances) {
        CAudioModule* module = instance->current.get();
        const int32_t k = position[module->m_channelIndex];
        module->m_group = port->channels[k].id;
        module->m_inputs[0] = &port->slots[k];
        module->m_inputCount = 1;
        module->m_outputCount = 1;
        module->m_outputs[0].key = module->m_channelIndex;
        module->m_outputs[0].id = module->m_group;
        module->m_outputs[0].buffer = kOrvikNoBuffer;
    }
}

template <class TModule>
void CAudioProcessTerminal<TModule>::updateInPlace(CAudioModule* module)
{
    int32_t latencies[kMaxChannels];
    for (int32_t c = 0; c < module->m_outputCount; ++c)
        latencies[c] = module->m_outputs[c].latency;
    static_cast<TModule*>(module)->update();
    module->m_inputsChanged = 0;
    module->m_paramsChanged = 0;
    for (int32_t c = 0; c < module->m_outputCount; ++c)
        if (module->m_outputs[c].latency != latencies[c])
            m_formatPending = 1;
}

template <class TModule>
bool CAudioProcessTerminal<TModule>::renewModule(CTerminalInstance* instance)
{
    // The module faded out before is the first to be reused.
    spare(instance->previous);
    instance->releaseFadeStates();
    TModule* fresh = takeModule();
    if (!fresh) {
        // No module to fade to: the change applies to the running one.
        instance->crossfading = 0;
        m_runListDirty = 1;
        updateInPlace(instance->current.get());
        return false;
    }
    instance->previous = std::move(instance->current);
    instance->current.reset(fresh);
    m_channelListDirty = 1;
    m_runListDirty = 1;

    CAudioModule* old = instance->previous.get();
    clearKeys(old);
    old->m_paramsChanged = 0;
    configureLike(fresh, *old);

    bool layoutChanged = fresh->m_outputCount != old->m_outputCount;
    for (int32_t c = 0; !layoutChanged && c < fresh->m_outputCount; ++c) {
        const CAudioChannelDesc& a = fresh->m_outputs[c];
        const CAudioChannelDesc& b = old->m_outputs[c];
        if (a.key != b.key || a.id != b.id)
            layoutChanged = true;
        else if (a.latency != b.latency)
            m_formatPending = 1;
    }
    if (layoutChanged)
        m_formatPending = 1;

    // A fade state for every output channel, or no fade: the new module
    // then takes over at once.
    bool fade = !layoutChanged;
    COrvikContext* ctx = context();
    for (int32_t c = 0; fade && c < fresh->m_outputCount; ++c) {
        OrvikBufferHolder& state = instance->fadeStates[instance->fadeStateCount++];
        state.set(ctx, ctx->allocDoubles(3));
        fade = state.ref() != kOrvikNoBuffer && ctx->submit(Orvik_xfadei, m_crossfadeLength, 0.0, state.ref());
    }
    if (!fade) {
        instance->releaseFadeStates();
        spare(instance->previous);
        instance->crossfading = 0;
        return false;
    }
    instance->crossfading = 1;
    instance->fadeDone = 0;
    instance->changedDuringFade = 0;
    const int32_t delay = largestLatency(*fresh) - inputLatency();
    instance->delayRemaining = delay > 0 ? delay : 0;
    instance->fadeRemaining = m_crossfadeLength;
    addWakeUp(processTime() + double(instance->delayRemaining + m_crossfadeLength) / sampleRate(),
              &instance->fadeDone);
    return true;
}

template <class TModule>
void CAudioProcessTerminal<TModule>::configureLike(TModule* fresh, const CAudioModule& old)
{
    fresh->m_group = old.m_group;
    fresh->m_channelIndex = old.m_channelIndex;
    fresh->m_buildRate = old.m_buildRate;
    fresh->m_baseLatency = old.m_baseLatency;
    fresh->m_inputCount = old.m_inputCount;
    for (int32_t i = 0; i < old.m_inputCount; ++i)
        fresh->m_inputs[i] = old.m_inputs[i];
    mirrorInputs(fresh, old);
    fresh->m_sampleRate = sampleRate();
    if constexpr (kHasSetup)
        fresh->setupInputs();

    markAll(fresh);
    fresh->m_inputsChanged = 1;
    fresh->update();
    fresh->m_paramsChanged = 0;
    fresh->m_inputsChanged = 0;
    clearKeys(fresh);
    fresh->m_designSerial = m_formatSerial;
}

template <class TModule>
void CAudioProcessTerminal<TModule>::prepareSpares()
{
    ++m_formatSerial;
    const int32_t n = m_instances.count();
    // Every module may be retired at once, every instance fade at once.
    m_spares.reserve(m_spares.count() + 2 * n);
    m_pending.reserve(n);
    m_runList.reserve(2 * n + 1);
    reserveWakeUps(n);
    while (m_spares.count() < n) {
        TModule* module = newModule();
        if (!module)
            return;
        m_spares.add(module);
    }
    // The spares a change takes first (from the end) are designed like the
    // running modules, so that the change finds its convolver, records and
    // plan and only loads new taps.
    if constexpr (kDesignsAhead) {
        const int32_t first = m_spares.count() - n;
        for (int32_t i = 0; i < n; ++i)
            configureLike(m_spares[first + i], *m_instances[i]->current);
    }
}

template <class TModule>
void CAudioProcessTerminal<TModule>::runCrossfade(CTerminalInstance* instance, int32_t n)
{
    CAudioModule* current = instance->current.get();
    CAudioModule* previous = instance->previous.get();
    COrvikContext* ctx = context();
    const int32_t count = current->m_outputCount < previous->m_outputCount ? current->m_outputCount
                                                                           : previous->m_outputCount;
    if (instance->delayRemaining > 0 || instance->fadeRemaining > 0) {
        for (int32_t c = 0; c < count; ++c) {
            const OrvikBufferRef mixed = ctx->allocDoubles(n);
            if (mixed == kOrvikNoBuffer)
                break;
            const OrvikBufferRef now = current->m_outputs[c].buffer;
            const OrvikBufferRef old = previous->m_outputs[c].buffer;
            const OrvikBufferRef state = instance->fadeStates[c].ref();
            int32_t delay = instance->delayRemaining;
            int32_t fade = instance->fadeRemaining;
            for (int32_t p = 0; p < n;) {
                if (delay > 0) {
                    const int32_t length = delay < n - p ? delay : n - p;
                    ctx->submit(Orvik_copy, length, 0.0, orvikAdvance(mixed, p), orvikAdvance(old, p));
                    delay -= length;
                    p += length;
                } else if (fade > 0) {
                    const int32_t length = fade < n - p ? fade : n - p;
                    ctx->submit(Orvik_xfade, length, 0.0, orvikAdvance(mixed, p), state, orvikAdvance(now, p),
                                orvikAdvance(old, p));
                    fade -= length;
                    p += length;
                } else {
                    ctx->submit(Orvik_copy, n - p, 0.0, orvikAdvance(mixed, p), orvikAdvance(now, p));
                    p = n;
                }
            }
            if (now != kOrvikNoBuffer)
                ctx->release(now);
            current->m_outputs[c].buffer = mixed;
        }
        const int32_t delay = instance->delayRemaining < n ? instance->delayRemaining : n;
        instance->delayRemaining -= delay;
        const int32_t fade = instance->fadeRemaining < n - delay ? instance->fadeRemaining : n - delay;
        instance->fadeRemaining -= fade;
    }
    // Once the fade is over the current output goes on untouched until the
    // next update retires the previous module.
    for (int32_t c = 0; c < previous->m_outputCount; ++c) {
        if (previous->m_outputs[c].buffer != kOrvikNoBuffer)
            ctx->release(previous->m_outputs[c].buffer);
        previous->m_outputs[c].buffer = kOrvikNoBuffer;
    }
}

template <class TModule>
void CAudioProcessTerminal<TModule>::passUnwritten(CAudioModule* module)
{
    for (int32_t c = 0; c < module->m_outputCount; ++c) {
        if (module->m_outputs[c].buffer != kOrvikNoBuffer)
            continue;
        const OrvikBufferRef input = module->inputBuffer(c);
        if (input != kOrvikNoBuffer)
            context()->addRef(input);
        module->m_outputs[c].buffer = input;
    }
}

template <class TModule>
void CAudioProcessTerminal<TModule>::publishFormat()
{
    setOutputSampleRate(m_instances.isEmpty() ? sampleRate() : m_instances[0]->current->m_sampleRate);
    clearOutputChannels();
    for (CTerminalInstance* instance : m_instances) {
        const CAudioModule* module = instance->current.get();
        for (int32_t c = 0; c < module->m_outputCount; ++c) {
            const CAudioChannelDesc& out = module->m_outputs[c];
            addOutputChannel(out.key, out.id, out.latency);
        }
    }
    openOutputQueues();
    rebuildOutputList();
}

template <class TModule>
void CAudioProcessTerminal<TModule>::rebuildOutputList()
{
    m_outputCount = 0;
    for (CTerminalInstance* instance : m_instances) {
        CAudioModule* module = instance->current.get();
        for (int32_t c = 0; c < module->m_outputCount && m_outputCount < kMaxChannels; ++c)
            m_outputList[m_outputCount++] = &module->m_outputs[c];
    }
}

template <class TModule>
void CAudioProcessTerminal<TModule>::rebuildPassList()
{
    m_passing = 0;
    m_passCount = 0;
    if constexpr (kMayPass) {
        if (!m_pending.isEmpty())
            return;
        for (CTerminalInstance* instance : m_instances) {
            const TModule* module = moduleOf(instance->current);
            CAudioChannelDesc* const* slot = module->m_outputCount == 1 ? module->passedInput() : nullptr;
            if (!slot || m_passCount >= kMaxChannels) {
                m_passCount = 0;
                return;
            }
            m_passList[m_passCount++] = {slot, module->m_outputs[0].key, 1};
        }
        for (int32_t k = 0; k < m_passCount; ++k)
            for (int32_t j = 0; j < k; ++j)
                if (m_passList[j].slot == m_passList[k].slot)
                    m_passList[j].handOn = m_passList[k].handOn = 0;
        m_passing = 1;
    }
}

template <class TModule>
void CAudioProcessTerminal<TModule>::rebuildRunList()
{
    m_runList.clear();
    for (CTerminalInstance* instance : m_instances) {
        m_runList.add(moduleOf(instance->current));
        if (instance->crossfading && instance->previous)
            m_runList.add(moduleOf(instance->previous));
    }
}

} // namespace zyn
