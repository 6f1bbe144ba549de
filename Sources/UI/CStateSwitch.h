#pragma once

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CStringMap.h"
#include "Core/MustCheck.h"
#include "UI/CStateConditionInputs.h"
#include "UI/CStateSwitchEntry.h"
#include "UI/CUIParamUpdateHandler.h"

namespace zyn {

// Element "ui:state-switch": sets attributes of named objects, and swaps its
// targets for instances of run-time templates, as the values of the inputs
// its conditions watch say. Its states are the "ui:state-data" elements
// below it:
//
//   "if"            the condition (CStateConditionList); none for the default
//                   state, which applies when no other holds
//   "state-attrs"   names of this element's attributes that the state sets
//   "state-target"  object paths, separated by blanks, that receive them
//   "state-tag"     the run-time template that replaces the switch's targets
//
// The switch's own attributes: "target" (the paths of the objects a state
// tag replaces), "bridge" (the input of conditions without a name part),
// "element" (added to the element of every condition, and followed) and
// "group-selector" (the channel group the inputs read).
//
// A condition's input is a parameter bridge, named by any path; the switch
// reads it through one ui-param child per bridge ("ui-param-dynamic"),
// whose every report applies the states that hold, in document order, so
// that a later state wins over an earlier one.
class CStateSwitch : public CObject, public CUIParamUpdateHandler, public CStateConditionInputs
{
public:
    ZYN_MUST_CHECK CError* initChilds() override;
    void onChildRemoved(CObject* child) override;

    // Evaluates every state and applies those that hold, or the default
    // state when none does. Until the switch has initialised its children
    // only a forced update runs; one asked for while an update runs (by what
    // the update set) runs after it, on the values then in force.
    ZYN_MUST_CHECK CError* updateStates(bool force);

    // The state tag last swapped in; empty before any.
    const CString& templateTag() const { return m_templateTag; }
    const CPtrArray<CStateSwitchEntry>& entries() const { return m_entries; }
    const CStateSwitchEntry& defaultEntry() const { return m_defaultEntry; }

    // The bridge the name resolves to, read through the ui-param made for
    // it when the first condition named it.
    ZYN_MUST_CHECK CError* watchInput(const CString& name, CString& inputName) override;
    // Component 0 of the element's plain value in the ui-param's group.
    bool readInput(const CString& inputName, int32_t element, double& value) override;

protected:
    void onRegisterUIParam(CUIParam* param) override;
    ZYN_MUST_CHECK CError* onHandleUIParam(CUIParam* param, int32_t first, int32_t count) override;

private:
    // Registers the "ui:state-data" elements of the subtree, depth first.
    ZYN_MUST_CHECK CError* registerState(CObject* object);
    ZYN_MUST_CHECK CError* applyStates();
    ZYN_MUST_CHECK CError* applyEntry(const CStateSwitchEntry& entry);
    // Replaces every target by a new instance of the template, named as the
    // old one. Everything is checked before anything is destroyed: every
    // target exists, none holds the switch or lies inside it or inside
    // another target, and the template is there for each.
    ZYN_MUST_CHECK CError* switchTemplate(const CString& tag);
    ZYN_MUST_CHECK CError* checkTargets(const CString& tag);

    CString m_defaultInput;
    CStateSwitchEntry m_defaultEntry;
    CString m_templateTag;
    CPtrArray<CStateSwitchEntry> m_entries;
    // The targets' paths; after a swap, the full names of the new objects.
    CPtrArray<CString> m_targets;
    // The ui-params by the full name of their bridges; children of the
    // switch, not owned here.
    CStringMap<CUIParam*> m_params;
    bool m_isReady = false;
    bool m_isUpdating = false;
    bool m_isUpdatePending = false;
};

} // namespace zyn
