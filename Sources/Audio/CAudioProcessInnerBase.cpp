/*
 * Shared helpers for containers that run copies of one definition inside themselves. A failed
 * creation is logged and yields null, and the link helpers accept null at either end, so a
 * container can wire its inner processes without checking each one.
 */
#include "Audio/CAudioProcessInnerBase.h"

#include "Audio/CAudioCreationContext.h"
#include "Core/CError.h"

namespace zyn {

std::unique_ptr<CAudioProcessBase> CAudioProcessInnerBase::createInner(const CAudioProcessDefBase* definition,
                                                                       const CString& name, int32_t group,
                                                                       int32_t elementBase,
                                                                       CAudioProcessDefBase::SCreateFlags flags)
{
    std::unique_ptr<CAudioProcessBase> made;
    if (!definition)
        return made;
    // Inner processes share the container's collector and start at its current time.
    const CAudioCreationContext creation{env(), context(), collector()};
    // Forced on whatever the caller passed: a stacked definition would otherwise make another
    // stacked container inside this one.
    flags.stackInstance = true;
    if (CError* error = definition->createProcess(made, name, creation, processTime(), group, elementBase, flags))
        CError::logAndDelete(CError::add(error, ZYN_HERE, this->name()));
    return made;
}

double CAudioProcessInnerBase::firstValue(const CAudioProcessParam& param, int32_t group, double fallback)
{
    const CAudioParamStorage& storage = param.storage;
    if (!storage.isValid())
        return fallback;
    // A negative or too large group, or one without elements, falls through to the template
    // values.
    if (group >= 0 && group < storage.groupCount() && storage.elementCount(group) >= 1)
        return storage.values(group)[0];
    return storage.templateCount() > 0 ? storage.templateValues()[0] : fallback;
}

void CAudioProcessInnerBase::linkInner(CAudioProcessBase* from, CAudioProcessBase* to, int32_t toPort)
{
    if (from && to)
        CError::logAndDelete(from->addLink(to, toPort, 0));
}

void CAudioProcessInnerBase::unlinkInner(CAudioProcessBase* from, CAudioProcessBase* to, int32_t toPort)
{
    if (from && to)
        from->removeLink(to, toPort, 0);
}

} // namespace zyn
