/*
 * Picks what one channel puts out per block: the processed input, the dry input or generated
 * noise. update turns parameters and connections into the bypass flag, the dry slot, the silenced
 * flag and the generator state, and processBlock only reads these. A passed signal is the same
 * buffer with one more reference, not a copy.
 */
#include "Audio/Processes/CModBypassModule.h"

#include "Audio/CAudioProcessParam.h"
#include "Audio/CAudioProcessStamp.h"
#include "Audio/CAudioProcessTerminalBase.h"
#include "Audio/COrvikContext.h"
#include "Audio/OrvikPrimitives.h"

#include <cstring>

namespace zyn {

CModBypassModule::CModBypassModule() = default;

void CModBypassModule::bindParams()
{
    bindSlot(kEnable, &m_slots[kEnable].param, &m_slots[kEnable].changed);
    bindSlot(kGroupSolo, &m_slots[kGroupSolo].param, &m_slots[kGroupSolo].changed);
}

bool CModBypassModule::soloSilences() const
{
    const CAudioProcessParam* solo = m_slots[kGroupSolo].param;
    if (!holdsValues(solo))
        return false;
    const CAudioParamStorage& storage = solo->storage;
    bool anySoloed = false;
    bool ownSoloed = false;
    for (int32_t g = 0; g < storage.groupCount(); ++g) {
        // Written as a negated comparison so that NaN counts as off; a group without elements is
        // skipped too. With groups 0, 1 and 2 holding 0, 1 and 0, group 1 plays while 0 and 2 are
        // silenced.
        if (storage.elementCount(g) < 1 || !(storage.values(g)[0] >= 0.5))
            continue;
        anySoloed = true;
        if (g == m_group)
            ownSoloed = true;
    }
    return anySoloed && !ownSoloed;
}

void CModBypassModule::update()
{
    if (m_inputsChanged) {
        // The port-1 channel of the same index and group, else the last one
        // of the same group. The wanted entry is made from what the module
        // serves: its input slot is only filled block by block.
        CAudioChannelDesc** results[1] = {nullptr};
        if (m_owner && m_inputCount > 0) {
            CAudioChannelDesc own = {m_channelIndex, m_group, 0, kOrvikNoBuffer};
            CAudioChannelDesc* ownSlot = &own;
            CAudioChannelDesc* const* const wanted[1] = {&ownSlot};
            m_owner->getInputBuffers(results, wanted, 1, 1);
        }
        m_dry = results[0];
    }
    if (m_slots[kEnable].changed)
        m_bypassOn = readParam(m_slots[kEnable].param, 0, m_element, 0.0) >= 0.5 ? 1 : 0;
    const bool silenced = (m_bypassOn && !m_dry) || soloSilences();
    m_silenced = silenced ? 1 : 0;
    // The state is seeded on entering silence and kept over later updates, so the noise runs on
    // instead of starting again with each parameter change.
    if (silenced && m_noise.ref() == kOrvikNoBuffer) {
        // The generator state is 32 bits at the start of a one-double buffer.
        m_noise.set(m_context, m_context->allocDoubles(1));
        if (double* state = m_noise.data()) {
            const uint32_t seed = CAudioProcessStamp::next();
            std::memcpy(state, &seed, sizeof seed);
        }
    } else if (!silenced) {
        m_noise.reset();
    }
}

void CModBypassModule::processBlock()
{
    const int32_t n = m_blockLength;
    if (m_silenced) {
        const OrvikBufferRef out = m_context->allocDoubles(n);
        // Without generator state the block is still filled, so the output never carries unset
        // samples.
        if (m_noise.ref() != kOrvikNoBuffer)
            m_context->submit(Orvik_denormn, n, 0.0, out, m_noise.ref());
        else
            m_context->submit(Orvik_fill0, n, 0.0, out);
        m_outputs[0].buffer = out;
        return;
    }
    // The dry slot is looked into at each block, because its content changes from block to block.
    // While it holds null, the processed input plays even with bypass on.
    const OrvikBufferRef source = m_bypassOn && m_dry && *m_dry ? (*m_dry)->buffer : inputBuffer(0);
    if (source != kOrvikNoBuffer)
        m_context->addRef(source);
    m_outputs[0].buffer = source;
}

} // namespace zyn
