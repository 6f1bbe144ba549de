/*
 * Creates a parameter filter for an audio process from its definition. The definition's source and
 * destination names are resolved against the process name, the filter is initialised with them and
 * the collector, run once, and stored in m_filters. A failure on the way deletes the filter and
 * returns an error.
 */
#include "Audio/CAudioProcessBase.h"

#include "Audio/CAudioParamFilterDef.h"
#include "Audio/CAudioParamLinkedFilter.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Core/CError.h"

namespace zyn {

namespace {

// Appends one resolved string per name, in the order of the input, so positions in out match those
// in names when out starts empty.
void resolveNames(CPtrArray<CString>& out, const CPtrArray<CString>& names, const CString& owner)
{
    for (const CString* name : names) {
        auto* full = new CString;
        resolveParamName(*full, *name, owner);
        out.add(full);
    }
}

} // namespace

CError* CAudioProcessBase::addParamFilter(const CAudioParamFilterDef* definition)
{
    CAudioParamLinkedFilter* filter = definition ? definition->newFilter() : nullptr;
    if (!filter || !m_collector) {
        // The filter may be null here, when the definition is null or makes none; deleting null
        // does nothing.
        delete filter;
        return CError::add(nullptr, ZYN_HERE, m_name,
                           "@zynstr_CAudioProcessBase_addParamFilter_NoFilter Parameter filter '%1' of audio process "
                           "'%2' makes no filter.",
                           definition ? definition->getFullName() : CString(), m_name);
    }
    CPtrArray<CString> sources;
    CPtrArray<CString> destinations;
    resolveNames(sources, definition->sourceNames(), m_name);
    resolveNames(destinations, definition->destinationNames(), m_name);
    if (CError* error = filter->init(definition, m_collector, sources, destinations)) {
        delete filter;
        return CError::add(error, ZYN_HERE, m_name);
    }
    // Run once at the current time before it joins the list, so its first pass does not wait for a
    // later one.
    filter->run(m_time);
    m_filters.add(filter);
    return nullptr;
}

} // namespace zyn
