/*
 * Evaluates joined conditions, fetching each value through the inputs interface just before it is
 * compared.
 */
#include "UI/CStateConditionGroup.h"

#include "Core/CTrace.h"
#include "UI/CStateConditionInputs.h"

namespace zyn {

bool CStateConditionGroup::holds(CStateConditionInputs& inputs, const CString& context) const
{
    for (const CStateCondition* condition : m_conditions) {
        double value = 0.0;
        if (!inputs.readInput(condition->inputName(), condition->element(), value)) {
            CString name = condition->inputName();
            name.narrow();
            CTrace::write(context, "No UIParam for %s", name.chars());
            // An unwatched input does not decide the group; with only such conditions, or none, it
            // holds.
            continue;
        }
        if (!condition->holdsFor(value))
            return false;
    }
    return true;
}

} // namespace zyn
