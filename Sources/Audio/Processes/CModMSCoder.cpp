/*
 * Splits the input channels into coded pairs and pass-through positions, then handles both groups
 * in each prepared run of frames. update() announces the input's channels as outputs after a
 * format change, rebuilds the split when pairs or bypass change and picks the primitive from the
 * mode; process() works from those tables without reading a parameter. Pairs hold pointers into
 * the port's slot table, so the buffers are looked up afresh for each run.
 */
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
    bool paired[kMaxChannels] = {};
    const double bypass = m_bypassParam ? getParamValue(*m_bypassParam, 0.0) : 0.0;
    // Written as a negation so that a value that is not a number counts as not bypassed.
    if (!(bypass >= 0.5)) {
        // Records opened so far, complete or not, by pair number, with the
        // port positions of their members.
        CModMSCoderPair open[kMaxPairs];
        int32_t positions[kMaxPairs] = {};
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
            // Values 1 to 4 give at most four different numbers, so the table of open records
            // cannot overflow.
            int32_t r = 0;
            while (r < opened && open[r].number != value - 1)
                ++r;
            // With values 1, 2, 1, 1 at positions 0 to 3, position 2 completes record 0, position
            // 3 finds it full and stays unpaired, and record 1 keeps a lone member. One pair
            // results, and positions 1 and 3 pass through.
            if (r == opened) {
                open[opened].number = value - 1;
                open[opened].first = {&port->slots[k], channel};
                positions[opened++] = k;
            } else if (!open[r].second.slot) {
                open[r].second = {&port->slots[k], channel};
                // Both are marked on completion, not on opening, so that a lone first member still
                // passes through.
                paired[positions[r]] = true;
                paired[k] = true;
            }
        }
        for (int32_t r = 0; r < opened; ++r)
            if (open[r].second.slot)
                m_pairs[m_pairCount++] = open[r];
    }
    // Under bypass nothing was marked, so this lists every channel.
    for (int32_t k = 0; k < count; ++k)
        if (!paired[k])
            m_passPositions[m_passCount++] = k;
}

void CModMSCoder::update()
{
    if (formatChanged())
        announceOutputs();
    if (m_pairsChanged != 0 || m_bypassChanged != 0)
        rebuildPairs();
    if (m_modeChanged != 0) {
        // The fallback of 0 selects the encoder.
        const int32_t mode = CAudioRound::toInt32(CAudioModule::readParam(m_modeParam, 0, 0, 0.0));
        m_operation = mode == 0 ? &Orvik_msenc : &Orvik_msdec;
    }
}

void CModMSCoder::passChannels(CAudioProcessPort* port, int32_t n)
{
    const int32_t count = port ? port->channelCount : 0;
    // A plan covers pass-through alone, so a single coded pair rules it out. The block that writes
    // the plan down still goes through the loop below.
    if (m_pairCount == 0 && passPlanWanted()) {
        beginPassPlan();
        for (int32_t i = 0; i < m_passCount; ++i)
            if (const int32_t k = m_passPositions[i]; k < count)
                planPass(&port->slots[k], port->channels[k].key, true, true);
    }
    // Each channel passes its own slot, so on the fast path its node's use
    // may go on.
    const bool nodes = inputs().fastPath();
    for (int32_t i = 0; i < m_passCount; ++i) {
        const int32_t k = m_passPositions[i];
        if (k >= count)
            continue;
        if (CAudioChannelDesc* slot = port->slots[k]; slot && slot->buffer != kOrvikNoBuffer)
            passInputBlock(port->channels[k].key, slot, n, nodes);
    }
}

void CModMSCoder::codePairs(int32_t n)
{
    COrvikContext* ctx = context();
    for (int32_t p = 0; p < m_pairCount; ++p) {
        const CModMSCoderPair& pair = m_pairs[p];
        const CAudioChannelDesc* a = *pair.first.slot;
        const CAudioChannelDesc* b = *pair.second.slot;
        // With either slot missing, neither channel of the pair is published in this run.
        if (!a || !b)
            continue;
        const OrvikBufferRef first = ctx->allocDoubles(n);
        const OrvikBufferRef second = ctx->allocDoubles(n);
        ctx->submit(*m_operation, n, 0.0, first, second, a->buffer, b->buffer);
        // The results replace the members: the primitive's first output goes out under the first
        // member's index, its second under the other's.
        if (first != kOrvikNoBuffer)
            publishTakingBuffer(pair.first.channel, first, n);
        if (second != kOrvikNoBuffer)
            publishTakingBuffer(pair.second.channel, second, n);
    }
}

void CModMSCoder::process()
{
    // Steady blocks with nothing coded go through the pass plan.
    if (runPlannedBlocks())
        return;
    while (prepareRun()) {
        const int32_t n = runnableLength();
        passChannels(findPort(0), n);
        codePairs(n);
        // Time moves on by the run's length: 441 frames at 44100 Hz are 0.01 s.
        advanceTime(n / sampleRate());
        if (publishOutputs())
            break;
    }
}

} // namespace zyn
