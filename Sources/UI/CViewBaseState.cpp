#include "UI/CViewBaseState.h"

#include "Core/CClassInfo.h"
#include "Core/CPtrArray.h"

namespace zyn {

CError* CViewBaseState::init()
{
    if (CError* error = CViewBasePlacement::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_baseColorState = getAttrString("color-state");
    m_baseImageRange = getAttrString("image-set-range");
    for (CStateAppearance* look : {&m_shown, &m_morphTarget, &m_pending})
        *look = CStateAppearance{CString(), m_baseColorState, m_baseImageRange};
    return nullptr;
}

CError* CViewBaseState::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    if (CError* error = applyStateAttrs(false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CViewBaseState::onSetState(CAttrMap& attrs)
{
    const CString names = attrs.findOrInsert(CString("state"))->value.toText();
    if (CError* error = setState(names, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CViewBaseState::onUnsetState(CAttrMap& attrs)
{
    const CString names = attrs.findOrInsert(CString("state"))->value.toText();
    if (CError* error = unsetState(names, false))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CViewBaseState::onTimer()
{
    return nullptr;
}

CError* CViewBaseState::setState(const CString& names, bool immediate)
{
    if (names.isEmpty())
        return nullptr;
    CPtrArray<CString> parts;
    names.split(parts, u' ', true);
    for (const CString* name : parts)
        m_activeStates.findOrInsert(*name)->value = 1;
    if (CError* error = applyStateAttrs(immediate))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CViewBaseState::unsetState(const CString& names, bool immediate)
{
    if (names.isEmpty())
        return nullptr;
    CPtrArray<CString> parts;
    names.split(parts, u' ', true);
    for (const CString* name : parts)
        m_activeStates.erase(*name);
    if (CError* error = applyStateAttrs(immediate))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

CError* CViewBaseState::applyStateAttrs(bool /*immediate*/)
{
    return nullptr;
}

CError* CViewBaseState::runCommand(const CString& /*eventName*/, CAttrMap* /*attrs*/)
{
    return nullptr;
}

void CViewBaseState::registerStateHandlers(CClassInfo& info)
{
    info.setEventHandler("set-state", ZYN_EVENT_DATA_THUNK(CViewBaseState, onSetState));
    info.setEventHandler("timer", ZYN_EVENT_THUNK(CViewBaseState, onTimer));
    info.setEventHandler("unset-state", ZYN_EVENT_DATA_THUNK(CViewBaseState, onUnsetState));
}

} // namespace zyn
