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

void CAudioProcessBase::applyDueEvents()
{
    const double timeShift = m_inputs.eventTimeShift();
    m_params.takeDueChanges(m_time + m_inputs.samplePeriod(), timeShift);
    update();
    m_formatChanged = 0;
    double next = 0.0;
    if (m_params.finishDue(timeShift, next))
        m_inputs.cutRun(next - m_time);
}

} // namespace zyn
