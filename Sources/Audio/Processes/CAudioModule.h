#pragma once

#include "Audio/CAudioChannelDesc.h"
#include "Core/CCheckedObject.h"

#include <cstdint>

namespace zyn {

class CAudioEnv;
class CAudioProcessDefBase;
class CAudioProcessParam;
class CAudioProcessTerminalBase;
class COrvikContext;
class CString;
template <class TModule>
class CAudioProcessTerminal;

// The signal work of a terminal process for one channel (or, in whole mode,
// for all its channels): the terminal feeds it input channels, asks it to
// re-derive its state after parameter or input changes (`update`) and to
// produce each block (`processBlock`), and crossfades between two of them
// when a parameter marked for smooth update changes. Module classes add their
// parameter slots and state; the terminal calls their `update` and
// `processBlock` directly, not through the virtual table.
//
// The fields below are the terminal's to set; a module reads them. A module
// holds the context buffers of its own state and releases them when it goes.
class CAudioModule : public CCheckedObject
{
public:
    static constexpr int32_t kMaxKeys = 32;
    static constexpr int32_t kMaxChannels = 32;
    // Whether the module's update builds what its block step runs, taking
    // memory for it: the terminal then designs its spare modules ahead.
    static constexpr bool kDesignsAhead = false;
    // Context buffers the module's update may take and keep for its own
    // state (a noise generator's).
    static constexpr int32_t kStateBuffers = 0;

    // Every changed-flag entry null, no inputs or outputs.
    CAudioModule() = default;
    ~CAudioModule() override = default;
    CAudioModule(const CAudioModule&) = delete;
    CAudioModule& operator=(const CAudioModule&) = delete;

    // Points the changed flag of every key the module reads at that key's
    // slot and asks the owner for the key's binding. The base binds nothing.
    virtual void bindParams() {}

    // The value of a binding at (group, element) as a module reads it: group
    // 0 for a single-group binding, element 0 for a single-element one; the
    // stored value when the storage holds it, else the template's value at
    // that element, or its first one beyond them. The fallback for a binding
    // that is missing or holds no values.
    static double readParam(const CAudioProcessParam* param, int32_t group, int32_t element, double fallback);
    // Whether the binding holds values at all.
    static bool holdsValues(const CAudioProcessParam* param);
    // Whether the binding reads group 0 whatever the module's group is.
    static bool isSingleGroup(const CAudioProcessParam* param);
    static bool isSingleElement(const CAudioProcessParam* param);

    CAudioProcessTerminalBase* owner() const { return m_owner; }
    int32_t group() const { return m_group; }
    int32_t channelIndex() const { return m_channelIndex; }
    int32_t element() const { return m_element; }
    int32_t inputCount() const { return m_inputCount; }
    int32_t outputCount() const { return m_outputCount; }
    const CAudioChannelDesc& output(int32_t i) const { return m_outputs[i]; }
    double buildRate() const { return m_buildRate; }
    int32_t baseLatency() const { return m_baseLatency; }
    double sampleRate() const { return m_sampleRate; }

protected:
    template <class TModule>
    friend class CAudioProcessTerminal;

    // The binding under key, with its changed flag pointed at `changed`.
    void bindSlot(int32_t key, CAudioProcessParam** param, uint8_t* changed);
    // The buffer input i reads this block; none for a missing input.
    OrvikBufferRef inputBuffer(int32_t i) const
    {
        return i < m_inputCount && m_inputs[i] && *m_inputs[i] ? (*m_inputs[i])->buffer : kOrvikNoBuffer;
    }

    CAudioProcessTerminalBase* m_owner = nullptr;
    const CString* m_processName = nullptr;
    COrvikContext* m_context = nullptr;
    const CAudioProcessDefBase* m_definition = nullptr;
    CAudioEnv* m_env = nullptr;
    int32_t m_group = 0;
    int32_t m_channelIndex = -1;
    int32_t m_element = 0;
    uint8_t* m_changed[kMaxKeys] = {};
    uint8_t m_inputsChanged = 0;
    uint8_t m_paramsChanged = 0;
    // Places in a port's slot table: *m_inputs[i] is what input i reads.
    CAudioChannelDesc* const* m_inputs[kMaxChannels] = {};
    int32_t m_inputCount = 0;
    CAudioChannelDesc m_outputs[kMaxChannels];
    int32_t m_outputCount = 0;
    double m_buildRate = 44100.0;
    int32_t m_baseLatency = 0;
    double m_sampleRate = 44100.0;
    int32_t m_blockLength = 0;
    // The terminal's format serial when the module was last designed.
    uint32_t m_designSerial = 0;
};

} // namespace zyn
