#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"

namespace zyn {

class CView;

// Element "ui:view-command": binds one event name of its parent view
// ("on-event") to a fixed list of actions, run by CViewBaseState::runCommand:
// raise an event on targets, set, unset or toggle states, set or toggle an
// attribute, reset a shared attribute. Its settings are plain attributes read
// at every run, except "on-event", read once when it registers.
class CViewCommand : public CObject
{
public:
    ZYN_MUST_CHECK CError* init() override;
    void detach() override;

    CView* parentView() const { return m_parentView; }
    // The event name the command is registered under.
    const CString& registeredEvent() const { return m_registeredEvent; }

private:
    CView* m_parentView = nullptr;
    // Kept so that a later change of "on-event" cannot leave the view a
    // registration of a destroyed command.
    CString m_registeredEvent;
};

} // namespace zyn
