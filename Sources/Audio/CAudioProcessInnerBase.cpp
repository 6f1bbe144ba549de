#include "Audio/CAudioProcessInnerBase.h"

#include "Audio/CAudioCreationContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Core/CError.h"

namespace zyn {

void CAudioProcessInnerBase::createInner(const CAudioProcessDefBase* definition, CAudioProcessBase** slot,
                                         const CString& name, int32_t group, int32_t elementBase,
                                         bool insideStack, bool noMultiband)
{
    if (!definition)
        return;
    const CAudioCreationContext creation{m_env, m_context, m_collector};
    if (CError* error = definition->createProcess(slot, name, creation, m_time, group, elementBase, true,
                                                  insideStack, noMultiband))
        CError::logAndDelete(CError::add(error, ZYN_HERE, m_name));
}

void CAudioProcessInnerBase::detachBindings()
{
    if (m_collector)
        for (CAudioParamListenerNode* node : m_listenerNodes)
            m_collector->detachProcessParam(node);
    m_listenerNodes.clear();
}

double CAudioProcessInnerBase::firstValue(const CAudioProcessParam& param, int32_t group, double fallback)
{
    const CAudioParamStorage& storage = param.storage;
    if (!storage.isValid())
        return fallback;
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
