/*
 * Registers a command with its parent view at initialisation and takes it out again on detach.
 */
#include "UI/CViewCommand.h"

#include "UI/CView.h"

namespace zyn {

CError* CViewCommand::init()
{
    if (CError* error = CObject::init())
        return CError::add(error, ZYN_HERE, getFullName());
    m_parentView = dynamic_cast<CView*>(getParent());
    if (!m_parentView)
        return CError::add(nullptr, ZYN_HERE, getFullName(),
                           "@zynstr_CViewCommand_init_InvalidParent Parent object is not a view.");
    m_registeredEvent = getAttrString("on-event");
    m_parentView->registerCommand(m_registeredEvent, this);
    return nullptr;
}

void CViewCommand::detach()
{
    if (m_parentView)
        m_parentView->unregisterCommand(m_registeredEvent, this);
    // Cleared so that a repeated detach skips the unregistering and parentView() no longer hands
    // out the view.
    m_parentView = nullptr;
    CObject::detach();
}

} // namespace zyn
