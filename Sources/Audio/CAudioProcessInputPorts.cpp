/*
 * Turns the wiring of a process's inputs into tables that block preparation can walk without
 * searching. Opening an input or making a port clears m_fastPath, and updateFormats later rebuilds
 * everything in a fixed order: lead-ins, removal of drained inputs, channel records, forward
 * epochs, flat lists, delays. Each step relies on the ones before it. The flat lists hold raw
 * pointers into the ports and inputs, so they must be rebuilt after a removal; each rebuild raises
 * m_flatSerial, which makes plans built on planInput and flatHeadOf stale.
 */
#include "Audio/CAudioProcessInputPorts.h"

#include <cmath>
#include <cstddef>

namespace zyn {

namespace {

// A node's key holds both port and channel: divided by this constant it gives the source port, and
// the remainder is the channel number within that port.
constexpr int32_t kChannelsPerPort = CAudioProcessPort::kChannelsPerPort;

// Channels of an input in its newest known format that belong to its source
// port.
int32_t formatChannels(const CAudioProcessInput& input)
{
    return input.newChannelCount < input.headCount ? input.newChannelCount : input.headCount;
}

bool takesNode(const CAudioProcessInput& input, const CAudioBufferNode* node)
{
    // The sign is tested first because division truncates toward zero: a key of -1 would otherwise
    // count as port 0.
    return node && node->key >= 0 && node->key / kChannelsPerPort == input.sourcePort;
}

} // namespace

CAudioProcessPort* CAudioProcessInputPorts::find(int32_t index) const
{
    for (CAudioProcessPort* port : m_ports)
        if (port->index == index)
            return port;
    return nullptr;
}

CAudioProcessPort* CAudioProcessInputPorts::get(int32_t index)
{
    if (CAudioProcessPort* port = find(index))
        return port;
    // The flat lists do not know the new port, so they may not be used until the next format
    // update.
    m_fastPath = 0;
    return m_ports.add(new CAudioProcessPort(m_context, index));
}

CAudioProcessInput* CAudioProcessInputPorts::openInput(int32_t portIndex, int32_t sourcePort, double timeDifference,
                                                       double rate)
{
    // A reader that gains an input no longer reads its container's input
    // alone: the container must pass its blocks on again before this new
    // input can hold the reader back.
    for (CAudioProcessPort* existing : m_ports)
        for (CAudioProcessInput* input : existing->inputs)
            if (input->aliasHost)
                input->aliasHost->dropHop();
    CAudioProcessPort* port = get(portIndex);
    port->used = 1;
    // The input is handed the address of the port's change counter; a count above 0 tells
    // updateFormats to open new epochs on that port's forwards.
    auto* input = new CAudioProcessInput(m_context, sourcePort, timeDifference, &port->changeCounter, rate);
    port->inputs.add(input);
    m_fastPath = 0;
    return input;
}

// Just clears the flag, so frames already queued can still be read; updateFormats deletes the
// input once it holds none. An input the port does not have is ignored.
void CAudioProcessInputPorts::deactivateInput(int32_t portIndex, const CAudioProcessInput* input)
{
    CAudioProcessPort* port = get(portIndex);
    const int32_t index = port->indexOfInput(input);
    if (index >= 0)
        port->inputs[index]->active = 0;
}

void CAudioProcessInputPorts::announceChannels(CAudioBufferQueue* queue, const CAudioProcessPort& port)
{
    for (int32_t k = 0; k < port.channelCount; ++k) {
        const CAudioProcessPort::SChannel& channel = port.channels[k];
        queue->addChannel(channel.key, channel.id, channel.latency);
    }
}

void CAudioProcessInputPorts::addForward(CAudioProcessPort& port, CAudioProcessBase* consumer, int32_t consumerPort,
                                         CAudioProcessInput* input)
{
    port.addForward(consumer, consumerPort, input);
    // With changes pending the port's records are out of date, so the forward keeps a null queue,
    // which updateFormats takes as a request to open one.
    if (m_inputChanges == 0) {
        CAudioBufferQueue* queue = input->openQueue(m_sampleRate);
        announceChannels(queue, port);
        port.forwards[port.forwardCount - 1].queue = queue;
    }
    rebuildForwardList();
}

namespace {

const CAudioProcessInput* soleInputOf(const CAudioProcessPort& port)
{
    if (port.inputs.count() != 1 || port.sourceEntries.count() < port.channelCount)
        return nullptr;
    const CAudioProcessInput* input = port.inputs[0];
    // Each channel k must have one source, and that source must be head k. If head 0 carries
    // channel 1 and head 1 carries channel 0, the first entry is head 1 and the result is null.
    for (int32_t k = 0; k < port.channelCount; ++k)
        if (port.channels[k].sources != 1 || port.sourceEntries[k] != &input->heads[k])
            return nullptr;
    return input;
}

} // namespace

void CAudioProcessInputPorts::rebuildForwardList()
{
    dropHop();
    ++m_flatSerial;
    m_flatForwards.clear();
    for (CAudioProcessPort* port : m_ports) {
        const CAudioProcessInput* sole = soleInputOf(*port);
        for (int32_t i = 0; i < port->forwardCount; ++i)
            m_flatForwards.add(ForwardEntry{port->forwards[i].queue, port, sole});
    }
    // The hop needs exactly one forward over all ports, fed straight from one input and with its
    // epoch already open.
    m_hopCandidate = m_flatForwards.count() == 1 && m_flatForwards[0].sole && m_flatForwards[0].queue;
}

void CAudioProcessInputPorts::gatherPortChannels(CAudioProcessPort& port, bool& layoutChanged, bool& rateTaken,
                                                 bool& candidate)
{
    if (port.inputs.isEmpty())
        candidate = false;
    for (CAudioProcessInput* input : port.inputs) {
        // A rate that is not a positive number would stall time; such an
        // input gives no rate.
        if (!rateTaken && std::isfinite(input->newSampleRate) && input->newSampleRate > 0.0) {
            // The first usable rate in port and input order wins; later inputs do not change it.
            rateTaken = true;
            m_sampleRate = input->newSampleRate;
            m_samplePeriod = 1.0 / m_sampleRate;
        }
        const int32_t count = formatChannels(*input);
        // The largest latency wins: channels at 64 and 256 give 256, and updateDelays later holds
        // back the first by 192 frames.
        for (int32_t j = 0; j < count; ++j)
            if (takesNode(*input, input->heads[j]) && input->heads[j]->latency > m_inputLatency)
                m_inputLatency = input->heads[j]->latency;
    }

    // Done before the loop below sets the records' buffer handles to none.
    port.releaseSums();
    port.sourceEntries.clear();
    int32_t records = 0;
    // Going by channel number sorts the records whatever order the inputs use. If input A has
    // channels 1 and 0 and input B has channel 0 with the same id, record 0 has two sources (A's
    // head 1, B's head 0) and record 1 has one (A's head 0).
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
        if (record.key != number || record.id != id)
            layoutChanged = true;
        record.key = number;
        record.id = id;
        record.latency = m_inputLatency;
        record.buffer = kOrvikNoBuffer;
        record.sources = sources;
        port.slots[records] = &record;
        // A flat pair copies a single source pointer into the slot, so a channel that needs a sum
        // rules out the fast path.
        if (sources > 1)
            candidate = false;
        ++records;
    }
    if (records == 0)
        candidate = false;
    // Catches channels lost at the end, which the comparison above cannot see: going from two
    // channels to one leaves record 0 equal.
    if (records != port.channelCount)
        layoutChanged = true;
    for (int32_t k = records; k < CAudioProcessPort::kMaxChannels; ++k) {
        port.channels[k].key = -1;
        port.channels[k].sources = 0;
        port.slots[k] = nullptr;
    }
    port.channelCount = records;
}

