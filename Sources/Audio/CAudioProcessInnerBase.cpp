#include "Audio/CAudioProcessInnerBase.h"

#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Core/CError.h"

namespace zyn {

void CAudioProcessInnerBase::bindCopy(CAudioProcessBase* copy, const CAudioProcessDefBase* definition,
                                      const CString& name, int32_t group, int32_t elementBase,
                                      bool insideStack) const
{
    copy->setName(name);
    copy->setDefinition(definition);
    copy->setContext(m_env, m_context, m_collector);
    copy->setProcessTime(m_time);
    // A shift is never negative (the definition refuses it), so only a huge
    // base can overflow: it saturates.
    const int64_t element = int64_t(elementBase) + definition->stackIndexShift();
    copy->setIndices(group, element > INT32_MAX ? INT32_MAX : int32_t(element));
    copy->setFlags(definition->useAllParamGroups(), insideStack, definition->useAllParamElements(),
                   definition->useTimeShift(), definition->isWeightedInput());
    copy->getPort(0);
}

void CAudioProcessInnerBase::createInner(const CAudioProcessDefBase* definition, CAudioProcessBase** slot,
                                         const CString& name, int32_t group, int32_t elementBase,
                                         bool insideStack)
{
    CAudioProcessBase* made = definition ? definition->newProcess() : nullptr;
    if (!made) {
        CError::logAndDelete(CError::add(nullptr, ZYN_HERE, name,
                                         "@zynstr_CAudioProcessInnerBase_createInner_NoProcess No audio process "
                                         "can be made for '%1'.",
                                         name));
        return;
    }
    bindCopy(made, definition, name, group, elementBase, insideStack);
    made->bindParams();
    delete *slot;
    *slot = made;
    if (CError* error = made->init())
        CError::logAndDelete(CError::add(error, ZYN_HERE, definition->getFullName()));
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
