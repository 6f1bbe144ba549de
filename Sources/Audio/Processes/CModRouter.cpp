/*
 * Maps input channels to output channels through a routing table and averages the sources of an
 * output that has more than one. update() builds the routes: in input mode each input names its
 * output, in output mode each output names its input. It sorts them into a single-source and a
 * multi-source list, which process() walks in each run, passing the first by reference and mixing
 * the second. Routes hold pointers into the port's slot table, so they hold good only as long as
 * that table does.
 */
#include "Audio/Processes/CModRouter.h"

#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CAudioRound.h"
#include "Audio/COrvikContext.h"
#include "Audio/OrvikPrimitives.h"
#include "Audio/Processes/CAudioModule.h"

namespace zyn {

namespace {

// The rounded first component of element `index` of group 0, read as the
// editor reads it: the stored element, else the template's; 0 when the
// storage holds neither.
int32_t routerElement(const CAudioProcessParam* param, int32_t index)
{
    if (!CAudioModule::holdsValues(param))
        return 0;
    const double* element = param->storage.readElement(0, index);
    return element ? CAudioRound::toInt32(element[0]) : 0;
}

// Elements that group 0 stores or its template gives.
int32_t routerElementCount(const CAudioProcessParam* param)
{
    if (!CAudioModule::holdsValues(param))
        return 0;
    const CAudioParamStorage& storage = param->storage;
    const CAudioParamLayout& layout = storage.layout();
    // A typed layout counts one value per element. With an untyped element size of 2, 8 template
    // values give 4 elements.
    const int32_t size = layout.isTyped() || layout.elementSize < 1 ? 1 : layout.elementSize;
    const int32_t stored = storage.groupCount() > 0 ? storage.elementCount(0) : 0;
    const int32_t defaults = storage.templateCount() / size;
    // The larger count wins, so that elements present only in the template are routed too.
    return stored > defaults ? stored : defaults;
}

} // namespace

CError* CModRouter::init()
{
    // Without a definition the router stays in input mode.
    m_outputMode = definition() && definition()->getAttrBool("is-output");
    return nullptr;
}

void CModRouter::bindParams()
{
    bindParam(kRouting, &m_routing, &m_routingChanged);
    bindParam(kGrouping, &m_grouping, &m_groupingChanged);
}

CModRouterRoute* CModRouter::findRoute(int32_t channel)
{
    for (int32_t i = 0; i < m_routeCount; ++i)
        if (m_routes[i].channel == channel)
            return &m_routes[i];
    return nullptr;
}

int32_t CModRouter::routingValue(int32_t index) const
{
    return routerElement(m_routing, index);
}

int32_t CModRouter::groupOf(int32_t channel) const
{
    const int32_t group = routerElement(m_grouping, channel);
    // Groups index fixed tables downstream: others fall back to group 0.
    return group >= 0 && group < kMaxRoutes ? group : 0;
}

void CModRouter::update()
{
    // Routes are rebuilt from scratch. Both lists link entries of m_routes, so they are emptied
    // before those entries are reused.
    m_routeCount = 0;
    m_readKeys = 0;
    m_single = nullptr;
    m_multi = nullptr;
    const CAudioProcessPort* port = findPort(0);
    const int32_t count = port ? port->channelCount : 0;
    if (!m_outputMode) {
        for (int32_t k = 0; k < count; ++k) {
            // Stored values are one-based: 3 routes to output 2, while 0 becomes -1 and leaves the
            // input unrouted.
            const int32_t target = routingValue(port->channels[k].key) - 1;
            if (target < 0 || target >= kMaxRoutes)
                continue;
            CModRouterRoute* route = findRoute(target);
            if (!route) {
                // Targets are distinct and below kMaxRoutes, so no more than kMaxRoutes routes
                // arise.
                route = &m_routes[m_routeCount++];
                route->channel = target;
                route->sourceCount = 0;
            }
            // Sources beyond the limit are left out of the mix and not marked as read.
            if (route->sourceCount < CModRouterRoute::kMaxSources) {
                route->sources[route->sourceCount++] = &port->slots[k];
                markRead(port->channels[k].key);
            }
        }
    } else {
        const int32_t elements = routerElementCount(m_routing);
        for (int32_t j = 0; j < elements && j < kMaxRoutes; ++j) {
            const int32_t source = routingValue(j) - 1;
            if (source < 0)
                continue;
            // A route arises only if the input has the named channel; otherwise this output is not
            // announced.
            for (int32_t k = 0; k < count; ++k) {
                if (port->channels[k].key != source)
                    continue;
                CModRouterRoute& route = m_routes[m_routeCount++];
                route.channel = j;
                route.sourceCount = 1;
                route.sources[0] = &port->slots[k];
                markRead(source);
                break;
            }
        }
    }
    // How many sources read each slot of the port: in output mode several
    // channels may take one input channel.
    uint8_t readers[CAudioProcessPort::kMaxChannels] = {};
    for (int32_t i = 0; i < m_routeCount; ++i)
        for (int32_t s = 0; s < m_routes[i].sourceCount; ++s)
            ++readers[m_routes[i].sources[s] - port->slots];
    for (int32_t i = 0; i < m_routeCount; ++i) {
        CModRouterRoute& route = m_routes[i];
        // Two outputs that both name input 1 give its slot a count of 2, so neither may hand it
        // on.
        route.handOn = route.sourceCount == 1 && readers[route.sources[0] - port->slots] == 1;
        // Mixing averages: four sources give a scale of 0.25.
        route.scale = 1.0 / route.sourceCount;
        route.group = groupOf(route.channel);
        CModRouterRoute*& list = route.sourceCount == 1 ? m_single : m_multi;
        route.next = list;
        list = &route;
    }

    const CAudioProcessOutputLinks& outputs = outputLinks();
    const double oldRate = outputs.sampleRate();
    // Copied out because outputs refers to the live links, which the calls below clear and refill.
    CAudioProcessOutputLinks::SChannel old[CAudioProcessOutputLinks::kMaxChannels];
    const int32_t oldCount = outputs.channelCount();
    for (int32_t i = 0; i < oldCount; ++i)
        old[i] = outputs.channel(i);
    setOutputSampleRate(sampleRate());
    clearOutputChannels();
    for (int32_t i = 0; i < m_routeCount; ++i)
        addOutputChannel(m_routes[i].channel, m_routes[i].group, inputLatency());
    // With nothing routed, one channel is still announced; process() fills it with zeros.
    if (m_routeCount == 0)
        addOutputChannel(0, 0, inputLatency());
    // A load re-sends the routing whether or not it changed: the same
    // output format keeps the links' epochs, and the processes after the
    // router see no format change.
    if (!formatChanged() && sameOutputs(old, oldCount, oldRate))
        return;
    openOutputQueues();
}

bool CModRouter::sameOutputs(const CAudioProcessOutputLinks::SChannel* old, int32_t count, double rate) const
{
    const CAudioProcessOutputLinks& outputs = outputLinks();
    // The negated equality makes a rate that is not a number count as changed.
    if (outputs.channelCount() != count || !(outputs.sampleRate() == rate))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        const CAudioProcessOutputLinks::SChannel& now = outputs.channel(i);
        // Order matters: the same channels at other positions count as a different format.
        if (now.key != old[i].key || now.id != old[i].id || now.latency != old[i].latency)
            return false;
    }
    return true;
}

