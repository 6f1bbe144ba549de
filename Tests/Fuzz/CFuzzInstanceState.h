#pragma once

// The state of the fuzz targets' one warm instance that an input may change
// and a later input could depend on, and the reset that puts it back after
// every input. The reset is checked: state it does not restore would let one
// input's changes shape the next one's run (a finding the fuzzer could never
// replay from one input), so it stops the run like any other fault.
//
// The state is compared as the registry holds it, without writing streams:
// the live values as each parameter saves them, every program of the session
// bank, the current program, the channel counts, the latency and the speaker
// arrangements. A reset does only what the difference asks: the live values
// that differ (each loaded as a preset loads it), or the programs that
// differ and the current one (the registry's restoreBank), or the
// arrangement (a suspend and resume), then one block to take the changes to
// the processes.

#include "Tests/Fuzz/CFuzzInstance.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamEventQueue.h"
#include "Audio/CAudioParamLockScope.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/VST/VstAbi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zyn::fuzz {

inline bool sameBlock(const CMemoryBlock& a, const CMemoryBlock& b)
{
    return a.size() == b.size() && (a.size() == 0 || std::memcmp(a.data(), b.data(), size_t(a.size())) == 0);
}

inline bool samePreset(const CAudioPreset& a, const CAudioPreset& b)
{
    return a.isSameAs(b);
}

inline std::string narrowed(const CString& text)
{
    CString copy = text;
    copy.narrow();
    return copy.chars();
}

// At most the first 64 bytes of a block as hex digits.
inline std::string hexOf(const CMemoryBlock& block)
{
    std::string text;
    char digits[4];
    for (int32_t i = 0; i < block.size() && i < 64; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", block.data()[i]);
        text += digits;
    }
    return block.size() > 64 ? text + "..." : text;
}

// Where two presets part, for the report of a failed reset: the name or the
// first item that differs, is missing or is extra.
inline std::string presetDifference(const CAudioPreset& now, const CAudioPreset& then)
{
    if (!(now.name() == then.name()))
        return "the name '" + narrowed(now.name()) + "' (was '" + narrowed(then.name()) + "')";
    auto* x = now.items().begin();
    auto* y = then.items().begin();
    for (; x && y; x = now.items().next(x), y = then.items().next(y)) {
        if (!(x->key == y->key))
            return "the items from '" + narrowed(x->key) + "' (was '" + narrowed(y->key) + "')";
        if (!sameBlock(x->value, y->value))
            return "the item '" + narrowed(x->key) + "': " + hexOf(x->value) + " (was " + hexOf(y->value) + ")";
    }
    if (x)
        return "an extra item '" + narrowed(x->key) + "'";
    if (y)
        return "a missing item '" + narrowed(y->key) + "'";
    return "nothing";
}

inline std::vector<uint8_t> reportedArrangements(CAudioWrapperVST& instance)
{
    VstSpeakerArrangement* input = nullptr;
    VstSpeakerArrangement* output = nullptr;
    std::vector<uint8_t> bytes;
    if (!instance.getSpeakerArrangement(&input, &output) || !input || !output)
        return bytes;
    for (const VstSpeakerArrangement* arrangement : {input, output}) {
        const int32_t n = arrangement->numChannels < 0 ? 0 : arrangement->numChannels;
        const auto* begin = reinterpret_cast<const uint8_t*>(arrangement);
        bytes.insert(bytes.end(), begin,
                     begin + kVstSpeakerArrangementHeader + size_t(n) * sizeof(VstSpeakerProperties));
    }
    return bytes;
}

// What the instance holds now, taken without copying the programs: the
// session bank is compared where it lies.
class CFuzzInstanceState
{
public:
    // Without withLive the live values are left out until captureLive.
    explicit CFuzzInstanceState(CAudioWrapperVST& instance, bool withLive = true) : registry(instance.paramRegistry())
    {
        if (withLive)
            captureLive();
        program = registry->getCurrentProgram();
        AEffect* effect = instance.getAeffect();
        inputs = effect->numInputs;
        outputs = effect->numOutputs;
        latency = effect->initialDelay;
        arrangements = reportedArrangements(instance);
    }

