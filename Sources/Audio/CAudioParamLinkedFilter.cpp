/*
 * Recomputes destination parameters whenever one of their source parameters changes. init resolves
 * the names into two pointer lists, and run attaches the filter to the sources, so init must have
 * succeeded first. A change then enters the locking overload of onSourceChange, which fills one
 * slot per parameter, hands the slots to the computing overload and releases them. The computing
 * overload asks mapElement for values element by element and gives each destination its list
 * through writeDestination.
 */
#include "Audio/CAudioParamLinkedFilter.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamStorage.h"
#include "Core/CError.h"
#include "Platform/CCriticalSection.h"

#include <algorithm>
#include <vector>

namespace zyn {

// All source locks stay held until the filter is off the last source, then are left in reverse
// order. A filter that never ran touches no source.
CAudioParamLinkedFilter::~CAudioParamLinkedFilter()
{
    if (!m_attached)
        return;
    for (CAudioParam* source : m_sources) {
        source->lock().enter();
        source->detachFilter(this);
    }
    for (int32_t i = m_sources.count() - 1; i >= 0; --i)
        m_sources[i]->lock().leave();
}

// A failed count check leaves the parameter lists as they were, though definition and collector
// are already replaced. The upper limit matters because a change works with slot arrays fixed at
// kMaxParams: a tenth source would have no slot.
CError* CAudioParamLinkedFilter::init(const CAudioParamFilterDef* definition, CAudioParamCollector* collector,
                                      const CPtrArray<CString>& sourceNames,
                                      const CPtrArray<CString>& destinationNames)
{
    m_definition = definition;
    m_collector = collector;
    if (sourceNames.count() < getMinSrcCount())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamFilter_init_NotEnoughSrcParams Not enough source parameters %1 "
                           "defined in the param filter (required %2).",
                           CString::fromInt(sourceNames.count()), CString::fromInt(getMinSrcCount()));
    if (sourceNames.count() > kMaxParams)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamFilter_init_TooManySrcParams Too many source parameters %1 defined in "
                           "the param filter.",
                           CString::fromInt(sourceNames.count()));
    if (destinationNames.count() < getMinDstCount())
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamFilter_init_NotEnoughDstParams Not enough destination parameters %1 "
                           "defined in the param filter (required %2).",
                           CString::fromInt(destinationNames.count()), CString::fromInt(getMinDstCount()));
    if (destinationNames.count() > kMaxParams)
        return CError::add(nullptr, ZYN_HERE, CString(),
                           "@zynstr_CAudioParamFilter_init_TooManyDstParams Too many destination parameters %1 "
                           "defined in the param filter.",
                           CString::fromInt(destinationNames.count()));
    m_sources.clear();
    m_destinations.clear();
    for (int32_t i = 0; i < sourceNames.count(); ++i)
        m_sources.add(collector->getParamRemapped(*sourceNames[i]));
    for (int32_t i = 0; i < destinationNames.count(); ++i)
        m_destinations.add(collector->getParamRemapped(*destinationNames[i]));
    return nullptr;
}

// Every source and destination is locked before the first attach, so a change that needs one of
// these locks waits until the filter is on all its sources.
void CAudioParamLinkedFilter::run(double time)
{
    for (CAudioParam* param : m_sources)
        param->lock().enter();
    for (CAudioParam* param : m_destinations)
        param->lock().enter();
    for (CAudioParam* source : m_sources)
        source->attachFilter(this, time);
    m_attached = true;
    for (int32_t i = m_destinations.count() - 1; i >= 0; --i)
        m_destinations[i]->lock().leave();
    for (int32_t i = m_sources.count() - 1; i >= 0; --i)
        m_sources[i]->lock().leave();
}

// Also serves a partly filled side, given the number of slots begun. Each lock is left before its
// scope closes, because closing delivers host notifications, which must not run under that
// parameter's lock.
void CAudioParamLinkedFilter::release(SSlot* slots, int32_t count)
{
    for (int32_t i = count - 1; i >= 0; --i) {
        if (slots[i].entered)
            slots[i].entered->leave();
        slots[i].entered = nullptr;
        slots[i].scope.close();
    }
}

void CAudioParamLinkedFilter::onSourceChange(CAudioParam* changed, const CAudioParamChange& change,
                                             const CAudioParamChangeContext& context)
{
    SSlot sources[kMaxParams];
    SSlot destinations[kMaxParams];
    // Fills one side's slots; false (with that side released) when a
    // parameter has no valid values to read or write yet.
    const auto gather = [changed](const CArray<CAudioParam*>& params, SSlot* slots) {
        for (int32_t i = 0; i < params.count(); ++i) {
            SSlot& slot = slots[i];
            slot.param = params[i];
            // The caller already holds the changed parameter's lock, so entered stays null and
            // release leaves no lock the filter did not enter.
            if (slot.param != changed) {
                slot.entered = &slot.param->lock();
                slot.entered->enter();
            }
            slot.storage = &slot.param->values();
            if (!slot.storage->isValid()) {
                // The count includes the failing slot, whose lock may just have been entered.
                release(slots, i + 1);
                return false;
            }
        }
        return true;
    };
    if (!gather(m_sources, sources))
        return;
    if (!gather(m_destinations, destinations)) {
        release(sources, m_sources.count());
        return;
    }
    onSourceChange(sources, destinations, change, context);
    release(destinations, m_destinations.count());
    release(sources, m_sources.count());
}

