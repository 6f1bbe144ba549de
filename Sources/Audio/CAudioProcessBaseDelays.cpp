#include "Audio/CAudioProcessBase.h"

namespace zyn {

void CAudioProcessBase::updateInputDelays(bool rateChanged)
{
    (void)rateChanged;
    for (CAudioProcessPort* port : m_ports) {
        for (CAudioProcessInput* input : port->inputs) {
            bool shifted = false;
            const int32_t count = input->newChannelCount < input->headCount ? input->newChannelCount : input->headCount;
            for (int32_t j = 0; j < count && input->timeShift; ++j) {
                const CAudioBufferNode* head = input->heads[j];
                const OrvikBufferRef lead = input->timeShift[j];
                if (lead != kOrvikNoBuffer && head && head->buffer != kOrvikNoBuffer &&
                    orvikSlotOf(head->buffer) == orvikSlotOf(lead))
                    shifted = true;
                else
                    input->timeShift[j] = kOrvikNoBuffer;
            }
            if (!shifted)
                input->dropTimeShift();
        }
    }
    m_delays.clear();
}

void CAudioProcessBase::applyInputDelay(CAudioInputDelay* entry)
{
    (void)entry;
}

} // namespace zyn