    // As a bank chunk would take them, which also gives the other programs
    // the persistent values.
    void captureLive()
    {
        CCriticalSectionLock hold(registry->lock());
        registry->captureLiveStateForBank(live, true);
    }

    bool sameLive(const CFuzzInstanceState& other) const { return samePreset(live, other.live); }
    bool sameBank(const CAudioPresetBank& bank, int32_t bankProgram) const
    {
        CCriticalSectionLock hold(registry->lock());
        const CAudioPresetBank& session = *registry->sessionBank();
        if (program != bankProgram || session.count() != bank.count())
            return false;
        for (int32_t i = 0; i < bank.count(); ++i)
            if (!samePreset(*session.preset(i), *bank.preset(i)))
                return false;
        return true;
    }
    bool sameSetup(const CFuzzInstanceState& other) const
    {
        return inputs == other.inputs && outputs == other.outputs && latency == other.latency &&
               arrangements == other.arrangements;
    }

    CAudioParamRegistry* registry;
    CAudioPreset live;
    int32_t program = 0;
    int32_t inputs = 0;
    int32_t outputs = 0;
    int32_t latency = 0;
    std::vector<uint8_t> arrangements;
};

// The instance as it was when the target started, and the way back to it.
class CFuzzBaseline
{
public:
    // Gives the instance an arrangement of all its channels first, as hosts
    // do, so that there is one to go back to.
    explicit CFuzzBaseline(CAudioWrapperVST& instance) : m_instance(instance)
    {
        AEffect* effect = instance.getAeffect();
        m_arrangements = arrangementBlock(effect->numInputs);
        const std::vector<uint8_t> output = arrangementBlock(effect->numOutputs);
        m_arrangements.insert(m_arrangements.end(), output.begin(), output.end());
        instance.suspend();
        if (!applyArrangements())
            failStartup(nullptr, "setting the arrangement");
        instance.resume();
        processSilence(instance, 1);
        m_state = std::make_unique<CFuzzInstanceState>(instance);
        CCriticalSectionLock hold(instance.paramRegistry()->lock());
        m_bank.assign(*instance.paramRegistry()->sessionBank());
    }

    // Stops the run when the instance is not as the baseline found it.
    void check(const char* target, const char* when)
    {
        const CFuzzInstanceState now(m_instance);
        const char* changed = differenceOf(now);
        if (!changed)
            return;
        std::fprintf(stderr, "%s fuzz: %s changed %s%s\n", target, when, changed, detailOf(now).c_str());
        std::abort();
    }

    // Puts the instance back where the input found it, then checks it. The
    // programs are compared first, where the session holds them: when they
    // changed, putting them back applies the current one, and the live
    // values need no capture before the check's.
    void reset(const char* target)
    {
        CFuzzInstanceState now(m_instance, false);
        const bool sameSetup = now.sameSetup(*m_state);
        if (!sameSetup) {
            m_instance.suspend();
            applyArrangements();
            m_instance.resume();
        }
        CAudioParamRegistry* registry = m_instance.paramRegistry();
        bool restore = !now.sameBank(m_bank, m_state->program);
        if (!restore) {
            // A changed persistent value reaches the other programs here.
            now.captureLive();
            restore = !now.sameBank(m_bank, m_state->program);
            if (!restore && !now.sameLive(*m_state)) {
                restoreLive(now.live);
            } else if (!restore && sameSetup) {
                // Nothing changed: this capture was the check.
                return;
            }
        }
        if (restore) {
            // As a host's bank chunk would, but only the programs that
            // changed: the others are the session's already.
            if (CError* e = registry->restoreBank(m_bank, m_state->program))
                failStartup(e, "restoring the programs");
        }
        processSilence(m_instance, 1);
        check(target, "the reset left");
    }

private:
    // A host's block of count unnamed speakers.
    static std::vector<uint8_t> arrangementBlock(int32_t count)
    {
        std::vector<uint8_t> block(kVstSpeakerArrangementHeader + size_t(count) * sizeof(VstSpeakerProperties), 0);
        const int32_t head[2] = {kSpeakerArrUserDefined, count};
        std::memcpy(block.data(), head, sizeof head);
        return block;
    }