void CModRouter::markRead(int32_t key)
{
    // Shifting by a negative count or by 64 and more is undefined for a 64-bit value.
    if (key >= 0 && key < 64)
        m_readKeys |= uint64_t(1) << key;
}

uint64_t CModRouter::readInputChannels(int32_t port) const
{
    // A change waiting for the next block may route any channel.
    if (port != 0 || formatChanged() || paramBinder().eventsPending())
        return ~uint64_t(0);
    // Bit k stands for channel key k: reading keys 0 and 2 gives 5.
    return m_readKeys;
}

void CModRouter::mix(const CModRouterRoute& route, int32_t n)
{
    COrvikContext* ctx = context();
    // Up to three buffers wait here; a fourth folds them into a sum that takes the first place.
    // With five sources, the sum of four and the fifth are added and scaled by 0.2 in one step.
    // With seven, the fourth and the seventh each trigger a sum, and the last step only scales.
    OrvikBufferRef pending[3] = {kOrvikNoBuffer, kOrvikNoBuffer, kOrvikNoBuffer};
    int32_t count = 0;
    bool ownSum = false;
    for (int32_t s = 0; s < route.sourceCount; ++s) {
        const CAudioChannelDesc* slot = *route.sources[s];
        // A missing slot keeps its place, so the scale still counts it.
        const OrvikBufferRef buffer = slot ? slot->buffer : kOrvikNoBuffer;
        if (count < 3) {
            pending[count++] = buffer;
            continue;
        }
        const OrvikBufferRef sum = ctx->allocDoubles(n);
        ctx->submit(Orvik_add4, n, 0.0, sum, pending[0], pending[1], pending[2], buffer);
        // The old sum is an input of the new one, so it is released after the submit. Buffers
        // taken from the port are not released here.
        if (ownSum)
            ctx->release(pending[0]);
        pending[0] = sum;
        count = 1;
        ownSum = true;
    }
    const OrvikBufferRef result = ctx->allocDoubles(n);
    if (count == 1)
        ctx->submit(Orvik_mulc, n, route.scale, result, pending[0]);
    else if (count == 2)
        ctx->submit(Orvik_add2mul, n, route.scale, result, pending[0], pending[1]);
    else
        ctx->submit(Orvik_add3mul, n, route.scale, result, pending[0], pending[1], pending[2]);
    if (ownSum)
        ctx->release(pending[0]);
    publishTakingBuffer(route.channel, result, n);
}

void CModRouter::process()
{
    // Steady blocks where every route has one source go through the pass
    // plan.
    if (runPlannedBlocks())
        return;
    COrvikContext* ctx = context();
    while (prepareRun()) {
        const int32_t n = runnableLength();
        // A mix cannot go into the plan, so one multi-source route rules it out. The block that
        // writes the plan down is still published below.
        if (m_routeCount > 0 && !m_multi && passPlanWanted()) {
            beginPassPlan();
            for (const CModRouterRoute* route = m_single; route; route = route->next)
                planPass(route->sources[0], route->channel, route->handOn, false);
        }
        if (m_routeCount == 0) {
            const OrvikBufferRef silence = ctx->allocDoubles(n);
            ctx->submit(Orvik_fill0, n, 0.0, silence);
            publishTakingBuffer(0, silence, n);
        }
        // On the fast path a channel no other route reads may hand its
        // node's use on.
        const bool nodes = inputs().fastPath();
        for (const CModRouterRoute* route = m_single; route; route = route->next)
            if (CAudioChannelDesc* slot = *route->sources[0])
                passInputBlock(route->channel, slot, n, nodes && route->handOn && slot->buffer != kOrvikNoBuffer);
        for (const CModRouterRoute* route = m_multi; route; route = route->next)
            mix(*route, n);
        advanceTime(n / sampleRate());
        if (publishOutputs())
            break;
    }
}

} // namespace zyn
