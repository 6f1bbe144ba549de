/*
 * Reads bound parameter values for terminal modules, falling from stored values to the template to
 * the caller's fallback, and ties each key to a module's changed flag.
 */
#include "Audio/Processes/CAudioModule.h"

#include "Audio/CAudioProcessParam.h"
#include "Audio/CAudioProcessTerminalBase.h"

namespace zyn {

double CAudioModule::readParam(const CAudioProcessParam* param, int32_t group, int32_t element, double fallback)
{
    if (!holdsValues(param))
        return fallback;
    const CAudioParamStorage& storage = param->storage;
    if (isSingleGroup(param))
        group = 0;
    if (isSingleElement(param))
        element = 0;
    const CAudioParamLayout& layout = storage.layout();
    // Stride between elements: with an untyped elementSize of 4, element 2 reads index 8, the
    // first of its four values.
    const int64_t per = layout.isTyped() || layout.elementSize < 1 ? 1 : layout.elementSize;
    if (group >= 0 && group < storage.groupCount() && element >= 0 && element < storage.elementCount(group))
        return storage.values(group)[element * per];
    // The division drops a partial last element: 10 values at stride 4 make 2 elements, so element
    // 3 reads index 0.
    const int64_t templateElements = storage.templateCount() / per;
    if (templateElements <= 0)
        return fallback;
    if (element >= 0 && element < templateElements)
        return storage.templateValues()[element * per];
    return storage.templateValues()[0];
}

bool CAudioModule::holdsValues(const CAudioProcessParam* param)
{
    return param && param->storage.isValid();
}

bool CAudioModule::isSingleGroup(const CAudioProcessParam* param)
{
    // Null gives false; the terminal's update then matches the slot's changes by group bit.
    return param && (param->isGroup0 || param->storage.layout().singleGroup);
}

bool CAudioModule::isSingleElement(const CAudioProcessParam* param)
{
    return param && (param->isElement0 || param->storage.layout().singleElement);
}

void CAudioModule::bindSlot(int32_t key, CAudioProcessParam** param, uint8_t* changed)
{
    if (key < 0 || key >= kMaxKeys)
        return;
    // markKey skips null flags, so changes to a key never bound here leave the module unmarked.
    m_changed[key] = changed;
    // newModule sets the owner before calling bindParams; without one, no binding is requested.
    if (m_owner)
        m_owner->regModuleParam(uint32_t(key), param);
}

} // namespace zyn