    bool applyArrangements()
    {
        std::vector<uint8_t> arrangements = m_arrangements;
        auto* input = reinterpret_cast<VstSpeakerArrangement*>(arrangements.data());
        auto* output =
            reinterpret_cast<VstSpeakerArrangement*>(arrangements.data() + kVstSpeakerArrangementHeader +
                                                     size_t(input->numChannels) * sizeof(VstSpeakerProperties));
        return m_instance.setSpeakerArrangement(input, output);
    }

    // The live values of the baseline again. When both hold the same
    // parameters, only those whose state differs are loaded, each as
    // applying a preset loads it, in one batch for the audio side; the
    // others keep their values and cause no change there. Otherwise the
    // baseline's values are applied whole, as a preset.
    void restoreLive(const CAudioPreset& now)
    {
        CAudioParamRegistry* registry = m_instance.paramRegistry();
        CCriticalSectionLock hold(registry->lock());
        std::vector<std::pair<CAudioParam*, const CMemoryBlock*>> changed;
        bool sameKeys = true;
        auto* x = now.items().begin();
        auto* y = m_state->live.items().begin();
        for (; x && y && sameKeys; x = now.items().next(x), y = m_state->live.items().next(y)) {
            sameKeys = x->key == y->key;
            if (sameKeys && !sameBlock(x->value, y->value)) {
                CAudioParam* param = registry->findMember(y->key);
                sameKeys = param != nullptr;
                changed.emplace_back(param, &y->value);
            }
        }
        if (!sameKeys || x || y) {
            if (CError* e =
                    registry->applyPreset(m_state->live, false, true, CAudioParamChangeContext(), -1, -1, false))
                failStartup(e, "restoring the live values");
            return;
        }
        CAudioParamEventQueue queue;
        CAudioParamChangeContext context;
        context.eventQueue = &queue;
        for (const auto& [param, state] : changed) {
            CAudioParamLockScope scope(nullptr, param->lock());
            if (CError* e = param->loadState(*state, &scope, false, context, -1, -1, false))
                failStartup(e, "restoring a live value");
        }
        registry->collector()->queueEvents(queue);
    }

    // Which program or item differs, for the report.
    std::string detailOf(const CFuzzInstanceState& now) const
    {
        if (!now.sameSetup(*m_state))
            return "";
        if (!now.sameBank(m_bank, m_state->program)) {
            CCriticalSectionLock hold(now.registry->lock());
            const CAudioPresetBank& session = *now.registry->sessionBank();
            if (now.program != m_state->program || session.count() != m_bank.count())
                return ": program " + std::to_string(now.program) + " of " + std::to_string(session.count()) +
                       " (was " + std::to_string(m_state->program) + " of " + std::to_string(m_bank.count()) + ")";
            for (int32_t i = 0; i < m_bank.count(); ++i)
                if (!samePreset(*session.preset(i), *m_bank.preset(i)))
                    return ": program " + std::to_string(i) + ", " +
                           presetDifference(*session.preset(i), *m_bank.preset(i));
        }
        return ": " + presetDifference(now.live, m_state->live);
    }

    // The part of the state that differs first, or null.
    const char* differenceOf(const CFuzzInstanceState& now) const
    {
        if (!now.sameSetup(*m_state))
            return "the channels, latency or speaker arrangements";
        if (!now.sameBank(m_bank, m_state->program))
            return "the programs";
        if (!now.sameLive(*m_state))
            return "the live values";
        return nullptr;
    }

    CAudioWrapperVST& m_instance;
    std::unique_ptr<CFuzzInstanceState> m_state;
    CAudioPresetBank m_bank;
    std::vector<uint8_t> m_arrangements;
};

} // namespace zyn::fuzz
