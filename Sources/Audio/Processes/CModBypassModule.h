#pragma once

#include "Audio/OrvikBufferHolder.h"
#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zyn {

class CAudioProcessParam;

// The bypass process's module for one channel: the processed signal of port
// 0, or with "enable" on the dry signal of port 1, or, while some channel
// group is soloed ("group-solo") and its own is not, or while bypassed
// without a dry input, noise of plus or minus 1e-11 (never zeros, so that no
// denormal numbers arise downstream). Passing a signal costs no sample work.
class CModBypassModule : public CAudioModule
{
public:
    enum Key : int32_t { kEnable = 0, kGroupSolo = 1 };
    // The noise generator of a silenced channel.
    static constexpr int32_t kStateBuffers = 1;

    CModBypassModule();
    ~CModBypassModule() override = default;

    void bindParams() override;
    void update();
    void processBlock();

    bool isBypassed() const { return m_bypassOn != 0; }
    bool isSilenced() const { return m_silenced != 0; }
    // The processed input's slot while it passes (neither bypassed nor
    // silenced); null otherwise.
    CAudioChannelDesc* const* passedInput() const
    {
        return !m_bypassOn && !m_silenced && m_inputCount > 0 ? m_inputs[0] : nullptr;
    }
    OrvikBufferRef noiseGenerator() const { return m_noise.ref(); }
    // The port-1 slot the dry signal comes from; null when there is none.
    CAudioChannelDesc* const* dryChannel() const { return m_dry; }

private:
    struct SSlot
    {
        CAudioProcessParam* param = nullptr;
        uint8_t changed = 0;
    };

    // Some group of the solo switches is on, and the module's own is not.
    bool soloSilences() const;

    SSlot m_slots[2];
    uint8_t m_bypassOn = 0;
    uint8_t m_silenced = 0;
    OrvikBufferHolder m_noise;
    CAudioChannelDesc* const* m_dry = nullptr;
};

} // namespace zyn
