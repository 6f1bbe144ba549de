#pragma once

#include "Core/CStringMap.h"
#include "UI/CStateAppearance.h"
#include "UI/CViewBasePlacement.h"

namespace zyn {

class CClassInfo;

// The state part of every view: its active state names and the looks that
// tile drawing reads (the shown appearance, and the morph target while a
// cross-fade runs). Exists only as part of a CView.
//
// Still to come with the view states: registered states and their attribute
// sets, transitions and cross-fades, and view commands. Until then applying
// the states and running commands do nothing.
class CViewBaseState : public CViewBasePlacement
{
public:
    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;

    // Runs the layout pass of the view's window.
    ZYN_MUST_CHECK virtual CError* performLayout() = 0;
    // "set-state" and "unset-state" (data "state"), "timer".
    ZYN_MUST_CHECK virtual CError* onSetState(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onTimer();
    ZYN_MUST_CHECK virtual CError* onUnsetState(CAttrMap& attrs);

    // State lists are blank-separated names.
    ZYN_MUST_CHECK CError* setState(const CString& names, bool immediate);
    ZYN_MUST_CHECK CError* unsetState(const CString& names, bool immediate);
    bool isStateSet(const CString& name) const { return m_activeStates.find(name) != nullptr; }
    // Runs the view commands bound to the event name.
    ZYN_MUST_CHECK CError* runCommand(const CString& eventName, CAttrMap* attrs);

    const CString& baseColorState() const { return m_baseColorState; }
    const CString& baseImageRange() const { return m_baseImageRange; }
    // The look drawn, or left while a cross-fade runs; the look entered.
    CStateAppearance& shownAppearance() { return m_shown; }
    CStateAppearance& morphTarget() { return m_morphTarget; }
    bool isMorphing() const { return m_isMorphing; }
    double morphPosition() const { return m_morphPosition; }
    // Set by the cross-fade as it steps.
    void setMorph(bool morphing, double position)
    {
        m_isMorphing = morphing;
        m_morphPosition = position;
    }
    bool isTransitioning() const { return m_isTransitioning; }

    // "set-state", "timer" and "unset-state"; the control events' table
    // calls it after the placement attributes.
    static void registerStateHandlers(CClassInfo& info);

protected:
    ZYN_MUST_CHECK CError* applyStateAttrs(bool immediate);

private:
    CStringMap<uint8_t> m_activeStates;
    CString m_baseColorState;
    CString m_baseImageRange;
    CStateAppearance m_shown;
    CStateAppearance m_morphTarget;
    CStateAppearance m_pending;
    double m_morphPosition = 0.0;
    bool m_isMorphing = false;
    bool m_isTransitioning = false;
};

} // namespace zyn