bool CAudioProcessInputPorts::updateFormats(bool useTimeShift)
{
    // Before a drained input goes: the hop names it.
    dropHop();
    // Before the inputs are checked for being drained, because a lead-in changes how many frames
    // an input has available.
    if (m_timeShiftChanges > 0) {
        m_timeShiftChanges = 0;
        m_alignment.addLeadIns(m_ports, m_runnableLength);
    }
    const int32_t oldLatency = m_inputLatency;
    const double oldRate = m_sampleRate;
    // Must start from 0, since gathering can only raise it; otherwise the latency would never
    // fall.
    m_inputLatency = 0;
    m_inputChanges = 0;
    bool layoutChanged = false;
    bool rateTaken = false;
    bool candidate = true;
    for (int32_t p = 0; p < m_ports.count();) {
        CAudioProcessPort* port = m_ports[p];
        for (int32_t i = 0; i < port->inputs.count();) {
            const CAudioProcessInput* input = port->inputs[i];
            if (!input->active && input->available == 0)
                port->deleteInput(i);
            else
                ++i;
        }
        // Port 0 stays even when empty. After a removal p is not advanced, because the next port
        // has moved into its place.
        if (port->inputs.isEmpty() && port->forwardCount == 0 && port->index != 0) {
            m_ports.removeAt(p);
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
    m_eventTimeShift = useTimeShift ? m_inputLatency / m_sampleRate : 0.0;

    // Runs after all ports are gathered, because a new epoch is opened with the final sample rate
    // and announces the finished records.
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

    const CAudioProcessPort* first = find(0);
    m_fastPath = candidate && !m_ports.isEmpty() && first && !first->inputs.isEmpty();
    rebuildFlatLists();

    // Either call also rebuilds the list of live delays, which may still name delays of inputs
    // deleted above. It comes last because it needs the final input latency.
    if (!(m_sampleRate == oldRate)) {
        m_alignment.updateDelays(m_ports, m_inputLatency, true);
        return true;
    }
    m_alignment.updateDelays(m_ports, m_inputLatency, false);
    return m_inputLatency != oldLatency || layoutChanged;
}

void CAudioProcessInputPorts::rebuildFlatLists()
{
    rebuildForwardList();
    m_flatInputs.clear();
    m_flatPairs.clear();
    if (!m_fastPath)
        return;
    for (CAudioProcessPort* port : m_ports) {
        // A forward whose container hands it its own input reads that one.
        const CAudioProcessInput* from = port->inputs.count() == 1 ? port->inputs[0] : nullptr;
        CAudioProcessInput* alias = from ? from->alias : nullptr;
        for (CAudioProcessInput* input : port->inputs)
            m_flatInputs.add(input->alias ? input->alias : input);
        for (int32_t k = 0; k < port->channelCount && k < port->sourceEntries.count(); ++k) {
            CAudioBufferNode** source = port->sourceEntries[k];
            // Keeps the head index while changing the input: a source at head 3 of the port's own
            // input becomes head 3 of the alias.
            if (alias)
                source = alias->heads + (source - from->heads);
            m_flatPairs.add(SourcePair{source, &port->slots[k]});
        }
    }
}

CAudioProcessInput* CAudioProcessInputPorts::planInput() const
{
    if (!m_fastPath || m_flatInputs.count() != 1 || !m_flatForwards.isEmpty() || m_hopOuter ||
        m_alignment.delayCount() != 0 || m_inputChanges != 0)
        return nullptr;
    return m_flatInputs[0];
}

int32_t CAudioProcessInputPorts::flatHeadOf(CAudioChannelDesc* const* slot) const
{
    const CAudioProcessInput* input = planInput();
    if (!input)
        return -1;
    for (const SourcePair& pair : m_flatPairs) {
        if (pair.slot != slot)
            continue;
        // The pairs already point into the alias where there is one, and planInput returns that
        // same input, so the difference is a head index.
        const std::ptrdiff_t head = pair.source - input->heads;
        return head >= 0 && head < CAudioProcessInput::kMaxChannels ? int32_t(head) : -1;
    }
    return -1;
}

void CAudioProcessInputPorts::reserveQueues(int32_t channels, int32_t epochs)
{
    int32_t inputs = 0;
    for (CAudioProcessPort* port : m_ports) {
        for (CAudioProcessInput* input : port->inputs)
            input->reserveQueues(channels, epochs);
        // A port's channel tables grow with the widest format it has seen:
        // one source entry per channel of each input.
        port->sourceEntries.reserve(port->inputs.count() * channels);
        inputs += port->inputs.count();
    }
    // Sized for the ports and inputs present now; ones added later are counted at the next call.
    m_flatInputs.reserve(inputs);
    m_flatPairs.reserve(m_ports.count() * channels);
}

void CAudioProcessInputPorts::reset()
{
    for (CAudioProcessPort* port : m_ports)
        for (CAudioProcessInput* input : port->inputs)
            input->reset();
    // Without this, frames held in the delays would still sound after the queues were emptied.
    m_alignment.reset();
}

} // namespace zyn
