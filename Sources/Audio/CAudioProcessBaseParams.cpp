/*
 * Connects an audio process to its parameters and applies their changes in time. Binding creates
 * records, fills private ones with defaults and attaches shared ones to the collector, which is
 * given the event queue and the pending flag. applyDueEvents() then moves due changes into the
 * bound storage, marks them in the change masks, calls update() and shortens the run to end at the
 * next event or wake-up. getParamValue() reads the resulting storage for the group and element of
 * the process.
 */
#include "Audio/CAudioProcessBase.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamFilterDef.h"
#include "Audio/CAudioParamLinkedFilter.h"
#include "Audio/CAudioParamListenerNode.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CAudioRound.h"
#include "Core/CError.h"

#include <cmath>

namespace zyn {

// A linear search by address. It serves both to refuse a second binding of the same parameter and
// to find the record an event belongs to.
CAudioProcessBase::SBoundParam* CAudioProcessBase::findBound(const void* key) const
{
    for (SBoundParam* bound : m_bound)
        if (bound->key == key)
            return bound;
    return nullptr;
}

void CAudioProcessBase::bindParam(int32_t id, CAudioProcessParam** param, uint32_t* changeMask)
{
    if (!m_definition)
        return;
    const auto* node = m_definition->reservations().find(id);
    if (node && node->value)
        bindParamEntry(node->value, param, changeMask);
}

// A parameter is shared if its full name is remapped or its definition is global, and private
// otherwise, also when there is no collector. If a shared one cannot be found or is already bound,
// the function returns without touching *param, so the caller's pointer should have a defined
// value beforehand.
void CAudioProcessBase::bindParamEntry(const CAudioParamAllocDef* entry, CAudioProcessParam** param,
                                       uint32_t* changeMask)
{
    if (!entry)
        return;
    const bool isGroup0 = m_definition && m_definition->isGroup0();
    const bool isElement0 = m_definition && m_definition->isElement0();
    CString fullName = m_name;
    fullName.append(".");
    fullName.append(entry->paramName());
    const CAudioParamDef* def = entry->paramDef();
    const bool shared = m_collector && (m_collector->isRemapped(fullName) || (def && def->info().isGlobal()));
    CAudioParam* target = shared ? m_collector->getParamRemapped(fullName) : nullptr;
    if (shared && (!target || findBound(target)))
        return;
    auto* bound = new SBoundParam;
    // A private parameter is keyed by its own node: no parameter has that
    // address.
    bound->key = target ? static_cast<const void*>(target) : bound;
    bound->mask = changeMask;
    bound->param.param = target;
    bound->param.isGroup0 = isGroup0;
    bound->param.isElement0 = isElement0;
    m_bound.add(bound);
    *param = &bound->param;
    if (!target) {
        // Its own defaults, never an event.
        if (def)
            bound->param.storage.init(def->info(), m_groupIndex, m_elementIndex);
        return;
    }
    // -1 takes the place of a single index when the process is not tied to one group, uses all
    // groups or is marked as group 0. The element below follows the same pattern, without the
    // binding test.
    const int32_t group = !m_groupBinding || m_useAllGroups || isGroup0 ? -1 : m_groupIndex;
    const int32_t element = m_useAllElements || isElement0 ? -1 : m_elementIndex;
    if (CAudioParamListenerNode* listener = m_collector->attachProcessParam(
            target, &m_events, &bound->param.storage, &m_eventsPending, group, element))
        m_listenerNodes.add(listener);
}

// Fills a record supplied by the caller instead of creating one, and adds nothing to m_bound, so
// it has no change mask. Without a collector or a matching parameter the record stays as it was.
void CAudioProcessBase::bindNamedParam(const CString& name, CAudioProcessParam& record, bool allElements,
                                       bool allGroups)
{
    if (!m_collector)
        return;
    CAudioParam* param = m_collector->getParamRemapped(name);
    if (!param)
        return;
    record.param = param;
    record.isGroup0 = m_definition && m_definition->isGroup0();
    record.isElement0 = m_definition && m_definition->isElement0();
    const int32_t group = allGroups || record.isGroup0 ? -1 : m_groupIndex;
    const int32_t element = allElements || record.isElement0 ? -1 : m_elementIndex;
    if (CAudioParamListenerNode* listener =
            m_collector->attachProcessParam(param, &m_events, &record.storage, &m_eventsPending, group, element))
        m_listenerNodes.add(listener);
}

// The flag is written later, when the time comes due, so it must outlive the entry. Setting
// m_eventsPending makes the pending check notice the wake-up even if no parameter event is queued.
void CAudioProcessBase::addWakeUp(double time, uint8_t* flag)
{
    m_wakeUps.add(SWakeUp{time, flag});
    m_eventsPending = 1;
}

CError* CAudioProcessBase::addParamFilter(const CAudioParamFilterDef* definition)
{
    CAudioParamLinkedFilter* filter = definition ? definition->newFilter() : nullptr;
    // A definition that names a filter it cannot make is broken: the process
    // would run without the values the filter should keep up to date.
    if (!filter || !m_collector) {
        delete filter;
        return CError::add(nullptr, ZYN_HERE, m_name,
                           "@zynstr_CAudioProcessBase_addParamFilter_NoFilter Parameter filter '%1' of audio process "
                           "'%2' makes no filter.",
                           definition ? definition->getFullName() : CString(), m_name);
    }
    CPtrArray<CString> sources;
    // Both lists hold full names, resolved against this process, before init() sees them.
    CPtrArray<CString> destinations;
    for (const CString* name : definition->sourceNames())
        resolveParamName(*sources.add(new CString()), *name, m_name);
    for (const CString* name : definition->destinationNames())
        resolveParamName(*destinations.add(new CString()), *name, m_name);
    // The filter is not in m_filters yet, so it has to be deleted here; the error is passed on
    // with the process name added.
    if (CError* error = filter->init(definition, m_collector, sources, destinations)) {
        delete filter;
        return CError::add(error, ZYN_HERE, m_name);
    }
    filter->run(m_time);
    m_filters.add(filter);
    return nullptr;
}

void CAudioProcessBase::addInstalledRemapping(const CString& name)
{
    m_remapNames.add(new CString(name));
}

// Sets all bits, as if each group had changed. m_valuesChanged must be set along with them, since
// applyDueEvents() clears the masks only when it is set.
void CAudioProcessBase::markParamsChanged()
{
    for (SBoundParam* bound : m_bound)
        if (bound->mask)
            *bound->mask = ~0u;
    m_valuesChanged = 1;
}

// Works in a fixed order: wake-up flags and parameter changes first, then update(), which can see
// both, then clearing the masks, and last the search for the next time at which the run must stop.
void CAudioProcessBase::applyDueEvents()
{
    // Anything earlier than one sample from now is due, as the run cannot be split more finely
    // than a frame.
    const double limit = m_time + m_samplePeriod;
    int32_t kept = 0;
    for (int32_t i = 0; i < m_wakeUps.count(); ++i) {
        const SWakeUp wakeUp = m_wakeUps[i];
        if (wakeUp.time < limit)
            *wakeUp.flag = 1;
        else
            m_wakeUps[kept++] = wakeUp;
    }
    m_wakeUps.setCount(kept);
    // Events lag by the input latency while wake-ups do not. With a shift of 0.01, an event
    // stamped 0.5 takes effect at process time 0.51, together with the audio it belongs to.
    m_dueLimit = limit - m_eventTimeShift;
    if (!m_bound.isEmpty()) {
        m_events.takeDue(m_dueLimit, [this](CAudioParamEvent& event) {
            SBoundParam* bound = findBound(event.parameter());
            if (!bound)
                return;
            const CAudioParamChange& change = event.change();
            bound->param.storage.applyChange(change);
            // One bit per group, wrapping at 32: group 33 sets bit 1, the same as group 1. A set
            // bit therefore means that at least one of the groups sharing it changed.
            if (bound->mask)
                *bound->mask |= change.group == CAudioParamChange::kAllGroups ? ~0u : 1u << (change.group % 32);
            m_valuesChanged = 1;
        });
    }
    update();
    // Cleared after update(), not before, or it would find no trace of the changes just applied.
    if (m_valuesChanged) {
        m_valuesChanged = 0;
        for (SBoundParam* bound : m_bound)
            if (bound->mask)
                *bound->mask = 0;
    }
    m_formatChanged = 0;
    m_eventsPending = !m_events.isEmpty() || !m_wakeUps.isEmpty();
    if (!m_eventsPending)
        return;
    double next = 0.0;
    bool found = m_events.earliestTime(next);
    // Converts the event's stamp to process time, so that it can be compared with the wake-ups
    // below.
    if (found)
        next += m_eventTimeShift;
    for (const SWakeUp& wakeUp : m_wakeUps)
        if (!found || wakeUp.time < next) {
            next = wakeUp.time;
            found = true;
        }
    // A time that is not a number cuts nothing.
    if (!found || std::isnan(next))
        return;
    // A time 1/128 s ahead at 48000 Hz gives 375 frames, so a run of 1024 ends after 375. The run
    // is never lengthened by a later time, and anything under 2 frames becomes 1 so that time
    // still advances.
    const int32_t frames = CAudioRound::toInt32((next - m_time) * m_sampleRate);
    if (frames < 2)
        m_runnableLength = 1;
    else if (frames < m_runnableLength)
        m_runnableLength = frames;
}

// Tries the stored value of this group and element first, then the template value of the same
// element, then the first template value, and last the fallback. Storage that is not valid goes
// straight to the fallback.
double CAudioProcessBase::getParamValue(const CAudioProcessParam& param, double fallback) const
{
    const CAudioParamStorage& storage = param.storage;
    if (!storage.isValid())
        return fallback;
    const int32_t group = param.isGroup0 ? 0 : m_groupIndex;
    const int32_t element = param.isElement0 ? 0 : m_elementIndex;
    const CAudioParamLayout& layout = storage.layout();
    // Values per element, at least 1 so that the division below cannot be by zero. With 3 values
    // per element, element 2 starts at index 6, and the first of its values is returned.
    const int32_t per = layout.isTyped() || layout.elementSize < 1 ? 1 : layout.elementSize;
    if (group >= 0 && group < storage.groupCount() && element >= 0 && element < storage.elementCount(group))
        return storage.values(group)[int64_t(element) * per];
    // Counts whole elements: 12 template values at 3 each make 4, so element 5 lies outside and
    // gets the first template value.
    const int32_t templateElements = storage.templateCount() / per;
    if (templateElements <= 0)
        return fallback;
    if (element >= 0 && element < templateElements)
        return storage.templateValues()[int64_t(element) * per];
    return storage.templateValues()[0];
}

} // namespace zyn
