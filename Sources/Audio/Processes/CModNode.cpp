/*
 * Republishes the main input's channels under their own keys by passing buffer references.
 * update() caches the slot table and the keys on a format change, and process() works from that
 * cache in each run instead of looking up the port.
 */
#include "Audio/Processes/CModNode.h"

namespace zyn {

void CModNode::update()
{
    if (!formatChanged())
        return;
    const CAudioProcessPort* port = findPort(0);
    setOutputSampleRate(sampleRate());
    clearOutputChannels();
    m_channelCount = 0;
    m_slots = port ? port->slots : nullptr;
    const int32_t count = port ? port->channelCount : 0;
    for (int32_t k = 0; k < count; ++k) {
        addOutputChannel(port->channels[k].key, port->channels[k].id, inputLatency());
        m_keys[m_channelCount++] = port->channels[k].key;
    }
    openOutputQueues();
}

void CModNode::process()
{
    while (prepareRun()) {
        const int32_t n = runnableLength();
        // A null slot publishes nothing for its key in this run.
        for (int32_t k = 0; k < m_channelCount; ++k)
            if (const CAudioChannelDesc* slot = m_slots[k])
                publishBuffer(m_keys[k], slot->buffer, n);
        advanceTime(n / sampleRate());
        if (publishOutputs())
            break;
    }
}

} // namespace zyn
