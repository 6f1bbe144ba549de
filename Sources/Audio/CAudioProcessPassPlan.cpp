/*
 * Builds a pass plan in two steps, begin() over an input and then one add() per entry, with a null
 * input standing for a refused plan.
 */
#include "Audio/CAudioProcessPassPlan.h"

#include "Audio/CAudioProcessInput.h"

namespace zyn {

void CAudioProcessPassPlan::begin(CAudioProcessInput* input, uint32_t flatSerial)
{
    m_tried = 1;
    m_serial = flatSerial;
    m_count = 0;
    m_input = input;
    m_queue = input ? input->headsQueue : nullptr;
    m_layout = input ? input->headsLayout : 0;
}

void CAudioProcessPassPlan::add(int32_t head, int32_t key, bool handOn, bool skipEmpty)
{
    if (!m_input)
        return;
    // One unusable entry voids the whole plan, and later add() calls return early.
    if (head < 0 || head >= CAudioProcessInput::kMaxChannels || m_count >= kMaxEntries) {
        m_input = nullptr;
        m_count = 0;
        return;
    }
    m_entries[m_count++] = SEntry{head, key, uint8_t(handOn ? 1 : 0), uint8_t(skipEmpty ? 1 : 0)};
}

} // namespace zyn
