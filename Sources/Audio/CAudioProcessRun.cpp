#include "Audio/CAudioProcess.h"

namespace zyn {

void CAudioProcess::process()
{
    // One piece per pass: forward what the inputs allow, then let every
    // child run what reached it, until the inputs are drained. With the hop
    // the first child takes every piece queued at once from the input
    // itself; a pass that relinks the children prepares the full way, since
    // relinking may drop the hop before the block is passed on.
    CAudioProcessInputPorts& inputs = inputPorts();
    while (inputs.hopActive() && !m_resequence ? prepareHop() : prepareRun()) {
        if (m_resequence) {
            m_resequence = 0;
            rebuildSequence();
        }
        advanceTime((inputs.hopActive() ? inputs.hopFrames() : runnableLength()) / sampleRate());
        const bool drained = publishOutputs();
        for (CAudioProcessBase* child : m_sequence)
            child->process();
        if (inputs.hopActive()) {
            if (inputs.settleHop())
                continue;
            return;
        }
        inputs.takeUpHop();
        if (drained)
            return;
    }
}

void CAudioProcess::reset()
{
    CAudioProcessBase::reset();
    for (CAudioProcessBase* child : m_sequence)
        child->reset();
}

void CAudioProcess::disconnect()
{
    for (const auto* entry = m_processUses.begin(); entry; entry = m_processUses.next(entry))
        if (entry->key != kOutputKey)
            if (CAudioProcessBase* child = m_children[entry->key]->process.get())
                child->disconnect();
    CAudioProcessBase::disconnect();
}

uint64_t CAudioProcess::readInputChannels(int32_t port) const
{
    // Links about to be evaluated anew may reach any inner process.
    return needsResequence() ? ~uint64_t(0) : CAudioProcessBase::readInputChannels(port);
}

int32_t CAudioProcess::changeBuffers() const
{
    int32_t buffers = 0;
    for (const CAudioProcessChild* child : m_children)
        if (child->process)
            buffers += child->process->changeBuffers();
    return buffers;
}

void CAudioProcess::prepareChannels(int32_t channels)
{
    CAudioProcessBase::prepareChannels(channels);
    for (CAudioProcessChild* child : m_children)
        if (child->process)
            child->process->prepareChannels(channels);
}

} // namespace zyn
