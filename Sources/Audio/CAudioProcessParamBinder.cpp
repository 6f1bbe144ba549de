/*
 * Ties a process to the parameters it reads: binding hands the collector a copy and the event
 * queue, and each block then takes what is due and works out when the next change falls.
 * takeDueChanges, the owner's update and finishDue run in that order, because the first sets the
 * change masks, the update reads them and the last clears them. Event times are lower than the
 * owner's by timeShift, while wake-ups are kept in the owner's time.
 */
#include "Audio/CAudioProcessParamBinder.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamFilterDef.h"
#include "Audio/CAudioParamLinkedFilter.h"
#include "Audio/CAudioParamListenerNode.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessDefBase.h"

#include <cmath>
#include <memory>

namespace zyn {

CAudioProcessParamBinder::CAudioProcessParamBinder() = default;

CAudioProcessParamBinder::~CAudioProcessParamBinder()
{
    // The collector must stop writing into our copies before they go.
    detachBindings();
    if (m_collector)
        for (const CString* name : m_remapNames)
            m_collector->removeRemapping(*name);
}

void CAudioProcessParamBinder::detachBindings()
{
    if (m_collector)
        for (CAudioParamListenerNode* node : m_listenerNodes)
            m_collector->detachProcessParam(node);
    // With the list emptied, the destructor detaches nothing twice after a container has called
    // this early.
    m_listenerNodes.clear();
}

CAudioProcessParamBinder::BoundParam* CAudioProcessParamBinder::findBound(const void* key) const
{
    for (BoundParam* bound : m_bound)
        if (bound->key == key)
            return bound;
    return nullptr;
}

void CAudioProcessParamBinder::attach(CAudioParam* param, CAudioParamStorage& storage, int32_t group,
                                      int32_t element)
{
    if (CAudioParamListenerNode* listener =
            m_collector->attachProcessParam(param, &m_events, &storage, &m_eventsPending, group, element))
        m_listenerNodes.add(listener);
}

void CAudioProcessParamBinder::bind(const CAudioProcessBase& owner, const CAudioParamAllocDef* entry,
                                    CAudioProcessParam** param, uint32_t* changeMask)
{
    if (!entry)
        return;
    const CAudioProcessDefBase* definition = owner.definition();
    const bool isGroup0 = definition && definition->isGroup0();
    const bool isElement0 = definition && definition->isElement0();
    CString fullName = owner.name();
    fullName.append(".");
    fullName.append(entry->paramName());
    const CAudioParamDef* def = entry->paramDef();
    // A parameter is shared when its full name, such as osc.gain for an owner named osc, is
    // remapped or its definition is global; without a collector every parameter is private.
    const bool shared = m_collector && (m_collector->isRemapped(fullName) || (def && def->info().isGlobal()));
    CAudioParam* target = shared ? m_collector->getParamRemapped(fullName) : nullptr;
    // *param is not written on this return, so the caller has to set it beforehand.
    if (shared && (!target || findBound(target)))
        return;
    auto* bound = new BoundParam;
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
            bound->param.storage.init(def->info(), owner.groupIndex(), owner.elementIndex());
        return;
    }
    const CAudioProcessBase::SFlags& flags = owner.flags();
    // The conditional covers the whole chain of ors: one true condition is enough to pass -1 in
    // place of the owner's group.
    const int32_t group = !flags.groupBinding || flags.useAllGroups || isGroup0 ? -1 : owner.groupIndex();
    const int32_t element = flags.useAllElements || isElement0 ? -1 : owner.elementIndex();
    attach(target, bound->param.storage, group, element);
}

// The record does not enter m_bound, so it has no change mask and findBound does not see it.
// Without a collector or a matching parameter it stays as it was.
void CAudioProcessParamBinder::bindNamed(const CAudioProcessBase& owner, const CString& name,
                                         CAudioProcessParam& record, bool allElements, bool allGroups)
{
    if (!m_collector)
        return;
    CAudioParam* param = m_collector->getParamRemapped(name);
    if (!param)
        return;
    const CAudioProcessDefBase* definition = owner.definition();
    record.param = param;
    record.isGroup0 = definition && definition->isGroup0();
    record.isElement0 = definition && definition->isElement0();
    const int32_t group = allGroups || record.isGroup0 ? -1 : owner.groupIndex();
    const int32_t element = allElements || record.isElement0 ? -1 : owner.elementIndex();
    attach(param, record.storage, group, element);
}

