/*
 * Supplies the wiring, identity and parameter lookup shared by the processes of an audio graph. A
 * link from a leaf opens an input in the consumer's ports and attaches its queue to the producer's
 * output record. A container keeps the record too, but passes the link to its output sources, or
 * forwards its own input port 0 while it has none; the kept records let it rewire existing links
 * when sources come and go. On removal the consumer's input is deactivated before the record or
 * forward that names it is dropped.
 */
#include "Audio/CAudioProcessBase.h"

#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Core/CError.h"

#include <cmath>

namespace zyn {

namespace {

// Two process times closer than this are the same time.
constexpr double kTimeEpsilon = 2.220446049250313e-16;

} // namespace

CAudioProcessBase::CAudioProcessBase() = default;

CAudioProcessBase::~CAudioProcessBase() = default;

CError* CAudioProcessBase::init()
{
    return nullptr;
}

void CAudioProcessBase::update() {}

void CAudioProcessBase::process() {}

void CAudioProcessBase::bindParams() {}

uint64_t CAudioProcessBase::readInputChannels(int32_t port) const
{
    const CAudioProcessPort* at = findPort(port);
    // Without forwards nothing narrows the set, so all 64 keys are reported.
    if (!at || at->forwardCount <= 0)
        return ~uint64_t(0);
    uint64_t keys = 0;
    for (int32_t i = 0; i < at->forwardCount; ++i) {
        const CAudioProcessPort::SForward& forward = at->forwards[i];
        // The sets are joined: one consumer reading key 0 and another reading key 2 give 5. A
        // forward without a consumer counts as reading everything.
        keys |= forward.consumer ? forward.consumer->readInputChannels(forward.consumerPort) : ~uint64_t(0);
    }
    return keys;
}

void CAudioProcessBase::setContext(CAudioEnv* env, COrvikContext* context, CAudioParamCollector* collector)
{
    m_env = env;
    m_context = context;
    m_collector = collector;
    m_inputs.setContext(context);
    m_outputs.setContext(context);
    m_params.setCollector(collector);
}

void CAudioProcessBase::setDefinition(const CAudioProcessDefBase* definition)
{
    m_definition = definition;
    // Overwrites the flag set earlier. setFlags replaces the whole set, so a later call to it must
    // carry weightedInput itself.
    if (definition)
        m_flags.weightedInput = definition->isWeightedInput();
}

void CAudioProcessBase::setIndices(int32_t group, int32_t element)
{
    m_groupIndex = group;
    m_elementIndex = element;
}

CError* CAudioProcessBase::refuse(int32_t line, const char* message, int32_t limit) const
{
    return CError::add(nullptr, __FILE__, line, m_name, message, m_name, CString::fromInt(limit));
}

int32_t CAudioProcessBase::refusedBuffers() const
{
    return m_refusedBuffers + m_inputs.refusedBuffers() + m_outputs.refusedBuffers();
}

void CAudioProcessBase::countTimeShift(CAudioProcessBase* consumer) const
{
    if (std::fabs(m_time - consumer->m_time) >= kTimeEpsilon)
        consumer->m_inputs.countTimeShift();
}

CAudioProcessInput* CAudioProcessBase::openInput(CAudioProcessBase* consumer, int32_t consumerPort,
                                                 int32_t sourcePort, double rate)
{
    // The shift is the producer's time minus the consumer's: a producer at 2.0 linked to a
    // consumer at 1.5 passes 0.5, and a negative value means the consumer is ahead.
    return consumer->m_inputs.openInput(consumerPort, sourcePort, m_time - consumer->m_time, rate);
}

void CAudioProcessBase::deactivateInput(CAudioProcessBase* consumer, int32_t consumerPort,
                                        const CAudioProcessInput* input)
{
    consumer->m_inputs.deactivateInput(consumerPort, input);
}

CError* CAudioProcessBase::addLink(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort)
{
    if (!destination || destinationPort < 0 || sourcePort < 0)
        return refuse(__LINE__, "@zynstr_CAudioProcessBase_addLink_InvalidLink Invalid link of audio process '%1'.");
    if (m_outputs.isFull())
        return refuse(__LINE__,
                      "@zynstr_CAudioProcessBase_addLink_TooManyLinks Audio process '%1' has too many outgoing "
                      "links (at most %2).",
                      kMaxLinks);
    // Recorded before the branch with no input yet: a container replays these records to sources
    // added later, and for a leaf attachLast below fills in the record just added.
    m_outputs.add(CAudioProcessLink{destination, destinationPort, sourcePort, nullptr});
    if (!m_isLeaf) {
        CError* error = nullptr;
        // Without sources the container passes its input straight through: port 0 is forwarded to
        // the destination, whatever sourcePort says.
        if (m_outputs.sourceCount() == 0)
            error = addInputForward(0, destination, destinationPort);
        else
            for (CAudioProcessBase* source : m_outputs.sources())
                if (!error)
                    error = source->addLink(destination, destinationPort, sourcePort);
        return error ? CError::add(error, ZYN_HERE, m_name) : nullptr;
    }
    countTimeShift(destination);
    CAudioProcessInput* input = openInput(destination, destinationPort, sourcePort, m_outputs.sampleRate());
    CAudioBufferQueue* queue = input->writer();
    m_outputs.announceChannels(queue);
    m_outputs.attachLast(input, queue);
    return nullptr;
}

void CAudioProcessBase::removeLink(CAudioProcessBase* destination, int32_t destinationPort, int32_t sourcePort)
{
    const int32_t found = m_outputs.find(destination, destinationPort, sourcePort);
    if (found < 0)
        return;
    const CAudioProcessLink link = m_outputs.link(found);
    // Mirrors the three ways addLink wires a link, judged by the present sources; this holds
    // because addOutputSource and removeOutputSource rewire existing links when the first source
    // comes or the last one goes.
    if (m_isLeaf)
        deactivateInput(destination, destinationPort, link.input);
    else if (m_outputs.sourceCount() == 0)
        removeInputForward(0, destination, destinationPort);
    else
        for (CAudioProcessBase* source : m_outputs.sources())
            source->removeLink(destination, destinationPort, sourcePort);
    m_outputs.removeAt(found);
}

CError* CAudioProcessBase::addInputForward(int32_t portIndex, CAudioProcessBase* consumer, int32_t consumerPort)
{
    if (!consumer || portIndex < 0 || consumerPort < 0)
        return refuse(__LINE__,
                      "@zynstr_CAudioProcessBase_addInputForward_InvalidForward Invalid input forward of audio "
                      "process '%1'.");
    CAudioProcessPort* port = m_inputs.get(portIndex);
    if (port->forwardCount >= CAudioProcessPort::kMaxForwards)
        return refuse(__LINE__,
                      "@zynstr_CAudioProcessBase_addInputForward_TooManyForwards An input port of audio process "
                      "'%1' is forwarded too often (at most %2).",
                      CAudioProcessPort::kMaxForwards);
    port->used = 1;
    countTimeShift(consumer);
    CAudioProcessInput* input = openInput(consumer, consumerPort, 0, 44100.0);
    m_inputs.addForward(*port, consumer, consumerPort, input);
    return nullptr;
}

void CAudioProcessBase::removeInputForward(int32_t portIndex, CAudioProcessBase* consumer, int32_t consumerPort)
{
    // A hop lets an inner reader use this process's input directly, so it has to end before the
    // forwards change.
    m_inputs.dropHop();
    CAudioProcessPort* port = m_inputs.find(portIndex);
    if (!port)
        return;
    const int32_t index = port->indexOfForward(consumer, consumerPort);
    if (index < 0)
        return;
    deactivateInput(consumer, consumerPort, port->forwards[index].input);
    port->removeForward(index);
    m_inputs.rebuildForwardList();
}

CError* CAudioProcessBase::addOutputSource(CAudioProcessBase* source)
{
    if (!source)
        return refuse(__LINE__,
                      "@zynstr_CAudioProcessBase_addOutputSource_InvalidSource Invalid output source of audio "
                      "process '%1'.");
    // Asked before the source is added, because the first source ends the pass-through. With two
    // links, adding it removes two forwards from port 0 and gives the source two links; a second
    // source just gets its two links.
    const bool first = m_outputs.sourceCount() == 0;
    m_outputs.addSource(source);
    CError* error = nullptr;
    for (int32_t i = 0; i < m_outputs.count(); ++i) {
        const CAudioProcessLink& link = m_outputs.link(i);
        if (first)
            removeInputForward(0, link.destination, link.destinationPort);
        // After an error the loop goes on, so that the remaining pass-through forwards are still
        // removed, but no more links are tried.
        if (!error)
            error = source->addLink(link.destination, link.destinationPort, link.sourcePort);
    }
    return error ? CError::add(error, ZYN_HERE, m_name) : nullptr;
}

void CAudioProcessBase::removeOutputSource(CAudioProcessBase* source)
{
    if (!m_outputs.hasSource(source))
        return;
    for (int32_t i = 0; i < m_outputs.count(); ++i) {
        const CAudioProcessLink& link = m_outputs.link(i);
        source->removeLink(link.destination, link.destinationPort, link.sourcePort);
    }
    m_outputs.removeSource(source);
    // When the last source goes, the links fall back to the pass-through from port 0, as in
    // addLink without sources. This method returns nothing, so an error is logged.
    if (m_outputs.sourceCount() == 0)
        for (int32_t i = 0; i < m_outputs.count(); ++i) {
            const CAudioProcessLink& link = m_outputs.link(i);
            CError::logAndDelete(addInputForward(0, link.destination, link.destinationPort));
        }
}

void CAudioProcessBase::disconnect()
{
    // Each pass removes one record, so reading link 0 again visits them all: three links take
    // three passes. The sources must still be listed here, because a container hands each removal
    // on to them.
    while (m_outputs.count() > 0) {
        const CAudioProcessLink link = m_outputs.link(0);
        removeLink(link.destination, link.destinationPort, link.sourcePort);
    }
    m_outputs.clearSources();
    m_inputs.dropHop();
    for (int32_t p = 0; p < m_inputs.count(); ++p) {
        CAudioProcessPort* port = m_inputs.port(p);
        for (int32_t i = 0; i < port->forwardCount; ++i)
            deactivateInput(port->forwards[i].consumer, port->forwards[i].consumerPort, port->forwards[i].input);
        port->forwardCount = 0;
    }
    m_inputs.rebuildForwardList();
}

void CAudioProcessBase::reset()
{
    // The plan and the hop both rest on the queued input, so they are dropped before the queues
    // are emptied.
    m_passPlan.forget();
    m_inputs.dropHop();
    m_inputs.reset();
}

void CAudioProcessBase::prepareChannels(int32_t channels)
{
    m_inputs.dropHop();
    m_inputs.prepareDelays(channels);
    // A routing may feed one channel to every output of a port; an epoch is
    // still read while the next one fills: two per link.
    m_inputs.reserveQueues(CAudioProcessPort::kChannelsPerPort, 2);
}

void CAudioProcessBase::bindParam(int32_t id, CAudioProcessParam** param, uint32_t* changeMask)
{
    if (!m_definition)
        return;
    // An unknown id, or one without an entry, is passed over silently and leaves the caller's
    // pointer and mask as they were.
    const auto* node = m_definition->reservations().find(id);
    if (node && node->value)
        m_params.bind(*this, node->value, param, changeMask);
}

CError* CAudioProcessBase::addParamFilter(const CAudioParamFilterDef* definition)
{
    return m_params.addFilter(*this, definition);
}

double CAudioProcessBase::getParamValue(const CAudioProcessParam& param, double fallback) const
{
    const CAudioParamStorage& storage = param.storage;
    if (!storage.isValid())
        return fallback;
    const int32_t group = param.isGroup0 ? 0 : m_groupIndex;
    const int32_t element = param.isElement0 ? 0 : m_elementIndex;
    const CAudioParamLayout& layout = storage.layout();
    // Element numbers are scaled to value positions. In an untyped layout with element size 4,
    // element 2 reads value 8; typed layouts and sizes below 1 use a step of 1.
    const int32_t per = layout.isTyped() || layout.elementSize < 1 ? 1 : layout.elementSize;
    if (group >= 0 && group < storage.groupCount() && element >= 0 && element < storage.elementCount(group))
        return storage.values(group)[int64_t(element) * per];
    // Counts whole template elements only: 12 values at 4 each make 3. Element 2 then reads
    // template value 8, while element 5 is out of range and gets the first template value.
    const int32_t templateElements = storage.templateCount() / per;
    if (templateElements <= 0)
        return fallback;
    if (element >= 0 && element < templateElements)
        return storage.templateValues()[int64_t(element) * per];
    return storage.templateValues()[0];
}

} // namespace zyn
