#include "Audio/CAudioProcessBase.h"

namespace zyn {

int32_t CAudioProcessBase::prepareRun()
{
    if (!m_inputs.fastPath()) {
        if (!m_inputs.scanPorts())
            return 0;
        finishPreparation();
        fillChannelSlots();
        return 1;
    }
    if (!m_inputs.scanFlat())
        return 0;
    finishPreparation();
    // A format update may have ended the fast path (a channel gained a
    // second source): the channels are then filled the general way.
    if (!m_inputs.fastPath())
        fillChannelSlots();
    else
        m_inputs.fillFlatSlots();
    return 1;
}

void CAudioProcessBase::takeChanges()
{
    if (m_inputs.hasInputChanges() && m_inputs.updateFormats(m_flags.useTimeShift)) {
        m_formatChanged = 1;
        m_params.markChanged();
        applyDueEvents();
    } else if (m_params.eventsPending()) {
        applyDueEvents();
    }
}

int32_t CAudioProcessBase::runPassPlan()
{
    CAudioProcessInput* input = m_passPlan.input();
    // Due events take the general way, whose update forgets the plan.
    if (!input || m_params.eventsPending())
        return -1;
    const int32_t n = m_inputs.scanPlanned(input, m_passPlan.queue(), m_passPlan.layout(), m_passPlan.serial());
    if (n < 0) {
        m_passPlan.forget();
        return -1;
    }
    if (n == 0)
        return 0;
    for (int32_t e = 0; e < m_passPlan.count(); ++e) {
        const CAudioProcessPassPlan::SEntry& entry = m_passPlan.entry(e);
        CAudioChannelDesc* slot = input->heads[entry.head];
        if (!slot || (entry.skipEmpty && slot->buffer == kOrvikNoBuffer))
            continue;
        passInputBlock(entry.key, slot, n, entry.handOn && slot->buffer != kOrvikNoBuffer);
    }
    advanceTime(n / sampleRate());
    // The block is the first channel's head buffer whole.
    return input->consumeHeads() ? 1 : 2;
}

void CAudioProcessBase::applyDueEvents()
{
    const double timeShift = m_inputs.eventTimeShift();
    m_params.takeDueChanges(m_time + m_inputs.samplePeriod(), timeShift);
    m_passPlan.forget();
    update();
    m_formatChanged = 0;
    double next = 0.0;
    if (m_params.finishDue(timeShift, next))
        m_inputs.cutRun(next - m_time);
}

} // namespace zyn
