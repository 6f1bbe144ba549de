#pragma once

#include "Core/CAttrMap.h"
#include "Core/CString.h"
#include "Core/CStringMap.h"
#include "UI/CStateConditionList.h"

namespace zyn {

// One state of a state switch: its condition, the attributes it sets on
// objects, and the run-time template that replaces the switch's targets in
// it (none when empty).
class CStateSwitchEntry
{
public:
    CStateConditionList& conditions() { return m_conditions; }
    const CStateConditionList& conditions() const { return m_conditions; }
    // Attribute sets by their state-target text: object paths separated by
    // blanks, each of which receives the set.
    CStringMap<CAttrMap>& attrSets() { return m_attrSets; }
    const CStringMap<CAttrMap>& attrSets() const { return m_attrSets; }
    const CString& stateTag() const { return m_stateTag; }
    void setStateTag(const CString& tag) { m_stateTag = tag; }

private:
    CStateConditionList m_conditions;
    CStringMap<CAttrMap> m_attrSets;
    CString m_stateTag;
};

} // namespace zyn