void CAudioProcessParamBinder::addWakeUp(double time, uint8_t* flag)
{
    m_wakeUps.add(WakeUp{time, flag});
    // Raised here so that eventsPending reports the wake-up at once, before finishDue recomputes
    // the flag.
    m_eventsPending = 1;
}

CError* CAudioProcessParamBinder::addFilter(const CAudioProcessBase& owner, const CAudioParamFilterDef* definition)
{
    // Holds the filter until it is initialised and has run once, so a failed init frees it on
    // return.
    std::unique_ptr<CAudioParamLinkedFilter> filter(definition ? definition->newFilter() : nullptr);
    // A definition that names a filter it cannot make is broken: the process
    // would run without the values the filter should keep up to date.
    if (!filter || !m_collector)
        return CError::add(nullptr, ZYN_HERE, owner.name(),
                           "@zynstr_CAudioProcessBase_addParamFilter_NoFilter Parameter filter '%1' of audio process "
                           "'%2' makes no filter.",
                           definition ? definition->getFullName() : CString(), owner.name());
    CPtrArray<CString> sources;
    CPtrArray<CString> destinations;
    for (const CString* name : definition->sourceNames())
        resolveParamName(*sources.add(new CString()), *name, owner.name());
    for (const CString* name : definition->destinationNames())
        resolveParamName(*destinations.add(new CString()), *name, owner.name());
    if (CError* error = filter->init(definition, m_collector, sources, destinations))
        return CError::add(error, ZYN_HERE, owner.name());
    filter->run(owner.processTime());
    m_filters.add(filter.release());
    return nullptr;
}

void CAudioProcessParamBinder::addInstalledRemapping(const CString& name)
{
    m_remapNames.add(new CString(name));
}

void CAudioProcessParamBinder::markChanged()
{
    for (BoundParam* bound : m_bound)
        if (bound->mask)
            *bound->mask = ~0u;
    // finishDue clears the masks only when this flag is set; without it the bits would stay on
    // after the update.
    m_valuesChanged = 1;
}

void CAudioProcessParamBinder::takeDueChanges(double limit, double timeShift)
{
    // Wake-ups that remain are moved forward in order. With limit 2.5 and times 1.0, 3.0 and 2.0,
    // the first and last set their flags and 3.0 moves to slot 0; a time equal to the limit waits.
    int32_t kept = 0;
    for (int32_t i = 0; i < m_wakeUps.count(); ++i) {
        const WakeUp wakeUp = m_wakeUps[i];
        if (wakeUp.time < limit)
            *wakeUp.flag = 1;
        else
            m_wakeUps[kept++] = wakeUp;
    }
    m_wakeUps.setCount(kept);
    // Set before the early return because takeDue uses it for a container's records. A limit of
    // 10.0 and a shift of 4.0 give 6.0 in event time.
    m_dueLimit = limit - timeShift;
    if (m_bound.isEmpty())
        return;
    m_events.takeDue(m_dueLimit, [this](CAudioParamEvent& event) {
        BoundParam* bound = findBound(event.parameter());
        if (!bound)
            return;
        const CAudioParamChange& change = event.change();
        bound->param.storage.applyChange(change);
        // Groups share 32 bits: group 35 sets bit 3, just as group 3 does, so a set bit means that
        // at least one of those groups changed.
        if (bound->mask)
            *bound->mask |= change.group == CAudioParamChange::kAllGroups ? ~0u : 1u << (change.group % 32);
        m_valuesChanged = 1;
    });
}

bool CAudioProcessParamBinder::finishDue(double timeShift, double& next)
{
    if (m_valuesChanged) {
        m_valuesChanged = 0;
        for (BoundParam* bound : m_bound)
            if (bound->mask)
                *bound->mask = 0;
    }
    m_eventsPending = !m_events.isEmpty() || !m_wakeUps.isEmpty();
    if (!m_eventsPending)
        return false;
    bool found = m_events.earliestTime(next);
    if (found)
        next += timeShift;
    // An event at 7.5 with a shift of 4.0 has become 11.5, so a wake-up at 9.0 replaces it. When
    // no event was found the test short-circuits, and next is not read before it is set.
    for (const WakeUp& wakeUp : m_wakeUps)
        if (!found || wakeUp.time < next) {
            next = wakeUp.time;
            found = true;
        }
    // A time that is not a number cuts nothing.
    return found && !std::isnan(next);
}

} // namespace zyn