double CAudioParamLinkedFilter::sourceValue(const SSlot& slot, int32_t group)
{
    const CAudioParamStorage& storage = *slot.storage;
    if (group >= 0 && group < storage.groupCount() && storage.elementCount(group) > 0)
        return storage.values(group)[0];
    return storage.templateCount() > 0 ? storage.templateValues()[0] : 0.0;
}

void CAudioParamLinkedFilter::writeDestination(SSlot& slot, const CAudioParamChange& sourceChange, int32_t group,
                                               int32_t firstElement, int32_t count, bool truncate,
                                               const double* values, const CAudioParamChangeContext& context)
{
    const CAudioParamLayout& layout = slot.param->info().layout();
    // A list of single doubles read as wider or typed elements would be read
    // past its end or taken as item ids.
    if (layout.elementSize != 1 || layout.isTyped())
        return;
    CAudioParamChange change;
    change.group = group;
    change.firstElement = firstElement;
    change.elementCount = count;
    change.truncate = truncate;
    change.source = sourceChange.source;
    // The destination's own layout, since the values are written into its storage, not the
    // source's.
    change.layout = layout;
    change.values = values;
    slot.param->setValues(change, &slot.scope, context);
}

// Giving no values makes the caller write back what each destination holds now.
int32_t CAudioParamLinkedFilter::mapElement(SSlot*, int32_t, int32_t, double*)
{
    return 0;
}

namespace {

// The value a destination keeps for an element the mapping does not give.
double currentValue(const CAudioParamStorage& storage, int32_t group, int32_t element)
{
    if (!storage.isValid())
        return 0.0;
    // Past the group's own list the template stands in: with 2 stored elements and a template of
    // 4, element 3 gives template value 3 and element 5 gives template value 0.
    if (group < storage.groupCount() && element < storage.elementCount(group))
        return storage.values(group)[element];
    if (element < storage.templateCount())
        return storage.templateValues()[element];
    return storage.templateCount() > 0 ? storage.templateValues()[0] : 0.0;
}

} // namespace

void CAudioParamLinkedFilter::onSourceChange(SSlot* sources, SSlot* destinations, const CAudioParamChange& change,
                                             const CAudioParamChangeContext& context)
{
    // A change of all groups is computed once from group 0; the write below still carries
    // change.group, so that one result is meant for all of them.
    const int32_t group = change.group == CAudioParamChange::kAllGroups ? 0 : change.group;
    const int32_t first = change.firstElement;
    int32_t count = change.elementCount;
    // A truncating change may end before another source's list does, and those elements still need
    // mapping. With first 0, count 2 and another source of 5 elements, count becomes 5.
    if (change.truncate) {
        int32_t longest = 0;
        for (int32_t s = 0; s < m_sources.count(); ++s) {
            const CAudioParamStorage& storage = *sources[s].storage;
            if (storage.isValid() && group < storage.groupCount())
                longest = std::max(longest, storage.elementCount(group));
        }
        if (first + count < longest)
            count = longest - first;
    }
    const int32_t outputs = m_destinations.count();
    // Each destination gets one contiguous run, as a change takes a plain value pointer. With
    // count 3 and 2 outputs, destination 1 owns indices 3 to 5, its element 1 lying at 1 * 3 + 1 =
    // 4.
    std::vector<double> columns(size_t(count) * size_t(outputs));
    double mapped[kMaxParams];
    for (int32_t e = 0; e < count; ++e) {
        // The result bounds the reads of mapped, so it is held within 0 and outputs: a 7 with 2
        // destinations counts as 2.
        const int32_t given = std::clamp(mapElement(sources, group, first + e, mapped), int32_t(0), outputs);
        for (int32_t d = 0; d < outputs; ++d)
            columns[size_t(d) * size_t(count) + size_t(e)] =
                d < given ? mapped[d] : currentValue(*destinations[d].storage, group, first + e);
    }
    // A count of 0 is still written, so the truncate flag reaches the destinations; no column
    // exists to point at then, hence the null.
    for (int32_t d = 0; d < outputs; ++d)
        writeDestination(destinations[d], change, change.group, first, count, change.truncate,
                         count > 0 ? &columns[size_t(d) * size_t(count)] : nullptr, context);
}

} // namespace zyn
