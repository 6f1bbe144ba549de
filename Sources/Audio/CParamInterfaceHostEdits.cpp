/*
 * Begins a host edit the first time a request touches a parameter element, and leaves its end to
 * the undo step or to the destructor.
 */
#include "Audio/CParamInterfaceHostEdits.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamUndoItem.h"
#include "Audio/CParamInterfaceBase.h"

namespace zyn {

// m_install is the last member, so the other members exist before the sink is installed.
CParamInterfaceHostEdits::CParamInterfaceHostEdits(CParamInterfaceBase& owner, CAudioParamUndoItem* step)
    : m_owner(owner), m_step(step), m_install(this)
{
}

CParamInterfaceHostEdits::~CParamInterfaceHostEdits()
{
    for (const Begun& b : m_begun)
        m_owner.endParamEdit(b.param, b.group, b.element);
}

void CParamInterfaceHostEdits::willAutomate(CAudioParam* param, int32_t group, int32_t element)
{
    if (m_step) {
        // touchElement decides whether the edit has to begin; m_begun stays empty, so the
        // destructor ends nothing the step will end.
        if (m_step->touchElement(param->name(), group, element, param))
            m_owner.beginParamEdit(param, group, element);
        return;
    }
    // A repeated element must not begin twice, since the destructor ends it once.
    for (const Begun& b : m_begun)
        if (b.param == param && b.group == group && b.element == element)
            return;
    m_begun.add({param, group, element});
    m_owner.beginParamEdit(param, group, element);
}

} // namespace zyn
