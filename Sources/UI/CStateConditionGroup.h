#pragma once

#include "Core/CPtrArray.h"
#include "UI/CStateCondition.h"

namespace zyn {

class CStateConditionInputs;
class CString;

// Conditions joined by "&": the group holds when every one holds.
class CStateConditionGroup
{
public:
    CStateCondition& addCondition() { return *m_conditions.add(new CStateCondition()); }
    const CPtrArray<CStateCondition>& conditions() const { return m_conditions; }

    // In order, stopping at the first that fails. A condition whose input is
    // not watched holds; each such reading is traced under context.
    bool holds(CStateConditionInputs& inputs, const CString& context) const;

private:
    CPtrArray<CStateCondition> m_conditions;
};

} // namespace zyn
