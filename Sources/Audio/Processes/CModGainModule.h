#pragma once

#include "Audio/OrvikBufferHolder.h"
#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zyn {

class CAudioProcessParam;

// The gain process's module for one channel: scales it by "gain" (a linear
// factor), inverts its polarity ("phaseinvert") or mutes it ("mute"). A muted
// channel carries noise of plus or minus 1e-11 rather than zeros, so that no
// denormal numbers arise downstream; a channel at unity passes its input
// buffer on untouched.
class CModGainModule : public CAudioModule
{
public:
    enum Key : int32_t { kGain = 0, kMute = 1, kPhaseInvert = 2 };
    // Factors closer to 1 than this pass the input through.
    static constexpr double kUnityTolerance = 2.220446049250313e-16;
    // The noise generator of a muted channel.
    static constexpr int32_t kStateBuffers = 1;

    CModGainModule();
    ~CModGainModule() override = default;

    void bindParams() override;
    // Recomputes everything from the three parameters.
    void update();
    void processBlock();

    bool isMuted() const { return m_muted != 0; }
    bool needsProcessing() const { return m_needsProcessing != 0; }
    double factor() const { return m_factor; }
    // The input slot handed on unchanged at unity; null while the module
    // works on the signal.
    CAudioChannelDesc* const* passedInput() const
    {
        return !m_needsProcessing && m_inputCount > 0 ? m_inputs[0] : nullptr;
    }
    OrvikBufferRef noiseGenerator() const { return m_noise.ref(); }

private:
    struct SSlot
    {
        CAudioProcessParam* param = nullptr;
        uint8_t changed = 0;
    };

    double read(const SSlot& slot, double fallback) const { return readParam(slot.param, m_group, m_element, fallback); }

    SSlot m_slots[3];
    uint8_t m_muted = 0;
    uint8_t m_needsProcessing = 0;
    double m_factor = 1.0;
    OrvikBufferHolder m_noise;
};

} // namespace zyn
