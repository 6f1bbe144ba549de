/*
 * Turns a definition into a running process. The class is chosen from the instance flags, then the
 * new process gets its name, context, time and indices. An outer instance next enters its
 * remappings, global parameters and filters, and only after that are parameters bound and the
 * process initialised. Until the last step succeeds a local owner holds the process, so every
 * error return deletes it.
 */
#include "Audio/CAudioProcessDefBase.h"

#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamRemapDef.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessContainerFactory.h"
#include "Core/CError.h"

#include <cstdint>

namespace zyn {

// Multiband is tested before stacked, so a definition with both nests them: without flags it gives
// the multiband container, with multibandInstance alone the stacked one, and with both flags the
// definition's own process.
CAudioProcessBase* CAudioProcessDefBase::chooseProcess(const SCreateFlags& flags) const
{
    if (m_isMultiband && !flags.multibandInstance)
        return newMultibandProcess();
    if (m_isStacked && !flags.stackInstance)
        return newStackedProcess();
    return newProcess();
}

// Remappings go in before registerParams, which skips the names the collector remaps; in the other
// order a remapped name would still receive this definition's description.
CError* CAudioProcessDefBase::registerWith(CAudioProcessBase* process, const CString& name,
                                           CAudioParamCollector* collector, double time) const
{
    for (const CAudioParamRemapDef* remap : m_remappings) {
        for (const CStringPair* pair : remap->pairs()) {
            CString orig;
            CString target;
            // With the process path "a.b", the name "^gain" drops one level and becomes "a.gain",
            // while "/gain" becomes plain "gain".
            resolveParamName(orig, pair->origName, name);
            resolveParamName(target, pair->newName, name);
            // A mapping the collector refuses (it would close a cycle with
            // another process's) is left out: the process must not withdraw
            // what it never installed.
            if (CError* error = collector->addRemapping(orig, target))
                CError::logAndDelete(error);
            else
                process->addInstalledRemapping(orig);
        }
    }
    registerParams(name, *collector, time);
    for (const CAudioParamFilterDef* filter : m_paramFilters)
        if (CError* error = process->addParamFilter(filter))
            return error;
    return nullptr;
}

CError* CAudioProcessDefBase::createProcess(CAudioProcessBase** owner, const CString& name,
                                            const CAudioCreationContext& context, double time, int32_t group,
                                            int32_t element, const SCreateFlags& flags) const
{
    std::unique_ptr<CAudioProcessBase> process(chooseProcess(flags));
    if (!process)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CAudioProcessDefBase_createProcess_NoProcess Audio process def '%1' makes no "
                           "process.",
                           getFullName());
    process->setName(name);
    process->setDefinition(this);
    process->setContext(context.env, context.context, context.collector);
    process->setProcessTime(time);
    // A shift near the top of the range must not wrap the index around.
    const int64_t shifted = int64_t(m_stackIndexShift) + element;
    // The sum is taken in 64 bits and then clamped: shift 2 with element 3 gives 5, and a shift of
    // INT32_MAX with element 1 stays at INT32_MAX.
    process->setIndices(group, shifted > INT32_MAX ? INT32_MAX : shifted < INT32_MIN ? INT32_MIN : int32_t(shifted));
    process->setFlags({.useAllGroups = m_useAllParamGroups,
                       .groupBinding = flags.groupBinding,
                       .useAllElements = m_useAllParamElements,
                       .useTimeShift = m_useTimeShift,
                       .weightedInput = m_isWeightedInput});
    process->getPort(0);
    // Inner copies skip this step, so the names are entered once by the outer container and not
    // again for each band or layer.
    if (!flags.stackInstance && !flags.multibandInstance && context.collector) {
        if (CError* error = registerWith(process.get(), name, context.collector, time))
            return CError::add(error, ZYN_HERE, getFullName());
    }
    process->bindParams();
    // A process whose init failed is half made (a container may hold only
    // some of its children): it never runs.
    if (CError* error = process->init())
        return CError::add(error, ZYN_HERE, getFullName());
    // The old process goes only now that its replacement is complete; *owner must therefore be
    // null or a process allocated with new.
    delete *owner;
    *owner = process.release();
    return nullptr;
}

CError* CAudioProcessDefBase::createProcess(std::unique_ptr<CAudioProcessBase>& owner, const CString& name,
                                            const CAudioCreationContext& context, double time, int32_t group,
                                            int32_t element, const SCreateFlags& flags) const
{
    // Starts as null so that the other overload has nothing to delete; the process held by the
    // smart pointer is replaced only after success.
    CAudioProcessBase* made = nullptr;
    if (CError* error = createProcess(&made, name, context, time, group, element, flags))
        return error;
    owner.reset(made);
    return nullptr;
}

} // namespace zyn
