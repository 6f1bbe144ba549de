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
// arrangements. A reset does only what the difference asks: the programs
// and live values that differ (the registry's restoreBank), or the
// arrangement (a suspend and resume), then one block to take the changes to
// the processes. The live values are captured into one kept preset, input
// after input, whose items are written again in place.

#include "Tests/Fuzz/CFuzzInstance.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/VST/VstAbi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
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

// What the instance holds, taken without copying the programs: the session
// bank is compared where it lies.
class CFuzzInstanceState
{
public:
    explicit CFuzzInstanceState(CAudioWrapperVST& instance) : m_instance(instance), registry(instance.paramRegistry())
    {
    }

    // Takes the state again; without withLive the live values are left as
    // they were until captureLive.
    void take(bool withLive = true)
    {
        if (withLive)
            captureLive();
        program = registry->getCurrentProgram();
        AEffect* effect = m_instance.getAeffect();
        inputs = effect->numInputs;
        outputs = effect->numOutputs;
        latency = effect->initialDelay;
        arrangements = reportedArrangements(m_instance);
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

    CAudioWrapperVST& m_instance;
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
        m_state->take();
        m_now = std::make_unique<CFuzzInstanceState>(instance);
        CCriticalSectionLock hold(instance.paramRegistry()->lock());
        m_bank.assign(*instance.paramRegistry()->sessionBank());
    }

    // Stops the run when the instance is not as the baseline found it.
    void check(const char* target, const char* when)
    {
        m_now->take();
        const char* changed = differenceOf(*m_now);
        if (!changed)
            return;
        std::fprintf(stderr, "%s fuzz: %s changed %s%s\n", target, when, changed, detailOf(*m_now).c_str());
        std::abort();
    }

    // Puts the instance back where the input found it, then checks it. The
    // live values are captured first: the capture gives the other programs
    // the persistent values, which the programs' comparison then sees. When
    // nothing differs, this capture was the check.
    void reset(const char* target)
    {
        CFuzzInstanceState& now = *m_now;
        now.take();
        const bool sameSetup = now.sameSetup(*m_state);
        if (!sameSetup) {
            m_instance.suspend();
            applyArrangements();
            m_instance.resume();
        }
        if (sameSetup && now.sameBank(m_bank, m_state->program) && now.sameLive(*m_state))
            return;
        if (CError* e = m_instance.paramRegistry()->restoreBank(m_bank, m_state->program, m_state->live, now.live))
            failStartup(e, "restoring the programs and live values");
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
    // Taken at every reset and check, into the same live preset.
    std::unique_ptr<CFuzzInstanceState> m_now;
    CAudioPresetBank m_bank;
    std::vector<uint8_t> m_arrangements;
};

} // namespace zyn::fuzz
