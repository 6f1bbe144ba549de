#pragma once

#include "Core/CObject.h"
#include "Core/MustCheck.h"

namespace zyn {

class CViewBaseState;

// Element "ui:view-state": declares one state of its parent view. "state-name"
// names it, "state-attrs" lists the view attributes it sets (blank-separated),
// each given as an attribute of this element; "duration" and
// "morph-duration" are the seconds of its eased changes and of its
// cross-fade. The element has no handlers: its attributes are read whenever
// the view applies its states.
class CViewState : public CObject
{
public:
    ZYN_MUST_CHECK CError* initChilds() override;
    void detach() override;

    const CString& stateName() const { return m_stateName; }
    CViewBaseState* parentView() const { return m_parentView; }

private:
    CString m_stateName;
    CViewBaseState* m_parentView = nullptr;
};

} // namespace zyn
