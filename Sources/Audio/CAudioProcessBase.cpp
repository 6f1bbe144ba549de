#include "Audio/CAudioProcessBase.h"

#include "Audio/CAudioInputDelay.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamLinkedFilter.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/COrvikContext.h"
#include "Core/CError.h"

#include <cmath>

namespace zyn {

namespace {

// Two process times closer than this are the same time.
constexpr double kTimeEpsilon = 2.220446049250313e-16;

} // namespace

CAudioProcessBase::CAudioProcessBase() = default;

CAudioProcessBase::~CAudioProcessBase()
{
    // The collector must stop writing into our copies before they go.
    if (m_collector) {
        for (CAudioParamListenerNode* node : m_listenerNodes)
            m_collector->detachProcessParam(node);
        for (const CString* name : m_remapNames)
            m_collector->removeRemapping(*name);
    }
    m_listenerNodes.clear();
    m_wakeUps.clear();
    m_bound.clear();
    m_remapNames.clear();
    m_delays.clear();
    m_flatInputs.clear();
    m_flatPairs.clear();
    m_flatForwards.clear();
    m_links.clear();
    m_outputSources.clear();
    m_ports.clear();
    m_events.clear();
}

CError* CAudioProcessBase::init()
{
    return nullptr;
}

void CAudioProcessBase::update() {}

void CAudioProcessBase::process() {}

void CAudioProcessBase::bindParams() {}

void CAudioProcessBase::setContext(CAudioEnv* env, COrvikContext* context, CAudioParamCollector* collector)
{
    m_env = env;
    m_context = context;
    m_collector = collector;
}

void CAudioProcessBase::setDefinition(const CAudioProcessDefBase* definition)
{
    m_definition = definition;
    if (definition)
        m_weightedInput = definition->isWeightedInput();
}

void CAudioProcessBase::setIndices(int32_t group, int32_t element)
{
    m_groupIndex = group;
    m_elementIndex = element;
}

void CAudioProcessBase::setFlags(bool useAllGroups, bool groupBinding, bool useAllElements, bool useTimeShift,
                                 bool weightedInput)
{
    m_useAllGroups = useAllGroups;
    m_groupBinding = groupBinding;
    m_useAllElements = useAllElements;
    m_useTimeShift = useTimeShift;
    m_weightedInput = weightedInput;
}

CError* CAudioProcessBase::refuse(int32_t line, const char* message, int32_t limit) const
{
    return CError::add(nullptr, __FILE__, line, m_name, message, m_name, CString::fromInt(limit));
}

CAudioProcessPort* CAudioProcessBase::findPort(int32_t index) const
{
    for (CAudioProcessPort* port : m_ports)
        if (port->index == index)
            return port;
    return nullptr;
}

CAudioProcessPort* CAudioProcessBase::getPort(int32_t index)
{
    if (CAudioProcessPort* port = findPort(index))
        return port;
    m_fastPath = 0;
    return m_ports.add(new CAudioProcessPort(m_context, index));
}

bool CAudioProcessBase::addOutputChannel(int32_t key, int32_t id, int32_t latency)
{
    if (m_outputChannelCount >= kMaxOutputChannels || key < 0)
        return false;
    for (int32_t i = 0; i < m_outputChannelCount; ++i)
        if (m_outputChannels[i].key == key)
            return false;
    m_outputChannels[m_outputChannelCount++] = SOutputChannel{key, id, latency};
    return true;
}

void CAudioProcessBase::countTimeShift(CAudioProcessBase* consumer) const
{
    if (std::fabs(m_time - consumer->m_time) >= kTimeEpsilon)
        ++consumer->m_timeShiftChanges;
}

CAudioProcessInput* CAudioProcessBase::openInput(CAudioProcessBase* consumer, int32_t consumerPort,
                                                 int32_t sourcePort, double rate)
{
    CAudioProcessPort* port = consumer->getPort(consumerPort);
    port->used = 1;
    CAudioProcessInput* input =
        new CAudioProcessInput(consumer->m_context, sourcePort, m_time - consumer->m_time, &port->changeCounter, rate);
    port->inputs.add(input);
    consumer->m_fastPath = 0;
    return input;
}

void CAudioProcessBase::deactivateInput(CAudioProcessBase* consumer, int32_t consumerPort,
                                        const CAudioProcessInput* input)
{
    CAudioProcessPort* port = consumer->getPort(consumerPort);
    const int32_t index = port->indexOfInput(input);
    if (index >= 0)
        port->inputs[index]->active = 0;
}

void CAudioProcessBase::announceChannels(CAudioBufferQueue* queue, const CAudioProcessPort& port)
{
    for (int32_t k = 0; k < port.channelCount; ++k) {
        const CAudioProcessPort::SChannel& channel = port.channels[k];
        queue->addChannel(channel.key, channel.id, channel.latency);
    }
}

CError* CAudioProcessBase::addLink(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort)
{
    if (!destination || destinationPort < 0 || sourcePort < 0)
        return refuse(__LINE__, "@zynstr_CAudioProcessBase_addLink_InvalidLink Invalid link of audio process '%1'.");
    if (m_links.count() >= kMaxLinks)
        return refuse(__LINE__,
                      "@zynstr_CAudioProcessBase_addLink_TooManyLinks Audio process '%1' has too many outgoing "
                      "links (at most %2).",
                      kMaxLinks);
    m_links.add(CAudioProcessLink{destination, destinationPort, sourcePort, nullptr});
    if (!m_isLeaf) {
        CError* error = nullptr;
        if (m_outputSources.isEmpty())
            error = addInputForward(0, destination, destinationPort);
        else
            for (CAudioProcessBase* source : m_outputSources)
                if (!error)
                    error = source->addLink(destination, destinationPort, sourcePort);
        return error ? CError::add(error, ZYN_HERE, m_name) : nullptr;
    }
    countTimeShift(destination);
    CAudioProcessInput* input = openInput(destination, destinationPort, sourcePort, m_outputSampleRate);
    CAudioBufferQueue* queue = input->writer();
    for (int32_t i = 0; i < m_outputChannelCount; ++i)
        queue->addChannel(m_outputChannels[i].key, m_outputChannels[i].id, m_outputChannels[i].latency);
    m_links[m_links.count() - 1].input = input;
    m_linkQueues[m_links.count() - 1] = queue;
    return nullptr;
}

void CAudioProcessBase::removeLink(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort)
{
    int32_t found = -1;
    for (int32_t i = 0; i < m_links.count() && found < 0; ++i) {
        const CAudioProcessLink& link = m_links[i];
        if (link.destination == destination && link.destinationPort == destinationPort &&
            link.sourcePort == sourcePort)
            found = i;
    }
    if (found < 0)
        return;
    const CAudioProcessLink link = m_links[found];
    if (m_isLeaf)
        deactivateInput(destination, destinationPort, link.input);
    else if (m_outputSources.isEmpty())
        removeInputForward(0, destination, destinationPort);
    else
        for (CAudioProcessBase* source : m_outputSources)
            source->removeLink(destination, destinationPort, sourcePort);
    for (int32_t i = found + 1; i < m_links.count(); ++i) {
        m_links[i - 1] = m_links[i];
        m_linkQueues[i - 1] = m_linkQueues[i];
    }
    m_links.setCount(m_links.count() - 1);
    m_linkQueues[m_links.count()] = nullptr;
}

CError* CAudioProcessBase::addInputForward(int32_t portIndex, CAudioProcessBase* consumer, int32_t consumerPort)
{
    if (!consumer || portIndex < 0 || consumerPort < 0)
        return refuse(__LINE__,
                      "@zynstr_CAudioProcessBase_addInputForward_InvalidForward Invalid input forward of audio "
                      "process '%1'.");
    CAudioProcessPort* port = getPort(portIndex);
    if (port->forwardCount >= CAudioProcessPort::kMaxForwards)
        return refuse(__LINE__,
                      "@zynstr_CAudioProcessBase_addInputForward_TooManyForwards An input port of audio process "
                      "'%1' is forwarded too often (at most %2).",
                      CAudioProcessPort::kMaxForwards);
    port->used = 1;
    countTimeShift(consumer);
    CAudioProcessInput* input = openInput(consumer, consumerPort, 0, 44100.0);
    port->addForward(consumer, consumerPort, input);
    if (m_inputChanges == 0) {
        // Without pending changes the port's layout is current: the consumer
        // can have it now. Otherwise the next format update gives it.
        CAudioBufferQueue* queue = input->openQueue(m_sampleRate);
        announceChannels(queue, *port);
        port->forwards[port->forwardCount - 1].queue = queue;
    }
    rebuildForwardList();
    return nullptr;
}

void CAudioProcessBase::removeInputForward(int32_t portIndex, CAudioProcessBase* consumer, int32_t consumerPort)
{
    CAudioProcessPort* port = findPort(portIndex);
    if (!port)
        return;
    const int32_t index = port->indexOfForward(consumer, consumerPort);
    if (index < 0)
        return;
    deactivateInput(consumer, consumerPort, port->forwards[index].input);
    port->removeForward(index);
    // The flat list must never name a forward that is gone.
    rebuildForwardList();
}

CError* CAudioProcessBase::addOutputSource(CAudioProcessBase* source)
{
    if (!source)
        return refuse(__LINE__,
                      "@zynstr_CAudioProcessBase_addOutputSource_InvalidSource Invalid output source of audio "
                      "process '%1'.");
    const bool first = m_outputSources.isEmpty();
    m_outputSources.add(source);
    CError* error = nullptr;
    for (const CAudioProcessLink& link : m_links) {
        if (first)
            removeInputForward(0, link.destination, link.destinationPort);
        if (!error)
            error = source->addLink(link.destination, link.destinationPort, link.sourcePort);
    }
    return error ? CError::add(error, ZYN_HERE, m_name) : nullptr;
}

void CAudioProcessBase::removeOutputSource(CAudioProcessBase* source)
{
    int32_t found = -1;
    for (int32_t i = 0; i < m_outputSources.count() && found < 0; ++i)
        if (m_outputSources[i] == source)
            found = i;
    if (found < 0)
        return;
    for (const CAudioProcessLink& link : m_links)
        source->removeLink(link.destination, link.destinationPort, link.sourcePort);
    for (int32_t i = found + 1; i < m_outputSources.count(); ++i)
        m_outputSources[i - 1] = m_outputSources[i];
    m_outputSources.setCount(m_outputSources.count() - 1);
    if (m_outputSources.isEmpty())
        for (const CAudioProcessLink& link : m_links)
            CError::logAndDelete(addInputForward(0, link.destination, link.destinationPort));
}

void CAudioProcessBase::rebuildForwardList()
{
    m_flatForwards.clear();
    for (CAudioProcessPort* port : m_ports)
        for (int32_t i = 0; i < port->forwardCount; ++i)
            m_flatForwards.add(SForwardEntry{port->forwards[i].queue, port});
}

void CAudioProcessBase::openOutputQueues()
{
    for (int32_t i = 0; i < m_links.count(); ++i) {
        CAudioProcessInput* input = m_links[i].input;
        if (!input)
            continue;
        CAudioBufferQueue* queue = input->openQueue(m_outputSampleRate);
        for (int32_t c = 0; c < m_outputChannelCount; ++c)
            queue->addChannel(m_outputChannels[c].key, m_outputChannels[c].id, m_outputChannels[c].latency);
        m_linkQueues[i] = queue;
    }
}

bool CAudioProcessBase::publishBuffer(int32_t key, OrvikBufferRef buffer, int32_t frames)
{
    bool all = true;
    for (int32_t i = 0; i < m_links.count(); ++i) {
        CAudioBufferQueue* queue = m_linkQueues[i];
        CAudioChannelQueue* channel = queue ? queue->findChannel(key) : nullptr;
        if (!channel)
            continue;
        m_context->addRef(buffer);
        if (!channel->push(buffer, frames)) {
            m_context->release(buffer);
            ++m_refusedBuffers;
            all = false;
        }
    }
    return all;
}

void CAudioProcessBase::disconnect()
{
    while (!m_links.isEmpty()) {
        const CAudioProcessLink link = m_links[0];
        removeLink(link.destination, link.destinationPort, link.sourcePort);
    }
    m_outputSources.clear();
    for (CAudioProcessPort* port : m_ports) {
        for (int32_t i = 0; i < port->forwardCount; ++i)
            deactivateInput(port->forwards[i].consumer, port->forwards[i].consumerPort, port->forwards[i].input);
        port->forwardCount = 0;
    }
    rebuildForwardList();
}

void CAudioProcessBase::reset()
{
    for (CAudioProcessPort* port : m_ports)
        for (CAudioProcessInput* input : port->inputs)
            input->reset();
    // Delays forget their history; a change in progress completes at once.
    for (CAudioInputDelay* delay : m_delays)
        delay->line().reset();
}

} // namespace zyn
