#include "Audio/Processes/CModMSCoder.h"

#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CAudioRound.h"
#include "Audio/COrvikContext.h"
#include "Audio/OrvikPrimitives.h"
#include "Audio/Processes/CAudioModule.h"

namespace zyn {

CModMSCoder::CModMSCoder()
{
    m_coding.operation = &Orvik_msenc;
}

CError* CModMSCoder::init()
{
    if (CError* error = CAudioProcessBase::init())
        return error;
    const double time = definition() ? definition()->getAttrDouble("xfade-length") : 0.0;
    m_fadeTime = time > 0.0 ? time : kDefaultCrossfadeTime;
    // The wake-ups of a fade and of the waiting codings find their room.
    reserveWakeUps(kMaxWaiting + 1);
    return nullptr;
}

void CModMSCoder::bindParams()
{
    bindParam(kPairs, &m_pairsParam, &m_pairsChanged);
    bindParam(kMode, &m_modeParam, &m_modeChanged);
    bindParam(kBypass, &m_bypassParam, &m_bypassChanged);
}

bool CModMSCoder::isDecoder() const
{
    return m_coding.operation == &Orvik_msdec;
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

void CModMSCoder::buildPairs(SCoding& coding) const
{
    coding.pairCount = 0;
    const CAudioProcessPort* port = findPort(0);
    const int32_t count = port ? port->channelCount : 0;
    const double bypass = m_bypassParam ? getParamValue(*m_bypassParam, 0.0) : 0.0;
    if (bypass >= 0.5)
        return;
    // Records opened so far, complete or not, by pair number.
    CModMSCoderPair open[kMaxPairs];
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
        for (int32_t r = 0; r < opened && !record; ++r)
            if (open[r].number == value - 1)
                record = &open[r];
        if (!record) {
            record = &open[opened++];
            record->number = value - 1;
            record->first = {&port->slots[k], channel};
            record->second = {};
        } else if (!record->second.slot) {
            record->second = {&port->slots[k], channel};
        }
    }
    for (int32_t r = 0; r < opened; ++r)
        if (open[r].second.slot)
            coding.pairs[coding.pairCount++] = open[r];
}

bool CModMSCoder::codesAlike(const SCoding& a, const SCoding& b)
{
    if (a.pairCount != b.pairCount || (a.pairCount > 0 && a.operation != b.operation))
        return false;
    for (int32_t p = 0; p < a.pairCount; ++p)
        if (a.pairs[p].first.slot != b.pairs[p].first.slot || a.pairs[p].second.slot != b.pairs[p].second.slot)
            return false;
    return true;
}

bool CModMSCoder::sameChannels() const
{
    const CAudioProcessPort* port = findPort(0);
    const int32_t count = port ? port->channelCount : 0;
    if (count != m_codedKeyCount)
        return false;
    for (int32_t k = 0; k < count; ++k)
        if (port->channels[k].key != m_codedKeys[k])
            return false;
    return true;
}

void CModMSCoder::rememberChannels()
{
    const CAudioProcessPort* port = findPort(0);
    m_codedKeyCount = port ? port->channelCount : 0;
    for (int32_t k = 0; k < m_codedKeyCount; ++k)
        m_codedKeys[k] = port->channels[k].key;
}

void CModMSCoder::takeCoding(const SCoding& coding)
{
    m_coding = coding;
    const CAudioProcessPort* port = findPort(0);
    m_passCount = (port ? port->channelCount : 0) - 2 * m_coding.pairCount;
}

void CModMSCoder::startCrossfade(const SCoding& to)
{
    m_previous = m_coding;
    takeCoding(to);
    const int32_t length = CAudioRound::toInt32(m_fadeTime * sampleRate());
    m_fadeLength = length > 1 ? length : 1;
    COrvikContext* ctx = context();
    // Every position's curve starts together; a state is kept for the next
    // fade once taken.
    for (int32_t k = 0; k < m_codedKeyCount; ++k) {
        OrvikBufferHolder& state = m_fadeStates[k];
        if (state.ref() == kOrvikNoBuffer)
            state.set(ctx, ctx->allocDoubles(3));
        if (state.ref() == kOrvikNoBuffer || !ctx->submit(Orvik_xfadei, m_fadeLength, 0.0, state.ref())) {
            // No curve to fade along: the new coding takes over at once.
            m_fadeRemaining = 0;
            return;
        }
    }
    m_fadeRemaining = m_fadeLength;
    m_fadeDone = 0;
    addWakeUp(processTime() + double(m_fadeLength) / sampleRate(), &m_fadeDone);
}

void CModMSCoder::queueCoding(const SCoding& coding)
{
    const SWaiting waiting{coding, processTime() + double(inputLatency()) / sampleRate()};
    if (m_waitingCount < kMaxWaiting)
        m_waiting[m_waitingCount++] = waiting;
    else
        m_waiting[kMaxWaiting - 1] = waiting;
}

void CModMSCoder::startDueCoding()
{
    // Due at this block: the block starts within a sample of its time, as
    // the graph cuts blocks at wake-ups.
    const double now = processTime() + samplePeriod();
    while (m_fadeRemaining == 0 && m_waitingCount > 0 && m_waiting[0].due < now) {
        const SCoding next = m_waiting[0].coding;
        for (int32_t i = 1; i < m_waitingCount; ++i)
            m_waiting[i - 1] = m_waiting[i];
        --m_waitingCount;
        if (codesAlike(next, m_coding))
            takeCoding(next);
        else
            startCrossfade(next);
    }
    if (m_fadeRemaining == 0 && m_waitingCount > 0 && !m_waitingWoken) {
        m_waitingWoken = true;
        addWakeUp(m_waiting[0].due, &m_waitingDue);
    }
}

void CModMSCoder::update()
{
    const bool channelsKept = sameChannels();
    if (formatChanged())
        announceOutputs();
    if (m_fadeDone) {
        m_fadeDone = 0;
        m_fadeRemaining = 0;
    }
    if (m_pairsChanged != 0 || m_bypassChanged != 0 || m_modeChanged != 0) {
        // A change builds on the last one still waiting.
        SCoding next = m_waitingCount > 0 ? m_waiting[m_waitingCount - 1].coding : m_coding;
        if (m_pairsChanged != 0 || m_bypassChanged != 0)
            buildPairs(next);
        if (m_modeChanged != 0) {
            const int32_t mode = CAudioRound::toInt32(CAudioModule::readParam(m_modeParam, 0, 0, 0.0));
            next.operation = mode == 0 ? &Orvik_msenc : &Orvik_msdec;
        }
        if (m_framesRun <= inputLatency() || !channelsKept) {
            // Before the host's signal arrives, or for other channels: at once.
            m_fadeRemaining = 0;
            m_waitingCount = 0;
            takeCoding(next);
        } else if (m_waitingCount == 0 && m_fadeRemaining == 0 && codesAlike(next, m_coding)) {
            takeCoding(next);
        } else if (m_waitingCount == 0 || !codesAlike(next, m_waiting[m_waitingCount - 1].coding)) {
            queueCoding(next);
        }
    }
    if (m_waitingDue) {
        m_waitingDue = 0;
        m_waitingWoken = false;
    }
    startDueCoding();
    rememberChannels();
}

void CModMSCoder::reset()
{
    CAudioProcessBase::reset();
    clearWakeUps();
    m_fadeRemaining = 0;
    m_fadeDone = 0;
    m_waitingDue = 0;
    m_waitingWoken = false;
    if (m_waitingCount > 0)
        takeCoding(m_waiting[m_waitingCount - 1].coding);
    m_waitingCount = 0;
    m_framesRun = 0;
}

int32_t CModMSCoder::code(const SCoding& coding, int32_t n, OrvikBufferRef out[], OrvikBufferRef made[]) const
{
    COrvikContext* ctx = context();
    const CAudioProcessPort* port = findPort(0);
    const int32_t count = port ? port->channelCount : 0;
    for (int32_t k = 0; k < count; ++k)
        out[k] = port->slots[k] ? port->slots[k]->buffer : kOrvikNoBuffer;
    int32_t madeCount = 0;
    for (int32_t p = 0; p < coding.pairCount; ++p) {
        const CModMSCoderPair& pair = coding.pairs[p];
        const CAudioChannelDesc* a = *pair.first.slot;
        const CAudioChannelDesc* b = *pair.second.slot;
        if (!a || !b)
            continue;
        const OrvikBufferRef first = ctx->allocDoubles(n);
        const OrvikBufferRef second = ctx->allocDoubles(n);
        ctx->submit(*coding.operation, n, 0.0, first, second, a->buffer, b->buffer);
        made[madeCount++] = first;
        made[madeCount++] = second;
        out[pair.first.slot - port->slots] = first;
        out[pair.second.slot - port->slots] = second;
    }
    return madeCount;
}

void CModMSCoder::passChannels(const CAudioProcessPort* port, int32_t count, int32_t n)
{
    // Its own small function: the publishing stays inline here, where in
    // the whole run it would be one call per channel. Each channel passes
    // its own slot, so on the fast path its node's use may go on.
    const bool nodes = inputs().fastPath();
    for (int32_t k = 0; k < count; ++k)
        if (CAudioChannelDesc* slot = port->slots[k]; slot && slot->buffer != kOrvikNoBuffer)
            passInputBlock(port->channels[k].key, slot, n, nodes);
}

void CModMSCoder::process()
{
    // Steady blocks with nothing coded go through the pass plan.
    if (runPlannedBlocks(&m_framesRun))
        return;
    COrvikContext* ctx = context();
    while (prepareRun()) {
        const int32_t n = runnableLength();
        CAudioProcessPort* port = findPort(0);
        const int32_t count = port ? port->channelCount : 0;
        if (m_coding.pairCount == 0 && m_fadeRemaining <= 0) {
            // Nothing coded, nothing fading (the pairs off, as by default):
            // every channel passes by reference, in one walk.
            if (passPlanWanted()) {
                beginPassPlan();
                for (int32_t k = 0; k < count; ++k)
                    planPass(&port->slots[k], port->channels[k].key, true, true);
            }
            passChannels(port, count, n);
            m_framesRun += n;
            advanceTime(n / sampleRate());
            if (publishOutputs())
                break;
            continue;
        }
        OrvikBufferRef now[kMaxChannels];
        OrvikBufferRef made[2 * kMaxPairs];
        const int32_t madeNow = code(m_coding, n, now, made);
        if (m_fadeRemaining > 0) {
            OrvikBufferRef before[kMaxChannels];
            OrvikBufferRef madeBefore[2 * kMaxPairs];
            const int32_t madeEarlier = code(m_previous, n, before, madeBefore);
            const int32_t fade = m_fadeRemaining < n ? m_fadeRemaining : n;
            for (int32_t k = 0; k < count; ++k) {
                if (now[k] == before[k] || now[k] == kOrvikNoBuffer || before[k] == kOrvikNoBuffer) {
                    if (now[k] != kOrvikNoBuffer)
                        publishBuffer(port->channels[k].key, now[k], n);
                    continue;
                }
                // The fade, then the new coding alone.
                const OrvikBufferRef mixed = ctx->allocDoubles(n);
                ctx->submit(Orvik_xfade, fade, 0.0, mixed, m_fadeStates[k].ref(), now[k], before[k]);
                if (fade < n)
                    ctx->submit(Orvik_copy, n - fade, 0.0, orvikAdvance(mixed, fade), orvikAdvance(now[k], fade));
                publishTakingBuffer(port->channels[k].key, mixed, n);
            }
            m_fadeRemaining -= fade;
            for (int32_t i = 0; i < madeEarlier; ++i)
                ctx->release(madeBefore[i]);
        } else {
            for (int32_t k = 0; k < count; ++k)
                if (now[k] != kOrvikNoBuffer)
                    publishBuffer(port->channels[k].key, now[k], n);
        }
        for (int32_t i = 0; i < madeNow; ++i)
            ctx->release(made[i]);
        m_framesRun += n;
        advanceTime(n / sampleRate());
        if (publishOutputs())
            break;
    }
}

} // namespace zyn
