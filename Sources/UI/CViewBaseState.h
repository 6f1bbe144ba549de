#pragma once

#include "Core/CArray.h"
#include "Core/CAttrMap.h"
#include "Core/CStringMap.h"
#include "UI/CStateAppearance.h"
#include "UI/CStateTransition.h"
#include "UI/CViewBasePlacement.h"

namespace zyn {

class CClassInfo;
class CViewCommand;
class CViewRunGuard;
class CViewState;

// The state part of every view. It keeps the view's active state names, the
// states its "ui:view-state" children declare, and the view commands its
// "ui:view-command" children bind to event names. Every change of the
// active states applies the attribute sets of the active states over the
// view's base values: most attributes at once, "opacity", "width" and
// "height" eased over a duration, "color-state" and "image-set-range" (the
// look) cross-faded. Motion steps once per render pass of the view's window
// against the user-interface clock; at rest the view runs its "state-ready"
// commands. Exists only as part of a CView; user-interface thread only.
class CViewBaseState : public CViewBasePlacement
{
public:
    ~CViewBaseState() override;

    ZYN_MUST_CHECK CError* init() override;
    ZYN_MUST_CHECK CError* initChilds() override;

    // Runs the layout pass of the view's window.
    ZYN_MUST_CHECK virtual CError* performLayout() = 0;
    // "set-state" and "unset-state" (data "state"), "timer" (one step of
    // the motion, run by the window's "render").
    ZYN_MUST_CHECK virtual CError* onSetState(CAttrMap& attrs);
    ZYN_MUST_CHECK virtual CError* onTimer();
    ZYN_MUST_CHECK virtual CError* onUnsetState(CAttrMap& attrs);

    // --- active states ---
    // State lists are blank-separated names; immediate makes every change
    // take no time.
    ZYN_MUST_CHECK CError* setState(const CString& names, bool immediate);
    ZYN_MUST_CHECK CError* unsetState(const CString& names, bool immediate);
    // The whole text is one name: unset when active, else set.
    ZYN_MUST_CHECK CError* toggleState(const CString& names, bool immediate);
    bool isStateSet(const CString& name) const { return m_activeStates.find(name) != nullptr; }
    const CStringMap<uint8_t>& activeStates() const { return m_activeStates; }

    // --- declared states ---
    ZYN_MUST_CHECK CError* registerViewState(const CString& name, CViewState* state);
    void removeViewState(const CString& name);
    // The state's attribute set: "duration" and "morph-duration" as
    // numbers, then every attribute its "state-attrs" names.
    ZYN_MUST_CHECK CError* addViewState(CViewState* state, CAttrMap& attrs);
    const CStringMap<CViewState*>& registeredStates() const { return m_registeredStates; }
    const CAttrMap& baseValues() const { return m_baseValues; }

    // --- view commands ---
    // Runs the commands bound to the event name in definition order; the
    // first error ends the run. eventData may be null.
    ZYN_MUST_CHECK CError* runCommand(const CString& eventName, CAttrMap* eventData);
    void registerCommand(const CString& eventName, CViewCommand* command);
    void unregisterCommand(const CString& eventName, CViewCommand* command);
    int32_t commandCount(const CString& eventName) const;

    // --- looks and motion ---
    const CString& baseColorState() const { return m_baseColorState; }
    const CString& baseImageRange() const { return m_baseImageRange; }
    // The look drawn, or left while a cross-fade runs; the look entered;
    // the newest look, waiting for the cross-fade under way.
    const CStateAppearance& shownAppearance() const { return m_shown; }
    const CStateAppearance& morphTarget() const { return m_morphTarget; }
    const CStateAppearance& pendingAppearance() const { return m_pending; }
    bool isMorphing() const { return m_isMorphing; }
    double morphPosition() const { return m_morphPosition; }
    bool isTransitioning() const { return m_isTransitioning; }
    // Neither a cross-fade nor a transition under way.
    bool isSettled() const { return !m_isMorphing && !m_isTransitioning; }
    const CStateTransition& transition(int32_t index) const { return m_transitions[index]; }

    // The ease curve of transitions and cross-fades, p limited to 0..1.
    static double ease(double p);
    // The numbers of transitions: "-12", "3.5", "0,25"; false for anything
    // else (the value is then 0). The empty text reads 0.
    static bool parseTransitionNumber(const CString& text, double& value);

    // "set-state", "timer" and "unset-state"; the control events' table
    // calls it after the placement attributes.
    static void registerStateHandlers(CClassInfo& info);

protected:
    ZYN_MUST_CHECK CError* applyStateAttrs(bool immediate);
    ZYN_MUST_CHECK CError* startTransition(CStateTransition& record, const CString& name, const CString& target,
                                           double duration);
    ZYN_MUST_CHECK CError* stepTransitions();
    ZYN_MUST_CHECK CError* stepTransition(CStateTransition& record, bool& running);
    ZYN_MUST_CHECK CError* startMorph(const CStateAppearance& target, double duration);

private:
    friend class CViewRunGuard;

    enum : int32_t { kOpacity = 0, kWidth = 1, kHeight = 2, kTransitionCount = 3 };

    void stepMorph();
    // Listens to the window's "render" while something moves; false when
    // the view has no window to step it yet.
    bool listenForRender();
    // Without a window nothing would step the motion: it ends at once.
    ZYN_MUST_CHECK CError* settleAtOnce();
    ZYN_MUST_CHECK CError* runStateReady();
    ZYN_MUST_CHECK CError* runOneCommand(CViewCommand* command, const CString& eventName, CAttrMap* eventData,
                                         CViewRunGuard& guard);
    ZYN_MUST_CHECK CError* raiseCommandEvent(CViewCommand* command, const CString& eventName, CAttrMap* eventData,
                                             CViewRunGuard& guard);
    // The object a command's path names from this view; the view itself
    // when asked to fall back and the path finds nothing.
    CObject* findCommandTarget(const CString& path, bool fallBackToView) const;
    CString windowName() const;

    CStringMap<uint8_t> m_activeStates;
    CStringMap<CViewState*> m_registeredStates;
    CAttrMap m_baseValues;
    CStringMap<CArray<CViewCommand*>> m_commands;
    CString m_baseColorState;
    CString m_baseImageRange;
    CStateAppearance m_shown;
    CStateAppearance m_morphTarget;
    CStateAppearance m_pending;
    double m_morphPosition = 0.0;
    double m_morphDuration = 0.0;
    double m_morphStart = 0.0;
    double m_morphEnd = 0.0;
    bool m_isMorphing = false;
    bool m_isTransitioning = false;
    CStateTransition m_transitions[kTransitionCount];
    CViewRunGuard* m_guards = nullptr;
    int32_t m_stateReadyDepth = 0;
};

} // namespace zyn
