#include "Audio/Processes/CModMSCoder.h"

#include "Audio/CAudioRound.h"
#include "Audio/COrvikContext.h"
#include "Audio/OrvikPrimitives.h"
#include "Audio/Processes/CAudioModule.h"

namespace zyn {

CModMSCoder::CModMSCoder() : m_operation(&Orvik_msenc) {}

void CModMSCoder::bindParams()
{
    bindParam(kPairs, &m_pairsParam, &m_pairsChanged);
    bindParam(kMode, &m_modeParam, &m_modeChanged);
    bindParam(kBypass, &m_bypassParam, &m_bypassChanged);
}

bool CModMSCoder::isDecoder() const
{
    return m_operation == &Orvik_msdec;
}

void CModMSCoder::announceOutputs()
{
    const CAudioProcessPort* port = findPort(0);
    setOutputSampleRate(sampleRate());
    clearOutputChannels();
    const int32_t count = port ? port->channelCount : 0;
    for (int32_t k = 0; k < count; ++k)
        addOutputChannel(port->channels[k].key, port->channels[k].id, inputLatency());
    openOutputQueues();
}

void CModMSCoder::rebuildPairs()
{
    m_pairCount = 0;
    m_passCount = 0;
    const CAudioProcessPort* port = findPort(0);
    const int32_t count = port ? port->channelCount : 0;
    bool paired[CAudioProcessPort::kMaxChannels] = {};
    const double bypass = m_bypassParam ? getParamValue(*m_bypassParam, 0.0) : 0.0;
    if (!(bypass >= 0.5)) {
        // Records opened so far, complete or not, by pair number.
        CModMSCoderPair open[kMaxPairs];
        int32_t positions[kMaxPairs][2] = {};
        int32_t opened = 0;
        const bool hasPairs = CAudioModule::holdsValues(m_pairsParam);
        for (int32_t k = 0; k < count; ++k) {
            const int32_t channel = port->channels[k].key;
            // A channel the stored pairs lack reads the template, as the
            // editor shows it.
            const double* element = hasPairs ? m_pairsParam->storage.readElement(0, channel) : nullptr;
            if (!element)
                continue;
            const int32_t value = CAudioRound::toInt32(element[0]);
            // Pair numbers beyond the table (from a damaged preset) leave
            // the channel unpaired.
            if (value < 1 || value > kMaxPairs)
                continue;
            CModMSCoderPair* record = nullptr;
            int32_t r = 0;
            for (; r < opened; ++r)
                if (open[r].number == value - 1) {
                    record = &open[r];
                    break;
                }
            if (!record) {
                record = &open[opened];
                record->number = value - 1;
                record->first = {&port->slots[k], channel};
                positions[opened][0] = k;
                ++opened;
            } else if (!record->second.slot) {
                record->second = {&port->slots[k], channel};
                positions[r][1] = k;
                paired[positions[r][0]] = true;
                paired[k] = true;
            }
        }
        for (int32_t r = 0; r < opened; ++r)
            if (open[r].second.slot)
                m_pairs[m_pairCount++] = open[r];
    }
    for (int32_t k = 0; k < count; ++k) {
        if (paired[k])
            continue;
        m_passSlots[m_passCount] = &port->slots[k];
        m_passKeys[m_passCount++] = port->channels[k].key;
    }
}

void CModMSCoder::update()
{
    if (formatChanged())
        announceOutputs();
    if (m_pairsChanged != 0 || m_bypassChanged != 0)
        rebuildPairs();
    if (m_modeChanged != 0) {
        const int32_t mode = CAudioRound::toInt32(CAudioModule::readParam(m_modeParam, 0, 0, 0.0));
        m_operation = mode == 0 ? &Orvik_msenc : &Orvik_msdec;
    }
}

void CModMSCoder::process()
{
    COrvikContext* ctx = context();
    while (prepareRun()) {
        const int32_t n = runnableLength();
        for (int32_t i = 0; i < m_passCount; ++i)
            if (const CAudioChannelDesc* slot = *m_passSlots[i])
                publishBuffer(m_passKeys[i], slot->buffer, n);
        for (int32_t p = 0; p < m_pairCount; ++p) {
            const CModMSCoderPair& pair = m_pairs[p];
            const CAudioChannelDesc* a = *pair.first.slot;
            const CAudioChannelDesc* b = *pair.second.slot;
            if (!a || !b)
                continue;
            const OrvikBufferRef first = ctx->allocDoubles(n);
            const OrvikBufferRef second = ctx->allocDoubles(n);
            ctx->submit(*m_operation, n, 0.0, first, second, a->buffer, b->buffer);
            publishBuffer(pair.first.channel, first, n);
            publishBuffer(pair.second.channel, second, n);
            ctx->release(first);
            ctx->release(second);
        }
        advanceTime(n / sampleRate());
        if (publishOutputs())
            break;
    }
}

} // namespace zyn
