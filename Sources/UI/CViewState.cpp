/*
 * Registers a state with its parent view after the base class has initialised the children, and
 * removes it again on detach.
 */
#include "UI/CViewState.h"

#include "UI/CView.h"

namespace zyn {

CError* CViewState::initChilds()
{
    if (CError* error = CObject::initChilds())
        return CError::add(error, ZYN_HERE, getFullName());
    auto* view = dynamic_cast<CView*>(getParent());
    if (!view)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CViewState_initChilds_InvalidParent Parent object is not a view.");
    m_parentView = view;
    // Read once and kept, so that detach removes the state under the name it was registered with,
    // even if the attribute has changed since.
    m_stateName = getAttrString("state-name");
    if (m_stateName.isEmpty())
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CViewState_initChilds_NoStateName State name is empty.");
    if (CError* error = m_parentView->registerViewState(m_stateName, this))
        return CError::add(error, ZYN_HERE, getFullName());
    return nullptr;
}

void CViewState::detach()
{
    if (m_parentView)
        m_parentView->removeViewState(m_stateName);
    CObject::detach();
}

} // namespace zyn
