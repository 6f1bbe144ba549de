/*
 * Folds gain, mute and polarity into one factor in update(), from which processBlock() picks one
 * of its paths without reading a parameter. The noise state lives from the first muted update to
 * the next unmuted one, so it carries on from block to block.
 */
#include "Audio/Processes/CModGainModule.h"

#include "Audio/CAudioProcessStamp.h"
#include "Audio/COrvikContext.h"
#include "Audio/OrvikPrimitives.h"

#include <cmath>
#include <cstring>

namespace zyn {

CModGainModule::CModGainModule() = default;

void CModGainModule::bindParams()
{
    for (int32_t key = kGain; key <= kPhaseInvert; ++key)
        bindSlot(key, &m_slots[key].param, &m_slots[key].changed);
}

void CModGainModule::update()
{
    const bool muted = read(m_slots[kMute], 0.0) >= 0.5;
    const bool invert = read(m_slots[kPhaseInvert], 0.0) >= 0.5;
    m_muted = muted ? 1 : 0;
    // Gain 0.5 with inversion gives 0.5 * -1 = -0.5; mute overrides both.
    m_factor = muted ? 0.0 : read(m_slots[kGain], 1.0) * (invert ? -1.0 : 1.0);
    // A factor that is not a number never counts as unity: it is applied.
    m_needsProcessing = !(std::fabs(m_factor - 1.0) <= kUnityTolerance) ? 1 : 0;
    // A further update while muted keeps the running generator instead of seeding a new one.
    if (muted && m_noise.ref() == kOrvikNoBuffer) {
        // The generator state is 32 bits at the start of a one-double buffer.
        m_noise.set(m_context, m_context->allocDoubles(1));
        if (double* state = m_noise.data()) {
            const uint32_t seed = CAudioProcessStamp::next();
            std::memcpy(state, &seed, sizeof seed);
        }
    } else if (!muted) {
        m_noise.reset();
    }
}

void CModGainModule::processBlock()
{
    const int32_t n = m_blockLength;
    const OrvikBufferRef input = inputBuffer(0);
    if (!m_needsProcessing) {
        // The output needs its own reference, as the input still refers to the same buffer.
        if (input != kOrvikNoBuffer)
            m_context->addRef(input);
        m_outputs[0].buffer = input;
        return;
    }
    const OrvikBufferRef out = m_context->allocDoubles(n);
    // Without a state buffer a muted channel falls back to plain zeros.
    if (m_muted && m_noise.ref() != kOrvikNoBuffer)
        m_context->submit(Orvik_denormn, n, 0.0, out, m_noise.ref());
    else if (m_muted)
        m_context->submit(Orvik_fill0, n, 0.0, out);
    else
        m_context->submit(Orvik_mulc, n, m_factor, out, input);
    m_outputs[0].buffer = out;
}

} // namespace zyn
