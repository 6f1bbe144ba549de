/*
 * Brings the input side of an audio process in line with the newest formats of its inputs.
 * updateInputFormats() drops finished inputs and idle ports, lets gatherPortChannels() rebuild
 * each port's channel records, and collects the sample rate and the highest latency on the way.
 * From these totals it derives the event time shift, reopens forward queues, decides on the fast
 * path, rebuilds the flat lists and finally updates the delays. The order matters, because the
 * later steps read the rate, latency and records that the earlier ones settle.
 */
#include "Audio/CAudioProcessBase.h"

#include <cmath>

namespace zyn {

namespace {

// Channels of an input in its newest known format that belong to its source
// port.
int32_t formatChannels(const CAudioProcessInput& input)
{
    return input.newChannelCount < input.headCount ? input.newChannelCount : input.headCount;
}

// A key holds port and channel number together: with N channels per port, key 2N+3 is channel 3 of
// port 2. Negative keys are refused first, because -1 / N is 0 and would pass for port 0.
bool takesNode(const CAudioProcessInput& input, const CAudioBufferNode* node)
{
    return node && node->key >= 0 && node->key / CAudioProcessBase::kChannelsPerPort == input.sourcePort;
}

} // namespace

// The three flags are shared by all ports of one update: they are changed here but not
// initialised. layoutChanged and rateTaken can only turn true, candidate only false, so one port
// is enough to rule out the fast path.
void CAudioProcessBase::gatherPortChannels(CAudioProcessPort& port, bool& layoutChanged, bool& rateTaken,
                                           bool& candidate)
{
    if (port.inputs.isEmpty())
        candidate = false;
    for (CAudioProcessInput* input : port.inputs) {
        // A rate that is not a positive number would stall time; such an
        // input gives no rate.
        if (!rateTaken && std::isfinite(input->newSampleRate) && input->newSampleRate > 0.0) {
            rateTaken = true;
            m_sampleRate = input->newSampleRate;
            m_samplePeriod = 1.0 / m_sampleRate;
        }
        const int32_t count = formatChannels(*input);
        for (int32_t j = 0; j < count; ++j)
            if (takesNode(*input, input->heads[j]) && input->heads[j]->latency > m_inputLatency)
                m_inputLatency = input->heads[j]->latency;
    }

    port.releaseSums();
    port.sourceEntries.clear();
    int32_t records = 0;
    // Going by channel number first keeps records in ascending order and groups sourceEntries by
    // record. If input A has channels 0 and 1 and input B has channel 0, the entries are A0, B0,
    // A1 and the source counts 2 and 1, provided both channel 0 nodes have the same id.
    for (int32_t number = 0; number < kChannelsPerPort; ++number) {
        int32_t id = 0;
        int32_t sources = 0;
        for (CAudioProcessInput* input : port.inputs) {
            const int32_t count = formatChannels(*input);
            for (int32_t j = 0; j < count; ++j) {
                const CAudioBufferNode* node = input->heads[j];
                if (!takesNode(*input, node) || node->key % kChannelsPerPort != number)
                    continue;
                if (sources == 0)
                    id = node->id;
                else if (node->id != id)
                    continue; // only sources of the first source's id are summed
                port.sourceEntries.add(&input->heads[j]);
                ++sources;
            }
        }
        if (sources == 0)
            continue;
        CAudioProcessPort::SChannel& record = port.channels[records];
        // The record still holds the previous layout here, so the comparison must come before the
        // new values are written.
        if (record.key != number || record.id != id)
            layoutChanged = true;
        record.key = number;
        record.id = id;
        record.latency = m_inputLatency;
        record.buffer = kOrvikNoBuffer;
        record.sources = sources;
        port.slots[records] = &record;
        if (sources > 1)
            candidate = false;
        ++records;
    }
    if (records == 0)
        candidate = false;
    // Catches channels lost at the end: going from 0, 1, 2 to 0, 1 leaves both remaining records
    // equal, and just the count tells the difference.
    if (records != port.channelCount)
        layoutChanged = true;
    for (int32_t k = records; k < CAudioProcessPort::kMaxChannels; ++k) {
        // With the key at -1, a channel that returns to this record later counts as a layout
        // change.
        port.channels[k].key = -1;
        port.channels[k].sources = 0;
        port.slots[k] = nullptr;
    }
    port.channelCount = records;
}

// Returns true when the sample rate, the input latency or the channel layout differs from before
// the call.
bool CAudioProcessBase::updateInputFormats()
{
    if (m_timeShiftChanges > 0) {
        m_timeShiftChanges = 0;
        updateTimeShiftDelays();
    }
    const int32_t oldLatency = m_inputLatency;
    const double oldRate = m_sampleRate;
    // Must restart at zero, since gathering only ever raises it and a latency that has gone would
    // otherwise stay.
    m_inputLatency = 0;
    m_inputChanges = 0;
    bool layoutChanged = false;
    bool rateTaken = false;
    bool candidate = true;
    for (int32_t p = 0; p < m_ports.count();) {
        CAudioProcessPort* port = m_ports[p];
        for (int32_t i = 0; i < port->inputs.count();) {
            const CAudioProcessInput* input = port->inputs[i];
            // An ended input stays until its remaining frames are used up. After a deletion the
            // index stands still, as the next input has moved into its place.
            if (!input->active && input->available == 0)
                port->deleteInput(i);
            else
                ++i;
        }
        // Port 0 is kept even when empty and without forwards. Other ports are closed up by
        // shifting, which preserves their order.
        if (port->inputs.isEmpty() && port->forwardCount == 0 && port->index != 0) {
            for (int32_t j = p + 1; j < m_ports.count(); ++j)
                m_ports[j - 1] = m_ports[j];
            m_ports.setCount(m_ports.count() - 1);
            delete port;
            layoutChanged = true;
            continue;
        }
        gatherPortChannels(*port, layoutChanged, rateTaken, candidate);
        ++p;
    }
    if (!rateTaken) {
        m_sampleRate = 44100.0;
        m_samplePeriod = 1.0 / 44100.0;
    }
    // Latency in seconds: 480 frames at 48000 Hz shift events by 0.01.
    m_eventTimeShift = m_useTimeShift ? m_inputLatency / m_sampleRate : 0.0;

    // A separate loop, because openQueue() needs the final rate, which is known only after all
    // ports have been gathered.
    for (CAudioProcessPort* port : m_ports) {
        const bool changed = port->changeCounter > 0;
        port->changeCounter = 0;
        for (int32_t i = 0; i < port->forwardCount; ++i) {
            CAudioProcessPort::SForward& forward = port->forwards[i];
            // A forward added while changes were pending has no epoch yet.
            if (!changed && forward.queue)
                continue;
            forward.queue = forward.input->openQueue(m_sampleRate);
            announceChannels(forward.queue, *port);
        }
    }

    const CAudioProcessPort* first = findPort(0);
    m_fastPath = candidate && !m_ports.isEmpty() && first && !first->inputs.isEmpty();
    rebuildFlatLists();

    // Written as a negated equality so that an old rate that is not a number also counts as
    // changed. A new rate makes the existing delay lines reset.
    if (!(m_sampleRate == oldRate)) {
        updateInputDelays(true);
        return true;
    }
    updateInputDelays(false);
    return m_inputLatency != oldLatency || layoutChanged;
}

void CAudioProcessBase::rebuildFlatLists()
{
    rebuildForwardList();
    m_flatInputs.clear();
    m_flatPairs.clear();
    if (!m_fastPath)
        return;
    for (CAudioProcessPort* port : m_ports) {
        for (CAudioProcessInput* input : port->inputs)
            m_flatInputs.add(input);
        // Entry k belongs to slot k only because the fast path rules out channels with more than
        // one source; with sums, the two lists would drift apart.
        for (int32_t k = 0; k < port->channelCount && k < port->sourceEntries.count(); ++k)
            m_flatPairs.add(SSourcePair{port->sourceEntries[k], &port->slots[k]});
    }
}

} // namespace zyn
